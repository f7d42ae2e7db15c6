#include "trains/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "interlocking/local_posts.h"

namespace kelvor {

void CouplingSteps(Sim& sim) {
    (void)sim;
}

void StationTrackHousekeeping(Sim& sim) {
    (void)sim;
}

void SidingArrivalStep(Sim& sim) {
    (void)sim;
}

void LocalPostTimer(Sim& sim) {
    LocalPostTimers(sim);
}

void LocalPostStep(Sim& sim) {
    (void)sim;
}

void BankerStep(Sim& sim) {
    (void)sim;
}

void OccupancyHousekeeping(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
