// What the start of traffic answers to the rest of the program.
#pragma once

namespace kelvor {

struct Sim;

// The train that the start of traffic bound to a local post is released.
void ReleaseBoundTrain(Sim& sim, int post);

}  // namespace kelvor
