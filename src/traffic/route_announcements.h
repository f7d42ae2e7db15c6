// What the signal aspects and route announcements answer to the route setting.
#pragma once

namespace kelvor {

struct Sim;

// The train a route from the signal (object code) is set for (0 none).
int RouteTrain(Sim& sim, int signalCode);
// The timetable value registered with a train route from the signal.
int RouteTimetableValue(Sim& sim, int signalCode);
// The train at the signal is told that the signal cleared.
void TellTrainAtSignal(Sim& sim, int signalCode);

}  // namespace kelvor
