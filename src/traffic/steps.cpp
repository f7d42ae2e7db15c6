#include "traffic/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"

namespace kelvor {

void LineSignalStep(Sim& sim) {
    (void)sim;
}

void ReleaseTrains(Sim& sim) {
    (void)sim;
}

void AnnounceDelays(Sim& sim) {
    (void)sim;
}

void ReplanLineClosure(Sim& sim) {
    (void)sim;
}

void AspectStep(Sim& sim) {
    (void)sim;
}

void AnnounceLocomotives(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
