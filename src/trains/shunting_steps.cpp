// The tick steps of the shunting and the banking engines on station tracks and sidings:
// the occupied lengths and marks that follow what stands there, the vehicles that go from
// a siding, and the banking engines that may be uncoupled.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "interlocking/route_search.h"
#include "layout/track_model.h"
#include "trains/occupancy_text.h"
#include "trains/shunting.h"
#include "trains/steps.h"

namespace kelvor {

namespace {

using SD = Siding::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

// The flags of a section's high byte that lock it in a route or a local post's area.
constexpr std::uint16_t kHeldFlags = kSectionShuntInPost | kSectionShunt | kSectionTrainRoute;
// A siding's section that lets vehicles leave the area (they are gone after a while).
constexpr std::uint16_t kSectionVehiclesLeave = 0x0080;
constexpr std::int32_t kVehiclesGoneAfter = 700;

TrackSection* Section(Sim& sim, int code) {
    if (KindOf(code) != CodeKind::kTrackSection) return nullptr;
    return sim.track.trackSections.Find(IndexOf(code));
}

// The section a siding is entered by: its first link that is a section.
int SidingSection(const Siding& s) {
    for (int slot = 1; slot <= 4; ++slot) {
        if (KindOf(s.Link(slot)) == CodeKind::kTrackSection) return s.Link(slot);
    }
    return 0;
}

bool IsOccupied(const TrackSection& e) {
    return StateColour::Occupied == e.Get(TS::Colour);
}

std::uint16_t FlagsOf(const TrackSection& e) {
    return static_cast<std::uint16_t>(e.Get(TS::Flags));
}

}  // namespace

void StationTrackHousekeeping(Sim& sim) {
    const auto count = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        StationTrack& t = sim.track.stationTracks[i];
        const TrackSection* e = Section(sim, t.Link(2));
        if (e == nullptr) continue;
        const std::string marks = t.Text(ST::Marks);
        if (StateColour::Free == e->Get(TS::Colour) && marks.empty()) t.Set(ST::OccupiedLength, 0);
        if (!IsOccupied(*e) || (FlagsOf(*e) & kHeldFlags) != 0 || t.Get(ST::OccupiedLength) >= 1 ||
            marks.size() <= 6) {
            continue;
        }
        // Vehicles that stand there without a length counted take 20 m a locomotive.
        const auto text = ParseOccupancy(marks);
        if (!text) continue;
        std::int64_t length = t.Get(ST::OccupiedLength);
        for (const OccupancyItem& item : text->items) {
            if (item.kind == OccupancyKind::Locomotive) length += 2;
        }
        t.Set(ST::OccupiedLength, length);
    }
}

void SidingArrivalStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.sidings.Count());
    for (int i = 1; i <= count; ++i) {
        Siding& s = sim.track.sidings[i];
        const int code = SidingSection(s);
        const TrackSection* e = Section(sim, code);
        if (e == nullptr || (FlagsOf(*e) & kSectionVehiclesLeave) == 0 || !IsOccupied(*e)) continue;
        const std::string contents = s.Text(SD::Contents);
        const std::string marker = e->Text(TS::Text);
        if (contents.empty() || marker.empty() || marker.front() == ' ' ||
            contents.back() != marker.front()) {
            continue;
        }
        if (sim.run.SimClock < s.Get(SD::FreeTime) + kVehiclesGoneAfter) continue;
        s.SetText(SD::Contents, "");
        s.Set(SD::FreeTime, 0);
        DrawTrackSection(sim, IndexOf(code), StateColour::Free);
    }
}

void LocalPostStep(Sim& sim) {
    using LP = LocalPost::Field;
    const auto posts = static_cast<int>(sim.track.localPosts.Count());
    const std::int32_t clock = sim.run.SimClock;
    for (int i = 1; i <= posts; ++i) {
        LocalPost& p = sim.track.localPosts[i];
        const auto flags = static_cast<int>(p.Get(LP::Flags));
        const int track = static_cast<int>(p.Get(LP::StartLink));
        const std::vector<int> list = CodesOf(p.Text(LP::Elements));
        if ((flags & kPostConsent) == 0 || (flags & kPostMayTakeBack) != 0 || track == 0 ||
            list.empty()) {
            continue;
        }
        const int signal = list.front();
        bool facesLeft = false;
        if (KindOf(signal) == CodeKind::kSignal) {
            const Signal* sg = sim.track.signals.Find(IndexOf(signal));
            if (sg == nullptr) continue;
            facesLeft = DirectionBitSet(*sg);
        } else if (KindOf(signal) == CodeKind::kShuntSignal) {
            const ShuntSignal* sg = sim.track.shuntSignals.Find(IndexOf(signal));
            if (sg == nullptr) continue;
            facesLeft = DirectionBitSet(*sg);
        } else {
            continue;
        }
        auto text = ParseOccupancy(OccupancyOf(sim, track));
        if (!text) continue;
        const auto g = text->First(OccupancyKind::Group);
        if (!g) continue;
        StationTrack* st = KindOf(track) == CodeKind::kStationTrack
                               ? sim.track.stationTracks.Find(IndexOf(track))
                               : nullptr;
        if (st != nullptr) {
            // The group sets off from the end of the track that faces the post's signal.
            const std::size_t outer = facesLeft ? 0 : text->items.size() - 1;
            if (clock < st->Get(ST::EntryTime) || *g != outer) continue;
        }
        OccupancyItem& group = text->items[*g];
        // Only a group that may move ("1") or has done its trips ("2") is on a trip to the
        // post; any other group keeps its length.
        const char mark = group.GroupMark();
        if (mark != '1' && mark != '2') continue;
        int count = group.GroupLength();
        const int slot = static_cast<int>(p.Get(LP::Value4));
        ServiceSlot* service = sim.track.serviceSlots.Find(slot);
        const std::int64_t timer = p.Get(LP::Timer);
        if (timer <= clock) {
            count = std::max(count - 1, 0);
            group.SetGroupLength(count);
            if (count == 0) group.SetGroupMark('2');
            StoreOccupancy(sim, track, *text);
            p.Set(LP::Timer, kNever);
            const std::string shown{'Z', group.GroupDirection()};
            p.SetText(LP::Display, shown);
            if (service != nullptr) {
                service->SetText(ServiceSlot::Field::Text, shown);
                DrawServiceSlotBar(sim, slot, count * 10, false);
            }
            continue;
        }
        if (timer != kNever) continue;
        if (group.GroupMark() == '1') {
            p.Set(LP::Timer, clock + (sim.random.Draw(10) > 5 ? 200 : 250));
            continue;
        }
        if (group.GroupMark() != '2') continue;
        // The trip is over: the group has gone, the post's track shows what is left.
        p.SetText(LP::Display, "  ");
        text->Remove(*g);
        StoreOccupancy(sim, track, *text);
        if (st != nullptr) {
            st->SetText(ST::DepartureText, "");
            st->SetText(ST::ArrivalText, "");
        }
        const int section = static_cast<int>(p.Get(LP::StartNext));
        if (const TrackSection* e = sim.track.trackSections.Find(section)) {
            if (!text->Empty()) {
                const bool shuntArea = (FlagsOf(*e) & kSectionShunt) != 0;
                DrawTrackSection(sim, section,
                                 shuntArea ? StateColour::ShuntRoute : StateColour::Occupied);
            } else {
                DrawTrackSection(sim, section, StateColour::Free);
                if (st != nullptr) DrawStationTrackBox(sim, IndexOf(track), 0, 0);
            }
        }
        DrawLocalPost(sim, i);
        p.Set(LP::Flags, flags | kPostTrainBound);
    }
}

void BankerStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i)
        BankerStepAt(sim, i);
}

void OccupancyHousekeeping(Sim& sim) {
    // A section at the entry of a station track that kept the colour of a held route
    // after the route went: free again, and the track's name is drawn again.
    // Walked every tick: the colour is tested first (it is rarely the held route's), in a
    // loop without an index check.
    int section = 0;
    for (const TrackSection& g : sim.track.trackSections) {
        ++section;
        if (!(StateColour::TrainRouteHeld == g.Get(TS::Colour))) continue;
        if (KindOf(g.Link(1)) != CodeKind::kTrackSection ||
            KindOf(g.Link(2)) != CodeKind::kStationTrack) {
            continue;
        }
        if (g.Get(TS::Flags) < 64) {
            DrawTrackSection(sim, section, StateColour::Free);
            DrawStationTrackName(sim, IndexOf(g.Link(2)));
        }
    }
    const auto tracks = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= tracks; ++i) {
        StationTrack& t = sim.track.stationTracks[i];
        const TrackSection* e = Section(sim, t.Link(2));
        if (e == nullptr) continue;
        const std::string_view marks = t.TextView(ST::Marks);
        if (marks.size() == kOccupancyItemLength && marks.front() == '*' && IsOccupied(*e) &&
            t.Get(ST::OccupiedLength) < 2) {
            t.Set(ST::OccupiedLength, 2);
        }
        if (!IsOccupied(*e) && !(StateColour::TrainRoute == e->Get(TS::Colour)))
            t.Set(ST::ExpectedTrain, 0);
    }
    // Standing vehicles do not redraw a free section of their track red here: the route
    // setting treats a station track's free section as open to a train that comes to
    // couple, and a red one would refuse every such route.
}

}  // namespace kelvor
