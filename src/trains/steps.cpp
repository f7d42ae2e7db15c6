#include "trains/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "interlocking/local_posts.h"

namespace kelvor {

void ClosureStep(Sim& sim) {
    (void)sim;
}

void LocalPostTimer(Sim& sim) {
    LocalPostTimers(sim);
}

void SetNoticeStep(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
