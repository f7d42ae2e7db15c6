#include "layout/track_model.h"

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"

namespace kelvor {

bool LoadTopology(Sim& sim) {
    const std::string name = "topo" + sim.area + ".dat";
    const std::filesystem::path file = FindDataFile(sim.dir, name);
    const std::optional<std::string> contents = ReadWholeFile(file);
    if (!contents) {
        sim.track = TrackModel{};
        sim.track.loadError =
            DataError{name, 0, 0, 0, std::string("soubor nelze otevřít"_w)}.Message();
    } else {
        ReadTopology(*contents, name, sim.track);
    }
    if (!sim.track.loaded) {
        WriteDiary(sim, sim.track.loadError, false);
        return false;
    }
    return true;
}

void FreeTopology(Sim& sim) {
    sim.track = TrackModel{};
}

}  // namespace kelvor
