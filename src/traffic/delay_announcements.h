// The delays of trains announced before they arrive, and the locomotives of the locomotive
// list announced as they appear on their tracks.
#pragma once

namespace kelvor {

struct Sim;

// At the start of a run that restores no situation: the delays of the trains due in the
// next 49 minutes.
void AnnounceDelaysAtStart(Sim& sim);

}  // namespace kelvor
