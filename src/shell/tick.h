// The simulation tick: the fixed, ordered list of the steps of all subsystems that the main
// loop runs whenever the real clock has moved on by a hundredth of a second.
#pragma once

#include <span>
#include <string_view>

namespace kelvor {

struct Sim;

// When a step of the tick runs.
enum class StepGate {
    Always,
    BlinkDue,      // the slow blink pulse of this pass
    FastBlinkDue,  // the fast blink pulse of this pass
    SecondPulse,   // the second half: only during the first real tenth of every second
    // The slow blink pulse, and only while the signal display and the level crossings are
    // both switched on: the lamps of the crossing view.
    CrossingViewBlinkDue,
};

struct TickStep {
    int number;  // 1..46
    std::string_view name;
    void (*run)(Sim&);
    StepGate gate;
};

// The 46 steps in their order.
std::span<const TickStep> SimulationTickSteps();

// Runs the given steps in order, each only when its gate is open.
void RunTickSteps(Sim& sim, std::span<const TickStep> steps);

// One simulation tick.
void SimulationTick(Sim& sim);

// Step 1: simulated seconds, minutes, hours and days; status-line time, window title and
// TimetableLine.
void TimeOfDayStep(Sim& sim);

}  // namespace kelvor
