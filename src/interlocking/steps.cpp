#include "interlocking/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "interlocking/selection.h"

namespace kelvor {

void CrossingViewBlink(Sim& sim) {
    (void)sim;
}

void WaitingRouteChecks(Sim& sim) {
    (void)sim;
}

void ExpireSelectionLine(Sim& sim) {
    ExpireSelectionLineStep(sim);
}

void HoverStep(Sim& sim) {
    HoverSelectionStep(sim);
}

void CrossingBlink(Sim& sim) {
    (void)sim;
}

void CrossingTicks(Sim& sim) {
    (void)sim;
}

void RecheckWaitingSignals(Sim& sim) {
    (void)sim;
}

void RecountCrossingHolds(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
