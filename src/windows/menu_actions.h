// What the items of the element menus do, and the help window of the info panel.
//
// RunMenuItem hands the highlighted item of the open menu to the action of its kind. The
// actions themselves are not built yet: each does nothing and leaves the menu open, so
// that a right click closes it.
#pragma once

namespace kelvor {

struct Sim;

// Runs the highlighted item of the open menu (a left click in the menu area).
void RunMenuItem(Sim& sim);

// The actions of the menu kinds, each with the element and the chosen item 1..10.
void SignalMenu(Sim& sim, int signalCode, int item);  // 1000 + Signal, 2000 + ShuntSignal
void TurnoutMenu(Sim& sim, int turnout, int item);
void StationMenu(Sim& sim, char letter, int item);
void LineTrackMenu(Sim& sim, int lineTrack, int item);
void StationTrackMenu(Sim& sim, int track, int item);
void TrainSpeedMenu(Sim& sim, int train, int item);
void CrossingMenu(Sim& sim, int crossing, int item);
void StandingTrainMenu(Sim& sim, int track, int item);
void LocalPostMenu(Sim& sim, int post, int item);

// The help window with the layout's help lines (tab 6 of the info panel).
void ShowHelp(Sim& sim);

}  // namespace kelvor
