#include "commands/info_keys.h"

#include "base/sim.h"

namespace kelvor {

// Until the information lines are built the keys tell nothing.
void InfoKey(Sim& sim, int mode) {
    (void)sim, (void)mode;
}

void ElementInfoKey(Sim& sim) {
    (void)sim;
}

int TrainAtLineTrackLabel(const Sim& sim) {
    (void)sim;
    return 0;
}

void TrainTimetableBox(Sim& sim, int train) {
    (void)sim, (void)train;
}

}  // namespace kelvor
