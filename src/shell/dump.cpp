#include "shell/dump.h"

#include <span>
#include <utility>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/element_menus.h"
#include "display/messages.h"
#include "display/status.h"
#include "interlocking/command_stack.h"
#include "interlocking/route_tables.h"
#include "interlocking/selection.h"
#include "layout/track_dump.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "traffic/entering_trains.h"
#include "traffic/timetable.h"
#include "trains/train_events.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

// What the info panel and the element menu show, besides their run variables (display.menu,
// display.selectedTab, display.trainEvents, messages.notices): the menu's kind by name, the
// items of the train event list one by one and the entering trains of tab 3.
void InfoPanelToJson(const Sim& sim, nlohmann::json& out) {
    out["menuKind"] = std::string(MenuKindName(OpenMenuKind(sim)));
    out["selectedTab"] = sim.display.selectedTab;
    nlohmann::json events = nlohmann::json::array();
    for (const std::string& column : sim.display.trainEvents) {
        nlohmann::json items = nlohmann::json::array();
        for (std::size_t at = 0; at + kTrainEventLength <= column.size(); at += kTrainEventLength)
            items.push_back(Utf8FromCp1250(column.substr(at, kTrainEventLength)));
        events.push_back(items);
    }
    out["trainEvents"] = events;
    nlohmann::json entering = nlohmann::json::array();
    for (const std::string& item : EnteringTrainItems(sim, EnteringTrainCapacity(sim)))
        entering.push_back(Utf8FromCp1250(item));
    out["enteringTrains"] = entering;
}

}  // namespace

nlohmann::json DumpState(const Sim& sim) {
    nlohmann::json out;
    out["area"] = sim.area;
    // The computer's date and time as the program last read them: the season of the sky
    // colour and the name of the next screenshot come from it.
    if (const auto& t = sim.display.realClock) {
        out["date"] = ZeroPadNumber(t->year, 4) + "-" + ZeroPadNumber(t->month, 2) + "-" +
                      ZeroPadNumber(t->day, 2);
        out["realTime"] = ZeroPadNumber(t->hour, 2) + ":" + ZeroPadNumber(t->minute, 2) + ":" +
                          ZeroPadNumber(t->second, 2);
    } else {
        out["date"] = nullptr;
        out["realTime"] = nullptr;
    }
    // Every run variable by its name; the sections below show the selection, the stacks
    // and the interlocking's records as the dispatcher sees them.
    RunVariablesToJson(sim, out);
    // The shown texts as the dispatcher reads them: the pictograms of the information lines
    // by the signs they draw.
    const ShownTexts& shown = sim.display.messages;
    for (const auto& [key, texts] :
         {std::pair{"lines", std::span<const std::string>(shown.lines)},
          std::pair{"status", std::span<const std::string>(shown.status)},
          std::pair{"infoBox", std::span<const std::string>(shown.infoBox)}}) {
        nlohmann::json& list = out["messages"][key];
        list = nlohmann::json::array();
        for (const std::string& t : texts)
            list.push_back(Utf8ShownText(t));
    }
    // The share of the possible points as the score field draws it.
    out["score"]["percent"] =
        Utf8FromCp1250(ScorePercentText(sim.display.score.achieved, sim.display.score.possible));
    SelectionToJson(sim, out["selection"]);
    StacksToJson(sim, out["stacks"]);
    InterlockingToJson(sim, out["interlocking"]);
    TimetableToJson(sim, out["timetable"]);
    TrainsToJson(sim, out["trains"]);
    TrainEventLogToJson(sim, out["trainEventLog"]);
    InfoPanelToJson(sim, out["infoPanel"]);
    DumpTrackModel(sim.track, out["track"]);
    return out;
}

}  // namespace kelvor
