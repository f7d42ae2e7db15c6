// The run variables of the display.
#include "display/display_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kScoreVars = std::to_array<StateVar<Score>>({
    Var<&Score::achieved>("achieved"),
    Var<&Score::possible>("possible"),
});

// Lengths: the widest message and status texts the areas can show, the information box's
// width, a notice's 60 characters.
constexpr auto kShownTextsVars = std::to_array<StateVar<ShownTexts>>({
    Text<&ShownTexts::lines>("lines", 120),
    Text<&ShownTexts::status>("status", 120),
    Text<&ShownTexts::infoBox>("infoBox", 40),
    Text<&ShownTexts::notices>("notices", 60),
    Var<&ShownTexts::noticeCount>("noticeCount"),
    Var<&ShownTexts::noticesUnread>("noticesUnread"),
});

// Item texts of 7 characters; a title is cut to what the menu's box holds.
constexpr auto kElementMenuVars = std::to_array<StateVar<ElementMenu>>({
    Var<&ElementMenu::kind>("kind"),
    Var<&ElementMenu::code>("code"),
    Var<&ElementMenu::table>("table"),
    Var<&ElementMenu::highlighted>("highlighted"),
    Var<&ElementMenu::whiteItem>("whiteItem"),
    Var<&ElementMenu::openedAtX>("openedAtX"),
    Var<&ElementMenu::openedAtY>("openedAtY"),
    Text<&ElementMenu::title>("title", 16),
    Text<&ElementMenu::items>("items", 7),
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
    Group<&DisplayState::menu>("menu", kElementMenuTable),
    Text<&DisplayState::trainEvents>("trainEvents", 132),
    Var<&DisplayState::serviceSlotFull>("serviceSlotFull"),
    // Computed from the real clock after every full redraw.
    Var<&DisplayState::dayOfYear>("dayOfYear", kSurvives),
    Var<&DisplayState::summerTime>("summerTime", kSurvives),
    Var<&DisplayState::daylightPhase>("daylightPhase", kSurvives),
    Var<&DisplayState::weather>("weather"),
});

}  // namespace

constinit const StateTable<Score> kScoreTable = kScoreVars;
constinit const StateTable<ShownTexts> kShownTextsTable = kShownTextsVars;
constinit const StateTable<ElementMenu> kElementMenuTable = kElementMenuVars;
constinit const StateTable<DisplayState> kDisplayStateTable = kDisplayStateVars;

}  // namespace kelvor
