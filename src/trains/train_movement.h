// What the train movement on the line answers to the rest of the program.
#pragma once

namespace kelvor {

struct Sim;

// Whether a train waits at, or approaches, the signal (object code).
bool TrainWaitingAtSignal(Sim& sim, int signalCode);
bool TrainApproachingSignal(Sim& sim, int signalCode);
// A line track with no train on it, no route onto it and no entry box may change its
// direction: it gets the flag that allows the change.
void AllowDirectionChange(Sim& sim, int lineTrack);

// Whether a line block may be entered.
bool BlockIsFree(Sim& sim, int block);

// The next element along the line from a block in direction 'C' (forward) or 'Z'
// (backward): a block index, 0 when the neighbour is not a block, -1 where the line ends.
int NextBlock(Sim& sim, int block, char direction);

// Puts the head of a train of the table into a free line block, as if it had just entered
// it: the block records it, the line track lists it last. False when the block is taken,
// belongs to no line track or the line track lists ten trains already.
bool PlaceTrainInBlock(Sim& sim, int train, int block);

}  // namespace kelvor
