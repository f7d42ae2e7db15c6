#include "layout/track_model.h"

#include "shell/sim.h"

namespace kelvor {

bool LoadTopology(Sim& sim) {
    sim.track = TrackModel{};
    sim.track.loaded = true;
    return true;
}

void FreeTopology(Sim& sim) { sim.track = TrackModel{}; }

}  // namespace kelvor
