#include "commands/info_keys.h"

#include "base/sim.h"
#include "display/diagram.h"

namespace kelvor {

// Until the information lines are built the keys tell nothing.
void InfoKey(Sim& sim, int mode) {
    (void)sim, (void)mode;
}

void ElementInfoKey(Sim& sim) {
    (void)sim;
}

// The labels' hit area is the one the right click of the train speed menu uses.
int TrainAtLineTrackLabel(const Sim& sim) {
    return LineTrackTrainAt(sim, sim.mouse.x, sim.mouse.y);
}

void TrainTimetableBox(Sim& sim, int train) {
    (void)sim, (void)train;
}

}  // namespace kelvor
