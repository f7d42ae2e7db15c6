#include "traffic/locomotive_trips.h"

// Not built yet: no locomotive is sent on a trip.

#include "base/sim.h"

namespace kelvor {

void AwaitLocomotiveDestination(Sim& sim, int stationTrack) {
    (void)sim;
    (void)stationTrack;
}

bool LocomotiveDestinationAwaited(const Sim& sim) {
    (void)sim;
    return false;
}

void FindLocomotiveTrip(Sim& sim, char destination) {
    (void)sim;
    (void)destination;
}

void StartNumberedTrip(Sim& sim, int stationTrack, std::string_view number, char stationLetter) {
    (void)sim;
    (void)stationTrack;
    (void)number;
    (void)stationLetter;
}

}  // namespace kelvor
