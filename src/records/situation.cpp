#include "records/situation.h"

#include "base/sim.h"
#include "records/steps.h"

namespace kelvor {

bool SaveSituation(Sim& sim, SaveKind kind) {
    // The situation records come with their own subsystem; nothing is written yet.
    (void)sim;
    (void)kind;
    return false;
}

void PeriodicSaveStep(Sim& sim) {
    if (sim.run.SimClock >= sim.run.LastAutosave + 600) {
        SaveSituation(sim, SaveKind::Periodic);
        sim.run.LastAutosave = sim.run.SimClock;
    }
}

}  // namespace kelvor
