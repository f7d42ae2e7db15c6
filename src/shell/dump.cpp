#include "shell/dump.h"

#include "base/sim.h"
#include "interlocking/command_stack.h"
#include "interlocking/route_tables.h"
#include "interlocking/selection.h"
#include "layout/track_dump.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "traffic/timetable.h"
#include "trains/train_table.h"

namespace kelvor {

nlohmann::json DumpState(const Sim& sim) {
    nlohmann::json out;
    out["area"] = sim.area;
    // Every run variable by its name; the sections below show the selection, the stacks
    // and the interlocking's records as the dispatcher sees them.
    RunVariablesToJson(sim, out);
    SelectionToJson(sim, out["selection"]);
    StacksToJson(sim, out["stacks"]);
    InterlockingToJson(sim, out["interlocking"]);
    TimetableToJson(sim, out["timetable"]);
    TrainsToJson(sim, out["trains"]);
    DumpTrackModel(sim.track, out["track"]);
    return out;
}

}  // namespace kelvor
