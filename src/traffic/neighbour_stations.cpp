#include "traffic/neighbour_stations.h"

#include "base/sim.h"

namespace kelvor {

// Until neighbour stations offer trains there is no offer to consent to, no station
// takes a train and none lies at a line track.
void ConsentClick(Sim& sim, int x, int y) {
    (void)sim, (void)x, (void)y;
}

int NeighbourAtLineTrack(const Sim& sim, int lineTrack) {
    (void)sim, (void)lineTrack;
    return 0;
}

bool EntryBlocksFree(const Sim& sim, int station) {
    (void)sim, (void)station;
    return false;
}

void NeighbourDeparture(Sim& sim, int station, int mode, std::string_view minute) {
    (void)sim, (void)station, (void)mode, (void)minute;
}

int FirstFreePendingPlace(const Sim& sim, int station) {
    (void)sim, (void)station;
    return 0;
}

void SetPendingPlace(Sim& sim, int station, int place, int entry) {
    (void)sim, (void)station, (void)place, (void)entry;
}

void MovePendingUp(Sim& sim, int station) {
    (void)sim, (void)station;
}

}  // namespace kelvor
