#include "trains/station_stops.h"

#include "base/sim.h"

namespace kelvor {

// Until trains stand on station tracks every track is empty; the station stops sum the
// lengths of what its occupancy text lists.
int OccupiedLength(Sim& sim, int trackCode) {
    (void)sim, (void)trackCode;
    return 0;
}

}  // namespace kelvor
