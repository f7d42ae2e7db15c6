// Level crossings: what the route setting asks of them.
#pragma once

namespace kelvor {

struct Sim;

// A route's crossings are scheduled (route kind 1..3 and its slot).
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

}  // namespace kelvor
