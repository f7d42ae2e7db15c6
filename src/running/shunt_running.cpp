#include "running/shunt_running.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "running/route_elements.h"
#include "running/steps.h"
#include "traffic/route_announcements.h"
#include "trains/shunting.h"

namespace kelvor {

namespace {

using SD = Siding::Field;
using SG = Signal::Field;
using SS = ShuntSignal::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

// A group takes this many clock units more over each section than its bare running time:
// it starts, brakes and is watched by the shunting staff.
constexpr std::int32_t kShuntMargin = 10;
// An occupancy item: a marker, its mark and five characters.
constexpr std::size_t kItemLength = 7;
constexpr std::uint16_t kShuntAreaFlags = kSectionShunt | kSectionShuntInPost;

int Int(std::int64_t v) {
    return static_cast<int>(v);
}

// The start signal of a slot: a main Signal in table 'H', a ShuntSignal in table 'P'.
struct StartSignal {
    char table = 'H';
    int index = 0;

    int Code() const { return (table == 'P' ? 2000 : 1000) + index; }
    bool Exists(const Sim& sim) const {
        return table == 'P' ? sim.track.shuntSignals.Find(index) != nullptr
                            : sim.track.signals.Find(index) != nullptr;
    }
    bool DirectionBit(const Sim& sim) const {
        return table == 'P' ? DirectionBitSet(sim.track.shuntSignals[index])
                            : DirectionBitSet(sim.track.signals[index]);
    }
    // The track the group stands on behind the signal.
    int StartTrack(const Sim& sim) const {
        return table == 'P' ? FirstLinkInDirection(sim.track.shuntSignals[index])
                            : FirstLinkInDirection(sim.track.signals[index]);
    }
    std::int64_t RouteRef(const Sim& sim) const {
        return table == 'P' ? sim.track.shuntSignals[index].Get(SS::RouteRef)
                            : sim.track.signals[index].Get(SG::RouteRef);
    }
    void ClearRouteRef(Sim& sim) const {
        if (table == 'P')
            sim.track.shuntSignals[index].Set(SS::RouteRef, 0);
        else
            sim.track.signals[index].Set(SG::RouteRef, 0);
    }
    void Leaves(Sim& sim) const {
        if (table == 'P')
            ShuntSignalLeaves(sim, Code());
        else
            ShuntLeavesSignal(sim, Code());
    }
    void ToStop(Sim& sim) const {
        if (table == 'P') {
            DrawShuntSignal(sim, index, StateColour::Stop);
            sim.track.shuntSignals[index].SetChar(SS::Status, '0');
        } else {
            DrawSignal(sim, index, StateColour::Stop);
            sim.track.signals[index].SetText(SG::AspectCode, "00");
        }
        RefreshSignalView(sim, table == 'P' ? 2 : 1, index);
    }
};

// What stands on a station track or a siding, in track order.
std::string OccupancyOf(const Sim& sim, int code) {
    if (KindOf(code) == CodeKind::kStationTrack) {
        if (const StationTrack* t = sim.track.stationTracks.Find(IndexOf(code)))
            return t->Text(ST::Marks);
    } else if (KindOf(code) == CodeKind::kSiding) {
        if (const Siding* s = sim.track.sidings.Find(IndexOf(code))) return s->Text(SD::Contents);
    }
    return {};
}

bool IsTrackEnd(int code) {
    return KindOf(code) == CodeKind::kStationTrack || KindOf(code) == CodeKind::kSiding;
}

// A shunting route runs from the section at its signal over sections to a station track or
// a siding; a text of any other shape is outside what the running knows and is left alone.
bool ShuntRouteShape(const std::vector<int>& codes) {
    if (codes.size() < 3 || !IsTrackEnd(codes.back())) return false;
    // From a home signal the group comes in out of the block in front of it.
    const CodeKind first = KindOf(codes.front());
    if (first != CodeKind::kTrackSection && first != CodeKind::kLineBlock) return false;
    return std::all_of(codes.begin() + 1, codes.end() - 1,
                       [](int c) { return KindOf(c) == CodeKind::kTrackSection; });
}

std::uint16_t SectionFlags(const Sim& sim, int code) {
    const TrackSection* t = sim.track.trackSections.Find(IndexOf(code));
    return t != nullptr ? static_cast<std::uint16_t>(t->Get(TS::Flags)) : 0;
}

void SetSectionFlags(Sim& sim, int code, std::uint16_t flags) {
    if (TrackSection* t = sim.track.trackSections.Find(IndexOf(code))) t->Set(TS::Flags, flags);
}

// The head has reached the section of the end track: the group runs in there.
void RunIntoEndTrack(Sim& sim, RouteSlot& slot, const std::vector<int>& codes, int v) {
    const int end = codes.back();
    const int section = codes[codes.size() - 2];
    const std::int32_t clock = sim.run.SimClock;
    const int runIn =
        std::min<std::int32_t>(RunTime(ElementLength(sim, section), v) + kShuntMargin, 0xFFFF);
    if (KindOf(end) == CodeKind::kStationTrack) {
        StationTrack* st = sim.track.stationTracks.Find(IndexOf(end));
        if (st == nullptr) return;
        // A train standing there keeps its own number in the box.
        if (st->Text(ST::Marks).size() % kItemLength == 0) {
            DrawTrackSection(sim, IndexOf(section), StateColour::Occupied);
            DrawStationTrackBox(sim, IndexOf(end), ColourOf(StateColour::Occupied), 0);
        }
        if (st->Get(ST::EntryTime) == 0) st->Set(ST::EntryTime, clock);
        st->Set(ST::RunInTime, runIn);
        st->Set(ST::OccupiedLength, st->Get(ST::OccupiedLength) + slot.trainLength);
        BoardingCheck(sim, IndexOf(end));
    } else if (Siding* s = sim.track.sidings.Find(IndexOf(end))) {
        if (s->Get(SD::FreeTime) == 0) s->Set(SD::FreeTime, clock);
        s->Set(SD::RunInTime, runIn);
    }
}

// The whole group has left its start track: the section behind the signal shows what is
// left there, and the signal goes back to stop.
void ClearStartTrack(Sim& sim, const RouteSlot& slot, const std::vector<int>& codes,
                     const StartSignal& signal) {
    const int track = signal.StartTrack(sim);
    const int section = codes.front();
    if (KindOf(section) == CodeKind::kLineBlock) {
        // The block in front of a home signal is free once the group is in, unless a train
        // has come up behind it.
        LineBlock* b = sim.track.lineBlocks.Find(IndexOf(section));
        if (b != nullptr && b->Get(LineBlock::Field::BlockTrain) == 0 &&
            StateColour::Occupied == b->Get(LineBlock::Field::Colour)) {
            DrawLineBlock(sim, IndexOf(section), StateColour::Free);
        }
        if (signal.RouteRef(sim) == 0) signal.ToStop(sim);
        return;
    }
    const std::string left = OccupancyOf(sim, track);
    const auto flags = SectionFlags(sim, section);
    const int colour = StartSectionColourAfterGroup(left, flags);
    if (colour != ColourOf(StateColour::Occupied)) {
        SetSectionFlags(sim, section, flags & ~kShuntAreaFlags);
        DrawTrackSection(sim, IndexOf(section), colour);
    }
    const bool free = colour == ColourOf(StateColour::Free);
    if (KindOf(track) == CodeKind::kStationTrack) {
        if (StationTrack* st = sim.track.stationTracks.Find(IndexOf(track))) {
            st->Set(ST::OccupiedLength,
                    std::max<std::int64_t>(0, st->Get(ST::OccupiedLength) - slot.trainLength));
            if (free) {
                DrawStationTrackBox(sim, IndexOf(track), ColourOf(StateColour::Free), 0);
                st->Set(ST::EntryTime, 0);
            }
            st->Set(ST::RunInTime, 0);
        }
    } else if (KindOf(track) == CodeKind::kSiding) {
        if (Siding* s = sim.track.sidings.Find(IndexOf(track))) {
            if (free) s->Set(SD::FreeTime, 0);
            s->Set(SD::RunInTime, 0);
        }
    }
    // A route set again from the signal meanwhile keeps its aspect.
    if (signal.RouteRef(sim) == 0) signal.ToStop(sim);
}

// The sections of a route from its second element on, units of 10 m.
int RouteLength(const Sim& sim, const std::vector<int>& codes) {
    int length = 0;
    for (std::size_t k = 1; k < codes.size(); ++k) {
        if (KindOf(codes[k]) == CodeKind::kTrackSection) length += ElementLength(sim, codes[k]);
    }
    return length;
}

int SecondToLast(const std::vector<int>& codes) {
    return codes.size() >= 2 ? codes[codes.size() - 2] : 0;
}

// Each slot once per crediting: two movements that run towards each other's start track
// would otherwise pass the distance back and forth for ever.
struct Credited {
    std::vector<std::pair<char, int>> slots;

    bool Take(char table, int slot) {
        const std::pair<char, int> key{table, slot};
        if (std::find(slots.begin(), slots.end(), key) != slots.end()) return false;
        slots.push_back(key);
        return true;
    }
};

void PassOn(Sim& sim, char table, int slotNumber, int distance, Credited& credited) {
    if (slotNumber < 1 || slotNumber > RouteTableSize(table)) return;
    RouteSlot& slot = RouteSlotAt(sim, table, slotNumber);
    if (SlotFree(slot) || !credited.Take(table, slotNumber)) return;
    slot.runDistance += distance;
    const std::vector<int> codes = RouteCodes(slot.text);
    if (codes.empty() || KindOf(codes.front()) != CodeKind::kTrackSection) return;
    const TrackSection* g = sim.track.trackSections.Find(IndexOf(codes.front()));
    if (g == nullptr || !(StateColour::Occupied == g->Get(TS::Colour)) ||
        (g->Get(TS::Flags) & kShuntAreaFlags) == 0) {
        return;
    }
    for (const char other : {'H', 'P'}) {
        const int size = RouteTableSize(other);
        for (int j = 1; j <= size; ++j) {
            const RouteSlot& candidate = RouteSlotAt(sim, other, j);
            if (SlotFree(candidate) || candidate.head <= 2) continue;
            const std::vector<int> c = RouteCodes(candidate.text);
            if (SecondToLast(c) != codes.front() || !IsTrackEnd(c.back()) ||
                !OccupancyOf(sim, c.back()).empty()) {
                continue;
            }
            PassOn(sim, other, j, distance, credited);
            break;
        }
    }
}

// The group starts into its route from the signal.
void StartGroup(Sim& sim, char table, int slotNumber, RouteSlot& slot,
                const std::vector<int>& codes, const StartSignal& signal, int v) {
    const std::int32_t clock = sim.run.SimClock;
    const int group = static_cast<unsigned char>(slot.text.back());
    slot.trainLength = group;
    // A group that stood alone on its start track may have movements waiting for the way
    // it clears behind it.
    const std::string before = OccupancyOf(sim, signal.StartTrack(sim));
    const bool alone =
        before.size() == kItemLength && before.find_first_of("+#") != std::string::npos;
    slot.head = 2;
    slot.tail = 0;
    slot.startTime = clock;
    slot.eventTime = clock + RunTime(group, v) + kShuntMargin;
    const int entered = codes[1];
    slot.runDistance += ElementLength(sim, entered);
    DrawTrackSection(sim, IndexOf(entered), StateColour::Occupied);
    signal.Leaves(sim);
    signal.ClearRouteRef(sim);
    if (alone) {
        const int length = RouteLength(sim, codes);
        Credited credited;
        credited.Take(table, slotNumber);
        for (const char other : {'H', 'P'}) {
            const int size = RouteTableSize(other);
            for (int j = 1; j <= size; ++j) {
                const RouteSlot& o = RouteSlotAt(sim, other, j);
                if (SlotFree(o) || SecondToLast(RouteCodes(o.text)) != codes.front()) continue;
                PassOn(sim, other, j, length, credited);
            }
        }
    }
}

void RunShuntSlot(Sim& sim, char table, int slotNumber) {
    RouteSlot& slot = RouteSlotAt(sim, table, slotNumber);
    // The numbers first: most slots of the table are free or hold no running route.
    if (!SlotRunning(slot)) return;
    const std::int32_t clock = sim.run.SimClock;
    if (slot.startTime > clock || slot.text.size() < 3) return;
    const std::vector<int> codes = RouteCodes(slot.text);
    if (!ShuntRouteShape(codes)) return;
    const StartSignal signal{table, static_cast<unsigned char>(slot.text[slot.text.size() - 3])};
    if (!signal.Exists(sim)) return;
    const int n = static_cast<int>(codes.size());

    int v = static_cast<unsigned char>(slot.text[slot.text.size() - 2]);
    // Onto a train standing on the end track the group runs no faster than that track
    // allows.
    if (KindOf(codes.back()) == CodeKind::kStationTrack) {
        const StationTrack* st = sim.track.stationTracks.Find(IndexOf(codes.back()));
        if (st != nullptr && st->Get(ST::Train) != 0 && st->Get(ST::ExitSpeed) > 0)
            v = std::min(v, Int(st->Get(ST::ExitSpeed)));
    }
    slot.speed = static_cast<std::uint8_t>(std::clamp(v, 0, 255));

    if (slot.head < 2) {
        StartGroup(sim, table, slotNumber, slot, codes, signal, v);
        if (slot.head == n - 1) RunIntoEndTrack(sim, slot, codes, v);
        return;
    }

    // Head step: on into the next section, up to the section of the end track.
    if (v > 0 && slot.head < n - 1) {
        const int at = codes[static_cast<std::size_t>(slot.head - 1)];
        if (slot.startTime + RunTime(ElementLength(sim, at), v) + kShuntMargin < clock) {
            ++slot.head;
            slot.startTime = clock;
            const int next = codes[static_cast<std::size_t>(slot.head - 1)];
            DrawTrackSection(sim, IndexOf(next), StateColour::Occupied);
            slot.runDistance += ElementLength(sim, next);
            if (slot.head == n - 1) RunIntoEndTrack(sim, slot, codes, v);
        }
    }

    // A group longer than what its route leaves before the end track stands on that track
    // all the same once it has run in: the sections behind it are then left one by one.
    const int group = slot.trainLength;
    const int endSection = codes[static_cast<std::size_t>(n - 2)];
    const bool standing =
        slot.head == n - 1 &&
        slot.startTime + RunTime(ElementLength(sim, endSection), v) + kShuntMargin <= clock;

    if (slot.tail == 0) {
        // The group clears its start track.
        const bool clear = slot.runDistance > group || standing;
        const bool movedIn = slot.head > 2 || slot.head == n - 1;
        if (clear && movedIn && slot.eventTime > 255 && slot.eventTime <= clock) {
            ClearStartTrack(sim, slot, codes, signal);
            slot.eventTime = clock;
            slot.tail = 1;
        }
    } else if (slot.tail + 1 < slot.head && slot.tail + 1 <= n - 2) {
        const int code = codes[slot.tail];  // the element after the last one released
        const int length = ElementLength(sim, code);
        const bool due = slot.eventTime + RunTime(length, v) + kShuntMargin < clock;
        if (due && (slot.runDistance - length > group || standing)) {
            UnlockSectionSwitches(sim, IndexOf(code));
            DrawTrackSection(sim, IndexOf(code), StateColour::Free);
            slot.runDistance -= length;
            slot.eventTime = clock;
            ++slot.tail;
        }
    }

    // Finish: every section behind the group's end section is left.
    if (slot.tail >= 1 && slot.tail == n - 2 && slot.head == n - 1) {
        const auto flags = SectionFlags(sim, endSection);
        const bool both = (flags & kSectionShuntInPost) != 0 && (flags & kSectionShunt) != 0;
        SetSectionFlags(sim, endSection, flags & ~(both ? kSectionShuntInPost : kSectionShunt));
        slot = RouteSlot{};
    }
}

void RunShuntTable(Sim& sim, char table) {
    // Tested here without a call: most slots hold no running movement.
    const std::span<const RouteSlot> slots = RouteTableSlots(sim.interlocking.routes, table);
    for (std::size_t g = 0; g < slots.size(); ++g) {
        if (SlotRunning(slots[g])) RunShuntSlot(sim, table, static_cast<int>(g + 1));
    }
}

}  // namespace

int StartSectionColourAfterGroup(std::string_view left, std::uint16_t flags) {
    const bool shuntArea = (flags & kShuntAreaFlags) != 0;
    const bool trainRoute = (flags & kSectionTrainRoute) != 0;
    if (left.empty()) {
        if (trainRoute) return ColourOf(StateColour::TrainRouteHeld);
        return ColourOf(shuntArea ? StateColour::ShuntRoute : StateColour::Free);
    }
    if (left.size() == kItemLength && shuntArea && !trainRoute)
        return ColourOf(StateColour::ShuntRoute);
    // A train, vehicles, or a text of no known shape: something stands there.
    return ColourOf(StateColour::Occupied);
}

void PassOnRunDistance(Sim& sim, char table, int slot, int distance) {
    Credited credited;
    PassOn(sim, table, slot, distance, credited);
}

void RunSignalShuntingRoutes(Sim& sim) {
    RunShuntTable(sim, 'H');
}

void RunShuntSignalRoutes(Sim& sim) {
    RunShuntTable(sim, 'P');
}

}  // namespace kelvor
