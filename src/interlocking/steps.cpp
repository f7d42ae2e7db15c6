#include "interlocking/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "interlocking/selection.h"

namespace kelvor {

void ExpireSelectionLine(Sim& sim) {
    ExpireSelectionLineStep(sim);
}

void HoverStep(Sim& sim) {
    HoverSelectionStep(sim);
}

}  // namespace kelvor
