/*
 * Turns a track model into one JSON object. Each record array goes through the same template,
 * which files its records under the kind's own name, and the counts, globals and load result
 * follow as plain keys. The model is only read, and keys already in `out` under other names stay.
 */
#include "layout/track_dump.h"

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

template <typename R>
void DumpArray(const RecordArray<R>& array, nlohmann::json& out) {
    // Starting from an explicit array makes a kind without records appear as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    std::int64_t index = 0;
    for (const R& r : array) {
        nlohmann::json one;
        // Incremented before use, so the first record gets 1, matching the 1-based index of the
        // model's arrays.
        one["index"] = ++index;
        r.ToJson(one);
        list.push_back(std::move(one));
    }
    out[std::string(R::kName)] = std::move(list);
}

}  // namespace

void DumpTrackModel(const TrackModel& m, nlohmann::json& out) {
    DumpArray(m.signals, out);
    DumpArray(m.shuntSignals, out);
    DumpArray(m.lineBlocks, out);
    DumpArray(m.trackSections, out);
    DumpArray(m.stationTracks, out);
    DumpArray(m.lineTracks, out);
    DumpArray(m.lineTrackExtras, out);
    DumpArray(m.sidings, out);
    DumpArray(m.routePoints, out);
    DumpArray(m.stations, out);
    DumpArray(m.tickMarks, out);
    DumpArray(m.smallBoxes, out);
    DumpArray(m.shortBars, out);
    DumpArray(m.neighbourStations, out);
    DumpArray(m.diagramSymbols, out);
    DumpArray(m.serviceSlots, out);
    DumpArray(m.helpLines, out);
    DumpArray(m.localPosts, out);
    DumpArray(m.diagramLines, out);
    DumpArray(m.panelTabs, out);
    DumpArray(m.turnouts, out);
    DumpArray(m.mapEntries, out);
    DumpArray(m.textLabels, out);
    DumpArray(m.switches, out);
    DumpArray(m.levelCrossings, out);
    DumpArray(m.lineSignals, out);
    DumpArray(m.runningTimes, out);

    nlohmann::json counts = nlohmann::json::object();
    // A kind with no lines is still written, with 0.
    for (const char kind : kCountedKinds)
        counts[std::string(1, kind)] = m.Count(kind);
    out["counts"] = std::move(counts);
    out["SignalHashCount"] = m.SignalHashCount;
    out["VisibleStationCount"] = m.VisibleStationCount;
    nlohmann::json groups = nlohmann::json::object();
    // Element 0 belongs to no station; index 1 gives "A" and 26 gives "Z". Stations without a
    // group text are left out.
    for (std::size_t i = 1; i < m.platformGroups.size(); ++i) {
        if (!m.platformGroups[i].empty())
            groups[std::string(1, static_cast<char>('A' + i - 1))] = m.platformGroups[i];
    }
    out["platformGroups"] = std::move(groups);
    out["trainSlotCount"] = m.trainSlotCount;
    out["loaded"] = m.loaded;
    // The message is held in Windows-1250, while the JSON library refuses to serialise strings
    // that are not valid UTF-8.
    out["loadError"] = Utf8FromCp1250(m.loadError);
}

void DumpTrackModel(const Sim& sim, nlohmann::json& out) {
    DumpTrackModel(sim.track, out);
}

}  // namespace kelvor
