#include "traffic/start_of_traffic.h"

#include "base/sim.h"

namespace kelvor {

// Until the start of traffic places trains, no train is bound to a local post.
void ReleaseBoundTrain(Sim& sim, int post) {
    (void)sim, (void)post;
}

}  // namespace kelvor
