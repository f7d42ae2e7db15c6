// What the items of the element menus do, and the help window of the info panel.
//
// RunMenuItem hands the highlighted item of the open menu to the action of its kind. An
// action not built yet does nothing and leaves the menu open, so that a right click
// closes it.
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

// A cancelled or stopped route's signal and slot start afresh: the signal's aspect code
// and next signal (or a shunting signal's status and route end) cleared, the running
// state of the route slot of its reference in table 'V', 'H' or 'P' zeroed.
void ResetRouteSlot(Sim& sim, char table, int signal);
// Marks (1) or unmarks (0) the track sections of the train route of Signal `signal` as
// kept set behind trains.
void MarkKeptRoute(Sim& sim, int signal, int mark);

// The help window with the layout's help lines (tab 6 of the info panel).
void ShowHelp(Sim& sim);

}  // namespace kelvor
