// The decision at a cleared main signal that the train in front of it starts, when, and at
// what speed; the running through the route follows from the route slot's start time.
#pragma once

namespace kelvor {

struct Sim;

// The departure decision for the train at a main signal with a set train route.
void StartOverRoute(Sim& sim, int signal);
// Whether the train may leave over the signal: its departure time is reached, the signal
// leads its way, and it does not wait for a banking engine here.
bool DepartureAllowed(const Sim& sim, int signal, int train);

}  // namespace kelvor
