#include "display/steps.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/messages.h"

namespace kelvor {

void ExpireStatusLine(Sim& sim) {
    if (sim.display.statusClearTime != kNever && sim.run.SimClock >= sim.display.statusClearTime) {
        ClearStatusLine(sim);
    }
}

void ExpireInfoBox(Sim& sim) {
    if (sim.display.infoBoxClearTime != kNever &&
        sim.run.SimClock >= sim.display.infoBoxClearTime) {
        ClearInfoBox(sim);
    }
}

// The neighbour stations' table belongs to the topology, which does not hold it yet; once
// it does, this step passes its offers to DrawNeighbourOffers.
void DrawNeighbourOffersStep(Sim& sim) {
    (void)sim;
}

// The train event list of the info panel is not built yet.
void PurgeTrainEvents(Sim& sim) {
    (void)sim;
}

}  // namespace kelvor
