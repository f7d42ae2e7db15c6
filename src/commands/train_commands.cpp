#include "commands/train_commands.h"

#include "base/sim.h"

namespace kelvor {

// Until the train commands are built a train keeps its direction.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet) {
    (void)sim, (void)train, (void)keepDirection, (void)quiet;
}

}  // namespace kelvor
