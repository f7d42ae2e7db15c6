// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// Turnout movements whose end time has come are finished; a failing turnout shows its failure.
void TurnoutTick(Sim& sim);
// The slow-blinking lamps of the signal view.
void BlinkSignalViewSlow(Sim& sim);
// The fast-blinking lamps of the signal view.
void BlinkSignalViewFast(Sim& sim);
// The flashing lamps of the crossing view.
void CrossingViewBlink(Sim& sim);
// Release timers, crossing commands and route commands of five stations per tick in turn.
void ProcessStationStacks(Sim& sim);
// The checks of routes that wait for a crossing to close.
void WaitingRouteChecks(Sim& sim);
// Routes waiting for a busy end block, and routes kept set behind trains.
void ResumeAutomaticRoutes(Sim& sim);
// Hides the signal view when its time is over.
void ExpireSignalView(Sim& sim);
// The timed clearing of the selection line and of the shown route points.
void ExpireSelectionLine(Sim& sim);
// The time of the last point failure is forgotten 2800 clock units after it.
void ForgetPointFailure(Sim& sim);
// Information on the element under the resting mouse cursor and the highlighted menu item.
void HoverStep(Sim& sim);
// The blinking of crossings in the blink phase.
void CrossingBlink(Sim& sim);
// RouteCrossingsTick for every route slot and CrossingTick for every crossing.
void CrossingTicks(Sim& sim);
// Signals waiting for their crossings are checked again.
void RecheckWaitingSignals(Sim& sim);
// The holds on every crossing are counted again.
void RecountCrossingHolds(Sim& sim);

}  // namespace kelvor
