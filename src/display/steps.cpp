#include "display/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "shell/sim.h"

namespace kelvor {

void ExpireStatusLine(Sim& sim) { (void)sim; }

void ExpireInfoBox(Sim& sim) { (void)sim; }

void DrawNeighbourOffersStep(Sim& sim) { (void)sim; }

void PurgeTrainEvents(Sim& sim) { (void)sim; }

}  // namespace kelvor
