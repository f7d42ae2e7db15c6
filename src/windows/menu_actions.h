// What the items of the element menus do.
//
// RunMenuItem hands the highlighted item of the open menu to the action of its kind, by
// the menu's kind (the codes of different kinds overlap). An item without an action
// leaves the menu open, so that a right click closes it.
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

// The lead of a line track's pair (one track drawn twice): the lower index of the track
// and the track it is paired with, either way round; the track itself without a pair.
int PairLead(const Sim& sim, int lineTrack);
// A closure by the dispatcher may start on the line track while it runs in the direction
// that its regular traffic does not use (data flags 0x14 and running from the first
// station, or 0x0A and running from the last one).
bool UserClosureAllowed(const Sim& sim, int lineTrack);
// The extra trains (numbers above 30000) leave the queue of the neighbour station at the
// line track, unless it offers a train or has its consent.
void ClearNeighbourExtras(Sim& sim, int lineTrack);

}  // namespace kelvor
