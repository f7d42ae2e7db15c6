#include "trains/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "interlocking/local_posts.h"

namespace kelvor {

void LocalPostTimer(Sim& sim) {
    LocalPostTimers(sim);
}

}  // namespace kelvor
