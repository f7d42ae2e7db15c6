#include "commands/train_commands.h"

#include "base/sim.h"

namespace kelvor {

// The reversal comes with the train commands; until then a train keeps its direction, and
// the change of direction that its text announces is taken at its end station instead.
void ReverseTrainQuietly(Sim& sim, int train) {
    (void)sim, (void)train;
}

}  // namespace kelvor
