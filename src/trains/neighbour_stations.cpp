#include "trains/neighbour_stations.h"

#include "base/sim.h"

namespace kelvor {

// Until neighbour stations offer trains there is no offer to consent to.
void ConsentClick(Sim& sim, int x, int y) {
    (void)sim, (void)x, (void)y;
}

}  // namespace kelvor
