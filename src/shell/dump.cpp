#include "shell/dump.h"

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/command_stack.h"
#include "interlocking/route_tables.h"
#include "interlocking/selection.h"
#include "layout/track_dump.h"
#include "layout/track_model.h"
#include "traffic/timetable.h"

namespace kelvor {

nlohmann::json DumpState(const Sim& sim) {
    const RunState& r = sim.run;
    nlohmann::json out;
    out["area"] = sim.area;
    out["run"] = {
        {"SimClock", r.SimClock},
        {"LastAutosave", r.LastAutosave},
        {"Hours", r.Hours},
        {"Minutes", r.Minutes},
        {"Seconds", r.Seconds},
        {"TimeHHMM", Utf8FromCp1250(r.TimeHHMM)},
        {"TimeText", Utf8FromCp1250(r.TimeText)},
        {"MinuteCount", r.MinuteCount},
        {"NextDay", r.NextDay},
        {"TimetableLine", r.TimetableLine},
        {"ExtraTrainInterval", r.ExtraTrainInterval},
        {"Paused", r.Paused},
        {"PanelOpen", r.PanelOpen},
        {"StopRun", r.StopRun},
        {"EndProgram", r.EndProgram},
        {"WideCapable", r.WideCapable},
    };
    out["settings"] = sim.settings.bytes;
    out["driver"] = {
        {"MouseOk", sim.driver.MouseOk},
        {"ModeOk", sim.driver.ModeOk},
        {"DataOk", sim.driver.DataOk},
        {"screenWidth", sim.driver.ScreenWidth},
        {"InfoPanelLeft", sim.driver.InfoPanelLeft},
        {"InfoPanelColumns", sim.driver.InfoPanelColumns},
    };
    out["score"] = {{"achieved", sim.display.score.achieved},
                    {"possible", sim.display.score.possible}};
    SelectionToJson(sim, out["selection"]);
    StacksToJson(sim, out["stacks"]);
    InterlockingToJson(sim, out["interlocking"]);
    TimetableToJson(sim, out["timetable"]);
    DumpTrackModel(sim.track, out["track"]);
    return out;
}

}  // namespace kelvor
