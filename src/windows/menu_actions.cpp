#include "windows/menu_actions.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/element_menus.h"

namespace kelvor {

void RunMenuItem(Sim& sim) {
    const ElementMenu& menu = sim.display.menu;
    const int item = menu.highlighted;
    const int code = menu.code;
    switch (static_cast<MenuKind>(menu.kind)) {
        case MenuKind::Signals:
            SignalMenu(sim, code, item);
            break;
        case MenuKind::Turnouts:
            TurnoutMenu(sim, code - 3000, item);
            break;
        case MenuKind::Stations:
            StationMenu(sim, static_cast<char>(code - 4000), item);
            break;
        case MenuKind::LineTracks:
            LineTrackMenu(sim, code - 6000, item);
            break;
        case MenuKind::StationTracks:
            StationTrackMenu(sim, code - 5000, item);
            break;
        case MenuKind::TrainSpeed:
            TrainSpeedMenu(sim, code - 7000, item);
            break;
        case MenuKind::Crossings:
            CrossingMenu(sim, code - 8000, item);
            break;
        case MenuKind::StandingTrain:
            StandingTrainMenu(sim, code - 9000, item);
            break;
        case MenuKind::LocalPosts:
            LocalPostMenu(sim, code - 10000, item);
            break;
        case MenuKind::Closed:
            break;
    }
}

// The actions are not built yet: every item changes nothing and the menu stays open.

void SignalMenu(Sim& sim, int signalCode, int item) {
    (void)sim, (void)signalCode, (void)item;
}

void TurnoutMenu(Sim& sim, int turnout, int item) {
    (void)sim, (void)turnout, (void)item;
}

void StationMenu(Sim& sim, char letter, int item) {
    (void)sim, (void)letter, (void)item;
}

void LineTrackMenu(Sim& sim, int lineTrack, int item) {
    (void)sim, (void)lineTrack, (void)item;
}

void StationTrackMenu(Sim& sim, int track, int item) {
    (void)sim, (void)track, (void)item;
}

void TrainSpeedMenu(Sim& sim, int train, int item) {
    (void)sim, (void)train, (void)item;
}

void CrossingMenu(Sim& sim, int crossing, int item) {
    (void)sim, (void)crossing, (void)item;
}

void StandingTrainMenu(Sim& sim, int track, int item) {
    (void)sim, (void)track, (void)item;
}

void LocalPostMenu(Sim& sim, int post, int item) {
    (void)sim, (void)post, (void)item;
}

// The help window is not built yet.
void ShowHelp(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
