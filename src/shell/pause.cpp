#include "shell/pause.h"

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "interlocking/steps.h"
#include "shell/driver.h"

namespace kelvor {

namespace {

// How far ahead the turnout movements are finished when the pause begins, in clock units.
constexpr std::int32_t kPauseTurnoutLead = 500;

}  // namespace

void TogglePause(Sim& sim) {
    RunState& run = sim.run;
    run.Paused = !run.Paused;
    if (run.Paused) {
        // A turnout about to reach its end position would otherwise stand half thrown for
        // the whole pause: one pass of the turnout step as if the time had already come.
        run.SimClock += kPauseTurnoutLead;
        TurnoutTick(sim);
        run.SimClock -= kPauseTurnoutLead;
        ShowMessage(sim, "PAUZA, F10=POKRAČOVÁNÍ"_w);
    } else {
        ClearMessages(sim);
        RedrawAll(sim, 1);
    }
    PumpMessages(sim);
}

}  // namespace kelvor
