// Level crossings: their closing cycle, what the route setting asks of them, and the
// crossing view.
//
// A crossing is requested by the routes over its approach sections (or by the dispatcher's
// "UZ" command), flashes for its warning time, is closed, and opens again once no section
// holds it. A route's signal clears only when each crossing of the route is closed, or
// will be closed before the train can reach it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;
struct RouteSlot;

// A route's crossings are scheduled (route kind 1..3 and its slot).
void ScheduleRouteCrossings(Sim& sim, int kind, int slot);
// The crossings of a station examined on its turn of the stack processing: a requested
// crossing starts its warning, a warning one whose time is over is closed.
void ExamineStationCrossings(Sim& sim, char station);
// A crossing command of the stack: 'U' closes, 'Z' opens the crossing with the letter.
void RunCrossingCommand(Sim& sim, char command, char crossing);
// Whether the approach of a crossing through the section lets the signal clear: the
// crossing is closed or closing in time for the nearest train, or that train is far enough
// away for a whole warning.
bool CrossingApproachOk(Sim& sim, int section);
// Whether the next signal ahead of the route's signal (object code) lets it clear now
// (the distance measure against that signal's clearing limit); the measure is stored.
bool NextSignalAllowsClearing(Sim& sim, int signalCode);

// The estimate in seconds of how long the nearest train needs to reach the section: 0 when
// it is occupied, growing with the distance; a section of no set route counts as far.
int TimeToSection(Sim& sim, int section);

// The crossing (index) a section names in its approach, 0 when none.
int CrossingOfSection(const Sim& sim, int section);

// One pass of the closing cycle for the crossings still to be closed for a route slot
// (table 'V', 'H' or 'P'); clears the route's signal once they are ready.
void RouteCrossingsTick(Sim& sim, char table, int slot);
// One pass of the closing cycle of one crossing, opening it when nothing holds it.
void CrossingTick(Sim& sim, int crossing);
// The sections of a crossing's approach that hold it closed now.
int CountCrossingHolds(Sim& sim, int crossing);

// A released route gives back the holds of its crossings.
void CountReleasedCrossings(Sim& sim, const RouteSlot& slot);

// The crossings at the start of a run: switched off, no section refers to one any more;
// in a fresh start a crossing whose approach is occupied is closed. Each is drawn in its
// state (black while switched off).
void StartRunCrossings(Sim& sim, bool freshStart);

// The crossing whose symbol lies under the point, 0 when none.
int CrossingAt(const Sim& sim, int x, int y);
// The crossing view in the place of the signal view, when signal view and crossings are on.
void ShowCrossingView(Sim& sim, int crossing);

// Every crossing's state for the dump.
void CrossingsToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
