#include "shell/dump.h"

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/status.h"
#include "interlocking/command_stack.h"
#include "interlocking/route_tables.h"
#include "interlocking/selection.h"
#include "layout/track_dump.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "traffic/timetable.h"
#include "trains/train_events.h"
#include "trains/train_table.h"

namespace kelvor {

nlohmann::json DumpState(const Sim& sim) {
    nlohmann::json out;
    out["area"] = sim.area;
    // Every run variable by its name; the sections below show the selection, the stacks
    // and the interlocking's records as the dispatcher sees them.
    RunVariablesToJson(sim, out);
    // The share of the possible points as the score field draws it.
    out["score"]["percent"] =
        Utf8FromCp1250(ScorePercentText(sim.display.score.achieved, sim.display.score.possible));
    SelectionToJson(sim, out["selection"]);
    StacksToJson(sim, out["stacks"]);
    InterlockingToJson(sim, out["interlocking"]);
    TimetableToJson(sim, out["timetable"]);
    TrainsToJson(sim, out["trains"]);
    TrainEventsToJson(sim, out["trainEvents"]);
    DumpTrackModel(sim.track, out["track"]);
    return out;
}

}  // namespace kelvor
