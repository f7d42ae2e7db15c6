// The dispatcher's commands to standing trains: what the rest of the program asks of them.
#pragma once

namespace kelvor {

struct Sim;

// The train is turned round as the reversal command turns it, without its messages.
void ReverseTrainQuietly(Sim& sim, int train);

}  // namespace kelvor
