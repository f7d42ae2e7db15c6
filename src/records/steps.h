// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// Saves the situation as a periodic record once per simulated minute at the most.
void PeriodicSaveStep(Sim& sim);

}  // namespace kelvor
