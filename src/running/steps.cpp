#include "running/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"

namespace kelvor {

void RunSignalShuntingRoutes(Sim& sim) {
    (void)sim;
}

void RunShuntSignalRoutes(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
