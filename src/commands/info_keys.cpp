// The information keys and the resting pointer: what lies under the pointer and which line
// tells about it.
#include "base/sim.h"
#include "commands/info_lines.h"
#include "display/diagram.h"
#include "display/element_menus.h"
#include "display/messages.h"
#include "interlocking/menu_targets.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

// A siding's label at (x, y), as large as a station track's number box, holds the point.
template <typename R>
bool InBox(const R& r, int px, int py) {
    const int x = static_cast<int>(r.Get(R::Field::X));
    const int y = static_cast<int>(r.Get(R::Field::Y));
    return x - 1 < px && px < x + 25 && y - 3 < py && py < y + 6;
}

// The train a station track records and shows in its box.
int TrainOnTrack(const Sim& sim, int stationTrack) {
    const StationTrack* k = sim.track.stationTracks.Find(stationTrack);
    return k != nullptr ? static_cast<int>(k->Get(StationTrack::Field::Train)) : 0;
}

int SectionOfTrack(const Sim& sim, int stationTrack) {
    const StationTrack* k = sim.track.stationTracks.Find(stationTrack);
    return k != nullptr ? SplitCode(k->Link(2)).index : 0;
}

// The neighbour station whose offer area holds the point and that has a train waiting.
int NeighbourAt(const Sim& sim, int px, int py) {
    const auto& all = sim.track.neighbourStations;
    for (std::size_t i = 1; i <= all.Count(); ++i) {
        const NeighbourStation& n = all[static_cast<std::int64_t>(i)];
        const int x = static_cast<int>(n.Get(NeighbourStation::Field::X));
        const int y = static_cast<int>(n.Get(NeighbourStation::Field::Y));
        if (x < px && px < x + 65 && y - 4 < py && py < y + 12 &&
            (n.Get(NeighbourStation::Field::Flags) & kOfferShown) != 0) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Steps 1 and 2 of the information key: a train on a station track or on a line track.
bool ShowTrainAt(Sim& sim, int mode, int px, int py) {
    const int track = StationTrackAt(sim, px, py);
    const int section = track != 0 ? SectionOfTrack(sim, track) : 0;
    if (const int train = TrainOnTrack(sim, track); train != 0 && mode == 1) {
        TrainInfoLine(sim, train, section, track, true);
        return true;
    }
    if (const int train = LineTrainAt(sim, px, py); train != 0) {
        if (mode == 1) {
            TrainInfoLine(sim, train, section, 0, false);
        } else if (!ElementMenuOpen(sim)) {
            // As a right click beside the pointer would open it.
            OpenElementMenu(sim, MenuKind::TrainSpeed, 7000 + train, px - 1, py + 1);
        }
        return true;
    }
    return false;
}

}  // namespace

int StationTrackAt(const Sim& sim, int x, int y) {
    return StationTrackBoxAt(sim, x, y);
}

// The labels' hit area is the one the right click of the train speed menu uses.
int LineTrainAt(const Sim& sim, int x, int y) {
    return LineTrackTrainAt(sim, x, y);
}

int LineBlockAt(const Sim& sim, int px, int py) {
    const auto& blocks = sim.track.lineBlocks;
    for (std::size_t i = 1; i <= blocks.Count(); ++i) {
        const LineBlock& b = blocks[static_cast<std::int64_t>(i)];
        const int x = static_cast<int>(b.Get(LineBlock::Field::X));
        const int y = static_cast<int>(b.Get(LineBlock::Field::Y));
        // A block without a place on the diagram has no mark to point at.
        if (x == 0) continue;
        if (x - 1 < px && px < x + 5 && y - 3 < py && py < y + 3) return static_cast<int>(i);
    }
    return 0;
}

int SidingAt(const Sim& sim, int x, int y) {
    const auto& sidings = sim.track.sidings;
    for (std::size_t i = 1; i <= sidings.Count(); ++i) {
        if (InBox(sidings[static_cast<std::int64_t>(i)], x, y)) return static_cast<int>(i);
    }
    return 0;
}

void InfoKey(Sim& sim, int mode) {
    const int px = sim.mouse.x;
    const int py = sim.mouse.y;
    if (ShowTrainAt(sim, mode, px, py)) return;
    if (const int n = NeighbourAt(sim, px, py); n != 0) {
        if (const std::string line = NeighbourOfferText(sim, n); !line.empty())
            ShowStatusText(sim, line, 1);
    }
}

void ElementInfoKey(Sim& sim) {
    const int px = sim.mouse.x;
    const int py = sim.mouse.y;
    if (const int block = LineBlockAt(sim, px, py); block != 0) {
        BlockInfoLine(sim, block);
    } else if (const int track = StationTrackAt(sim, px, py); track != 0) {
        StationTrackInfoLine(sim, track);
    } else if (const int siding = SidingAt(sim, px, py); siding != 0) {
        SidingInfoLine(sim, siding);
    }
}

bool HoverTrainInfo(Sim& sim, int x, int y) {
    return ShowTrainAt(sim, 1, x, y);
}

}  // namespace kelvor
