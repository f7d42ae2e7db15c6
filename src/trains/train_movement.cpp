#include "trains/train_movement.h"

#include "base/element_state.h"
#include "base/sim.h"
#include "layout/track_model.h"

namespace kelvor {

// Until trains exist no train waits at a signal or approaches it; the movement on the line
// answers from the train table.
bool TrainWaitingAtSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return false;
}

bool TrainApproachingSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return false;
}

// A block may be entered when it is drawn free; a drawn block in any other colour is
// taken; a block without a screen position is free exactly when no train's head is in it.
bool BlockIsFree(Sim& sim, int block) {
    if (block == 0) return true;
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return false;
    if (b->Get(LineBlock::Field::Colour) == StateColour::Free) return true;
    if (b->Get(LineBlock::Field::X) != 0) return false;
    return b->Get(LineBlock::Field::BlockTrain) == 0;
}

// Until the movement on the line follows the line track's links, no block has a neighbour
// block.
int NextBlock(Sim& sim, int block, char direction) {
    (void)sim, (void)block, (void)direction;
    return 0;
}

}  // namespace kelvor
