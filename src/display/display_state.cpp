// The run variables of the display.
#include "display/display_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kScoreVars = std::to_array<StateVar<Score>>({
    Var<&Score::achieved>("achieved"),
    Var<&Score::possible>("possible"),
});

// A run starts on a cleared surface: no message lines, nothing waiting to be cleared, no
// route points shown.
constexpr auto kDisplayStateVars = std::to_array<StateVar<DisplayState>>({
    Var<&DisplayState::messageLines>("messageLines"),
    Var<&DisplayState::statusClearTime>("statusClearTime"),
    Var<&DisplayState::infoBoxClearTime>("infoBoxClearTime"),
    Var<&DisplayState::signalViewClearTime>("signalViewClearTime"),
    // F4 switches the halt marks; the choice is kept from run to run.
    Var<&DisplayState::HaltMarksShown>("HaltMarksShown", kSurvives),
    Var<&DisplayState::routePointsShown>("routePointsShown"),
    Var<&DisplayState::routePointsHideTime>("routePointsHideTime"),
    Var<&DisplayState::selectedTab>("selectedTab"),
    Var<&DisplayState::infoPanelElement>("infoPanelElement"),
    Var<&DisplayState::serviceSlotFull>("serviceSlotFull"),
    // Computed from the real clock after every full redraw.
    Var<&DisplayState::dayOfYear>("dayOfYear", kSurvives),
    Var<&DisplayState::summerTime>("summerTime", kSurvives),
    Var<&DisplayState::daylightPhase>("daylightPhase", kSurvives),
    Var<&DisplayState::weather>("weather"),
});

}  // namespace

constinit const StateTable<Score> kScoreTable = kScoreVars;
constinit const StateTable<DisplayState> kDisplayStateTable = kDisplayStateVars;

}  // namespace kelvor
