#include "layout/track_model.h"

#include "base/diary.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"

namespace kelvor {

namespace {

bool HasTrack(const TrackModel& m) {
    return m.stations.Count() + m.signals.Count() + m.shuntSignals.Count() +
               m.trackSections.Count() >
           0;
}

}  // namespace

bool LoadTopology(Sim& sim) {
    const std::string name = "topo" + sim.area + ".dat";
    const std::filesystem::path file = FindDataFile(sim.dir, name);
    const std::optional<std::string> contents = ReadWholeFile(file);
    if (!contents) {
        sim.track = TrackModel{};
        sim.track.loadError =
            DataError{name, 0, 0, 0, std::string("soubor nelze otevřít"_w)}.Message();
    } else if (!ReadTopology(*contents, name, sim.track) && !HasTrack(sim.track)) {
        // A file that parses to nothing (empty, or lines of no known kind) is no area: a
        // run on it would show an empty diagram and wait for trains that never come.
        sim.track = TrackModel{};
        sim.track.loadError =
            DataError{name, 0, 0, 0,
                      std::string("soubor neobsahuje žádnou stanici, návěstidlo ani úsek"_w)}
                .Message();
    }
    // The train table has a slot for every track and block of the model, all free.
    sim.ask.PrepareTrainTable(sim);
    if (!sim.track.loaded) {
        WriteDiary(sim, sim.track.loadError, false);
        return false;
    }
    return true;
}

void FreeTopology(Sim& sim) {
    sim.track = TrackModel{};
    sim.ask.PrepareTrainTable(sim);
}

char StationLetterOf(const StationTrack& t) {
    const std::string_view name = t.TextView(StationTrack::Field::Name);
    return name.empty() ? ' ' : name.front();
}

}  // namespace kelvor
