/*
 * Waits in 40 ms slices with events delivered after each; n = 24 sleeps 25 times, 1000 ms.
 */
#include "base/pumping.h"

#include "base/sim.h"

namespace kelvor {

void PumpMessages(Sim& sim) {
    for (int i = 0; i < 5; ++i)
        sim.platform.PumpEvents();
}

void WaitPumping(Sim& sim, int n) {
    for (int i = 0; i <= n; ++i) {
        sim.platform.Sleep(40);
        PumpMessages(sim);
    }
}

}  // namespace kelvor
