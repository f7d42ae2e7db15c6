// What route setting and release ask of the timetable side, the train movement and the
// level crossings. Each has its final name and signature; the bodies in route_hooks.cpp
// are the neutral answers until their owners define them.
#pragma once

namespace kelvor {

struct Sim;

// Level crossings: a route's crossings are scheduled (route kind 1..3 and its slot).
void ScheduleRouteCrossings(Sim& sim, int kind, int slot);
// The crossings of a station examined on its turn of the stack processing.
void ExamineStationCrossings(Sim& sim, char station);
// A crossing command of the stack: 'U' closes, 'Z' opens the crossing with the letter.
void RunCrossingCommand(Sim& sim, char command, char crossing);
// Whether the approach of a crossing through the section lets the signal clear.
bool CrossingApproachOk(Sim& sim, int section);
// Whether the next signal ahead of the route's signal (object code) lets it clear now
// (the distance measure against that signal's clearing limit); the measure is stored.
bool NextSignalAllowsClearing(Sim& sim, int signalCode);

// Timetable side: the train a route from the signal (object code) is set for (0 none),
// the value registered with a train route, and the train at a signal told that it cleared.
int RouteTrain(Sim& sim, int signalCode);
int RouteTimetableValue(Sim& sim, int signalCode);
void TellTrainAtSignal(Sim& sim, int signalCode);

// Train movement: whether a train waits at or approaches the signal (object code),
// whether a line block may be entered, and the train bound to a local post released.
bool TrainWaitingAtSignal(Sim& sim, int signalCode);
bool TrainApproachingSignal(Sim& sim, int signalCode);
bool BlockIsFree(Sim& sim, int block);
// The next element along the line from a block in direction "C" (continuing) or back:
// a LineBlock code, 0 at the end of the line.
int NextBlock(Sim& sim, int block, char direction);
void ReleaseBoundTrain(Sim& sim, int post);
// The occupied length (10 m units) of a StationTrack or Siding (object code).
int OccupiedLength(Sim& sim, int trackCode);

// Element menus: the menu showing the turnout is refreshed after it moved.
void RefreshTurnoutMenu(Sim& sim, int turnout);

}  // namespace kelvor
