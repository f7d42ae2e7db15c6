// The coupling of standing vehicles on station tracks: a locomotive or a banking engine to
// the train beside it, and a shunting group to the vehicles it is sent to couple.
#pragma once

namespace kelvor {

struct Sim;

// CouplingStep and LocomotiveCouplingStep for every station track (a tick step).
void CouplingSteps(Sim& sim);
// The two for one station track.
void LocomotiveCouplingStep(Sim& sim, int track);
void CouplingStep(Sim& sim, int track);

}  // namespace kelvor
