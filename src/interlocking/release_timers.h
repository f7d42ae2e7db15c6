// The delayed release of a cancelled route: three timers per station, each holding the
// signal whose route it releases and when.
#pragma once

namespace kelvor {

struct Sim;

// Starts timer `delayClass` (1: 48, 2: 600, 3: 1800 clock units) of the signal's station
// for the signal (object code); false when the signal has a timer already or that timer
// is running.
bool StartReleaseTimer(Sim& sim, int signalCode, int delayClass);
// Stops the timer of the signal again; true when one was running.
bool CancelReleaseTimer(Sim& sim, int signalCode);
void ProcessReleaseTimers(Sim& sim, char station);
void DrawReleaseTimers(Sim& sim, char station);

// The cancel of a route at its signal (object code 1xxx or 2xxx), as the "RC" action
// does it: the signal goes to stop, its route reference negative, and a release timer of
// `delayClass` starts (0: class 1 when no train approaches, else 3 for a train route and
// 2 for any other). False when the signal has no route or a timer runs for it already.
bool ReleaseRouteAtSignal(Sim& sim, int signalCode, int delayClass = 0);

}  // namespace kelvor
