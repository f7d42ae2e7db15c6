#include "traffic/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_state.h"

namespace kelvor {

// A while after the dispatcher has ended the last automatic closure of a line track the
// next one is planned.
void ReplanLineClosure(Sim& sim) {
    if (sim.settings[Setting::LineTrackClosures] != 1) return;
    TrainState& t = sim.trains;
    if (t.lastClosureEnd == kNever) return;
    const auto wait = 24000 + 600 * static_cast<std::int64_t>(sim.random.Draw(60));
    if (sim.run.SimClock <= std::int64_t{t.lastClosureEnd} + wait) return;
    PlanLineClosure(sim);
    t.lastClosureEnd = kNever;
}

}  // namespace kelvor
