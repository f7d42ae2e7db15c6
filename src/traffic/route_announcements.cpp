#include "traffic/route_announcements.h"

#include "base/sim.h"

namespace kelvor {

// Until trains are announced along routes no route is set for a train, no timetable value
// is registered and there is no train to tell.
int RouteTrain(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

int RouteTimetableValue(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

void TellTrainAtSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

}  // namespace kelvor
