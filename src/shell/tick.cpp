/*
 * Runs one simulation tick as a fixed sequence of steps, each behind a gate that says in which
 * ticks it is due. The table holds the order, and GateOpen turns the run flags into a yes or no
 * for a step. SimulationTick runs the whole table, while RunTickSteps runs whatever list of steps
 * it is given by the same rule.
 */
#include "shell/tick.h"

#include <array>
#include <utility>

#include "base/sim.h"
#include "display/steps.h"
#include "interlocking/steps.h"
#include "records/steps.h"
#include "running/steps.h"
#include "traffic/coupling.h"
#include "traffic/line_direction.h"
#include "traffic/neighbour_stations.h"
#include "traffic/station_stops.h"
#include "traffic/steps.h"
#include "trains/steps.h"

namespace kelvor {

namespace {

using enum StepGate;

// The rows run from top to bottom, and the number in front repeats the position, so inserting a
// step means renumbering those after it and raising the array size. Steps that share a gate need
// not be neighbours: BlinkDue opens steps 4 and 26.
constexpr std::array<TickStep, 46> kTickSteps = {{
    {1, "TimeOfDayStep", TimeOfDayStep, Always},
    {2, "TurnoutTick", TurnoutTick, Always},
    {3, "LineBlockStep", LineBlockStep, Always},
    {4, "BlinkSignalViewSlow", BlinkSignalViewSlow, BlinkDue},
    {5, "BlinkSignalViewFast", BlinkSignalViewFast, FastBlinkDue},
    {6, "CrossingViewBlink", CrossingViewBlink, CrossingViewBlinkDue},
    {7, "ProcessStationStacks", ProcessStationStacks, Always},
    {8, "ApproachStep", ApproachStep, Always},
    {9, "LineSignalStep",
     [](Sim& sim) {
         // Two calls under one number: the waiting routes are checked straight after the line
         // signals, with no other step in between.
         LineSignalStep(sim);
         WaitingRouteChecks(sim);
     },
     Always},
    {10, "RouteStartStep", RouteStartStep, Always},
    {11, "RunTrainRoutes", RunTrainRoutes, Always},
    {12, "ResumeAutomaticRoutes", ResumeAutomaticRoutes, Always},
    {13, "RunSignalShuntingRoutes", RunSignalShuntingRoutes, Always},
    {14, "RunShuntSignalRoutes", RunShuntSignalRoutes, Always},
    {15, "ExpireStatusLine", ExpireStatusLine, Always},
    {16, "ExpireSignalView", ExpireSignalView, Always},
    {17, "ExpireSelectionLine", ExpireSelectionLine, Always},
    {18, "ExpireInfoBox", ExpireInfoBox, Always},
    {19, "ForgetPointFailure", ForgetPointFailure, Always},
    {20, "CouplingSteps", CouplingSteps, Always},
    {21, "ReleaseTrains", ReleaseTrains, Always},
    {22, "HoverStep", HoverStep, Always},
    {23, "NeighbourStep", NeighbourStep, Always},
    {24, "DrawNeighbourOffersStep", DrawNeighbourOffersStep, SecondPulse},
    {25, "DepartureCountdown", DepartureCountdown, Always},
    {26, "CrossingBlink", CrossingBlink, BlinkDue},
    {27, "NoRouteCheck", NoRouteCheck, SecondPulse},
    {28, "LineDirectionStep", LineDirectionStep, SecondPulse},
    {29, "ArrivalStep", ArrivalStep, SecondPulse},
    {30, "ClosureStep", ClosureStep, SecondPulse},
    {31, "AnnounceDelays", AnnounceDelays, SecondPulse},
    {32, "StationTrackHousekeeping", StationTrackHousekeeping, SecondPulse},
    {33, "ReplanLineClosure", ReplanLineClosure, SecondPulse},
    {34, "CrossingTicks", CrossingTicks, SecondPulse},
    {35, "RecheckWaitingSignals", RecheckWaitingSignals, SecondPulse},
    {36, "RecountCrossingHolds", RecountCrossingHolds, SecondPulse},
    {37, "AspectStep", AspectStep, SecondPulse},
    {38, "SidingArrivalStep", SidingArrivalStep, SecondPulse},
    {39, "LocalPostTimer", LocalPostTimer, SecondPulse},
    {40, "LocalPostStep", LocalPostStep, SecondPulse},
    {41, "AnnounceLocomotives", AnnounceLocomotives, SecondPulse},
    {42, "SetNoticeStep", SetNoticeStep, SecondPulse},
    {43, "BankerStep", BankerStep, SecondPulse},
    {44, "PeriodicSaveStep", PeriodicSaveStep, SecondPulse},
    {45, "PurgeTrainEvents", PurgeTrainEvents, SecondPulse},
    {46, "OccupancyHousekeeping", OccupancyHousekeeping, Always},
}};

// Read from a small table of the flags rather than through a switch: the switch's jump
// table costs an indirect jump per step that mispredicts at most steps of every tick.
bool GateOpen(const Sim& sim, StepGate gate) {
    // Indexed by the value of the gate, so the enumerators have to stay within 0 to 4; a new gate
    // needs a larger array and its own line here.
    std::array<bool, 5> open{};
    const auto at = [&open](StepGate g) -> bool& { return open[static_cast<std::size_t>(g)]; };
    at(Always) = true;
    at(BlinkDue) = sim.run.BlinkDue;
    at(FastBlinkDue) = sim.run.FastBlinkDue;
    at(SecondPulse) = sim.run.SecondPulse;
    // Needs the blink pulse and both display settings: with level crossings switched off step 6 is
    // skipped even when step 4 runs.
    at(CrossingViewBlinkDue) = sim.run.BlinkDue && sim.settings[Setting::SignalDisplay] == 1 &&
                               sim.settings[Setting::LevelCrossings] == 1;
    return open[static_cast<std::size_t>(gate)];
}

}  // namespace

// Refers to the static table, so the span never dangles.
std::span<const TickStep> SimulationTickSteps() {
    return kTickSteps;
}

void RunTickSteps(Sim& sim, std::span<const TickStep> steps) {
    for (const TickStep& step : steps) {
        // The gate is tested just before its step, not once per tick: a flag changed by one step
        // already counts for the steps after it.
        if (GateOpen(sim, step.gate)) step.run(sim);
    }
}

void SimulationTick(Sim& sim) {
    // The same table as RunTickSteps walks, unrolled at compile time: every step becomes
    // a direct call behind its own gate test, where the walk pays an indirect call for
    // each of the 46 steps of every tick.
    [&sim]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&sim] {
                // The fold over the comma operator runs these calls from left to right, which
                // keeps the order of the table.
                constexpr TickStep step = kTickSteps[I];
                if (GateOpen(sim, step.gate)) step.run(sim);
            }(),
            ...);
    }
    (std::make_index_sequence<kTickSteps.size()>{});
}

}  // namespace kelvor
