#include "traffic/start_of_traffic.h"

#include "base/sim.h"

namespace kelvor {

// The start of traffic will walk the scheduled section here: every train due 2 to 199
// minutes before the clock is put where its itinerary has it now, at a station track or on
// the line before a station. Until trains can be created nothing is placed.
void PlaceDueTrains(Sim& sim) {
    (void)sim;
}

// Until the start of traffic places trains, no train is bound to a local post.
void ReleaseBoundTrain(Sim& sim, int post) {
    (void)sim, (void)post;
}

}  // namespace kelvor
