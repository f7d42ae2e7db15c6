// How near the nearest train is to a crossing's approach section, and whether a crossing
// can close in time for it.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "interlocking/crossing_routes.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using TS = TrackSection::Field;
using LB = LineBlock::Field;
using LC = LevelCrossing::Field;

// Added where the way behind the route's start holds no train that could be reached.
constexpr int kFreeWay = 100;
// A section that no set route holds: no train comes over it.
constexpr int kNoTrainComing = 1000;
// Set routes followed back one before the other; where the data lets them come round, the
// walk ends here.
constexpr int kMaxRoutesBack = 8;

bool Red(std::int64_t colour) {
    return StateColour::Occupied == colour;
}

const TrackSection* SectionOf(const Sim& sim, int code) {
    return KindOf(code) == CodeKind::kTrackSection ? sim.track.trackSections.Find(IndexOf(code))
                                                   : nullptr;
}

struct SectionInRoute {
    CrossingRoute route;
    std::size_t at = 0;  // the section's place in the route's codes (from 1)
};

// Whether a route text holds the code among its elements after the first (the element at
// the signal): the texts are searched as they stand, before one is taken apart.
bool TextHoldsCode(std::string_view text, std::string_view code) {
    const std::size_t elements = text.size() >= 3 ? (text.size() - 3) / 4 * 4 : 0;
    for (std::size_t i = 4; i + 4 <= elements; i += 4) {
        if (text.substr(i, 4) == code) return true;
    }
    return false;
}

// The locked route that holds the section, searched in the three tables.
std::optional<SectionInRoute> FindSectionInRoutes(const Sim& sim, int sectionCode) {
    const std::string code = std::to_string(sectionCode);
    for (const auto& view : RouteTableViews(sim.interlocking.routes)) {
        const char table = view.table;
        for (std::size_t i = 0; i < view.slots.size(); ++i) {
            const RouteSlot& r = view.slots[i];
            if (Unused(r) || !TextHoldsCode(r.text, code)) continue;
            const int slot = static_cast<int>(i + 1);
            auto route = RouteOfSlot(sim, table, slot);
            if (!route || KeptForNextTrain(sim, *route)) continue;
            const auto& codes = route->codes;
            for (std::size_t at = 1; at < codes.size(); ++at) {
                if (codes[at] == sectionCode) return SectionInRoute{std::move(*route), at};
            }
        }
    }
    return std::nullopt;
}

int TimeAlongRoute(const Sim& sim, const SectionInRoute& found, int depth);

// The seconds a train standing on the station track at the signal still waits there before
// it may leave; 0 when it may go now or the track has no train.
int RemainingDwell(const Sim& sim, int signalCode) {
    int track = 0;
    if (KindOf(signalCode) == CodeKind::kSignal) {
        track = FirstLinkInDirection(sim.track.signals[IndexOf(signalCode)]);
    } else {
        track = FirstLinkInDirection(sim.track.shuntSignals[IndexOf(signalCode)]);
    }
    if (KindOf(track) != CodeKind::kStationTrack) return 0;
    const StationTrack* st = sim.track.stationTracks.Find(IndexOf(track));
    if (st == nullptr || st->Get(StationTrack::Field::Train) == 0) return 0;
    const auto ready = st->Get(StationTrack::Field::ReadyTime);
    if (ready == kNever || ready <= sim.run.SimClock) return 0;
    return static_cast<int>(
        std::min<std::int64_t>((ready - sim.run.SimClock) / 10, kNoTrainComing));
}

// The time to a train in front of the route's start: a train at the signal is there
// already; a route set up to the signal leads back to its own start; on the line the blocks
// outwards from the signal are walked up to the first train, adding the running time of
// each free block.
int TimeBeyondStart(const Sim& sim, const CrossingRoute& route, int depth) {
    const int at = route.codes.front();
    if (KindOf(at) == CodeKind::kTrackSection) {
        const TrackSection* t = SectionOf(sim, at);
        if (t == nullptr) return kFreeWay;
        if (Red(t->Get(TS::Colour))) return RemainingDwell(sim, route.signalCode);
        if (depth < kMaxRoutesBack) {
            if (const auto before = FindSectionInRoutes(sim, at))
                return std::min(kNoTrainComing, TimeAlongRoute(sim, *before, depth + 1));
        }
        return kFreeWay;
    }
    if (KindOf(at) != CodeKind::kLineBlock) return kFreeWay;
    const auto& blocks = sim.track.lineBlocks;
    int previous = 0;
    int block = IndexOf(at);
    std::int64_t seconds = 0;
    const LineBlock* first = blocks.Find(block);
    const int line = first != nullptr ? first->Link(1) : 0;
    // The walk ends at the line's end; its length bounds it where links go round.
    for (std::size_t step = 0; step < blocks.Count(); ++step) {
        const LineBlock* b = blocks.Find(block);
        if (b == nullptr) break;
        if (Red(b->Get(LB::Colour)) && b->Get(LB::BlockTrain) != 0) {
            const auto entry = b->Get(LB::EntryTime);
            if (entry == 0) return static_cast<int>(seconds);
            const auto left = entry + b->Get(LB::RunningTime) - sim.run.SimClock;
            return static_cast<int>(seconds + std::max<std::int64_t>(0, left) / 10);
        }
        seconds += RunSeconds(b->Get(LB::Length) * 10, b->Get(LB::SpeedLimit));
        int next = 0;
        for (const int slot : {2, 4}) {
            const int code = b->Link(slot);
            if (KindOf(code) != CodeKind::kLineBlock || IndexOf(code) == previous) continue;
            const LineBlock* n = blocks.Find(IndexOf(code));
            if (n != nullptr && n->Link(1) == line) next = IndexOf(code);
        }
        if (next == 0) break;
        previous = block;
        block = next;
    }
    return static_cast<int>(std::min<std::int64_t>(seconds + kFreeWay, kNoTrainComing));
}

// Back along the route from the section towards its start: a train in the route is met
// on the way, else the time beyond the start adds.
int TimeAlongRoute(const Sim& sim, const SectionInRoute& found, int depth) {
    const CrossingRoute& route = found.route;
    std::int64_t length = 0;
    for (std::size_t i = found.at - 1; i >= 1; --i) {
        if (const TrackSection* s = SectionOf(sim, route.codes[i])) {
            if (Red(s->Get(TS::Colour))) return RunSeconds(length, route.speed);
            length += s->Get(TS::Length);
        }
    }
    return std::min(kNoTrainComing,
                    RunSeconds(length, route.speed) + TimeBeyondStart(sim, route, depth));
}

// The signal that follows the route: one of the same direction standing at the track
// behind the route's end, or at its last section.
int NextSignalOf(const Sim& sim, const CrossingRoute& route) {
    if (route.codes.size() < 2) return 0;
    const int startCode = route.signalCode;
    const bool bit =
        KindOf(startCode) == CodeKind::kSignal
            ? (sim.track.signals[IndexOf(startCode)].Get(Signal::Field::Flags) &
               kSignalDirection) != 0
            : (sim.track.shuntSignals[IndexOf(startCode)].Get(ShuntSignal::Field::Flags) &
               kSignalDirection) != 0;
    const int behind = route.codes.back();
    const int last = route.codes[route.codes.size() - 2];
    const auto matches = [&](const auto& s) {
        return DirectionBitSet(s) == bit &&
               (FirstLinkInDirection(s) == behind ||
                (KindOf(last) == CodeKind::kTrackSection && SecondLinkInDirection(s) == last &&
                 FirstLinkInDirection(s) == behind));
    };
    const bool shunting = route.table != 'V';
    if (shunting) {
        const auto count = static_cast<int>(sim.track.shuntSignals.Count());
        for (int i = 1; i <= count; ++i) {
            if (2000 + i != startCode && matches(sim.track.shuntSignals[i])) return 2000 + i;
        }
    }
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        if (1000 + i != startCode && matches(sim.track.signals[i])) return 1000 + i;
    }
    return 0;
}

// Whether the next signal lets a train run up to it: it shows proceed (or allows shunting)
// and is reached over a section of the route.
struct NextSignalLimit {
    int signalCode = 0;
    int limit = 0;
    int frontSection = 0;
};

std::optional<NextSignalLimit> LimitAhead(const Sim& sim, const CrossingRoute& route) {
    const int next = NextSignalOf(sim, route);
    if (next == 0) return std::nullopt;
    int front = 0;
    bool proceeds = false;
    if (KindOf(next) == CodeKind::kSignal) {
        const Signal& s = sim.track.signals[IndexOf(next)];
        front = SecondLinkInDirection(s);
        proceeds = route.table == 'V' ? StateColour::TrainProceed == s.Get(Signal::Field::Aspect)
                                      : s.Text(Signal::Field::AspectCode) == "0P";
    } else {
        const ShuntSignal& s = sim.track.shuntSignals[IndexOf(next)];
        front = SecondLinkInDirection(s);
        proceeds = s.Char(ShuntSignal::Field::Status) == 'P';
    }
    const TrackSection* t = SectionOf(sim, front);
    if (t == nullptr || !proceeds) return std::nullopt;
    if (route.table != 'V' && !(StateColour::ShuntRoute == t->Get(TS::Colour))) return std::nullopt;
    const int limit = ClearingLimitOf(sim, next);
    if (limit == 0) return std::nullopt;
    return NextSignalLimit{next, limit, IndexOf(front)};
}

// Whether every crossing that the next signal's own route passes is closed.
bool CrossingsOfRouteClosed(const Sim& sim, int signalCode) {
    const auto route = RouteOfSignal(sim, signalCode, false);
    if (!route) return false;
    const RouteSlot& slot = RouteSlotAt(sim, route->table, route->slot);
    std::string letters = slot.crossings + slot.crossingsToClose;
    for (const char letter : letters) {
        const LevelCrossing* k = sim.track.levelCrossings.Find(letter - 'A' + 1);
        if (k != nullptr && (k->Get(LC::Flags) & kCrossingClosed) == 0) return false;
    }
    return true;
}

}  // namespace

bool LimitAheadApplies(const Sim& sim, const CrossingRoute& route) {
    return LimitAhead(sim, route).has_value();
}

char TableOfKind(int kind) {
    switch (kind) {
        case kTrainRoute:
            return 'V';
        case kSignalShuntRoute:
            return 'H';
        case kShuntSignalRoute:
            return 'P';
        default:
            return 0;
    }
}

std::optional<CrossingRoute> RouteOfSlot(const Sim& sim, char table, int slot) {
    if (slot < 1 || slot > RouteTableSize(table)) return std::nullopt;
    const RouteSlot& r = RouteSlotAt(sim, table, slot);
    if (SlotFree(r) || r.text.size() < 7) return std::nullopt;
    CrossingRoute route;
    route.table = table;
    route.slot = slot;
    route.codes = CodesOf(r.text.substr(0, (r.text.size() - 3) / 4 * 4));
    if (route.codes.size() < 2) return std::nullopt;
    const int signal = static_cast<unsigned char>(r.text[r.text.size() - 3]);
    route.signalCode = (table == 'P' ? 2000 : 1000) + signal;
    const bool known = table == 'P' ? sim.track.shuntSignals.Find(signal) != nullptr
                                    : sim.track.signals.Find(signal) != nullptr;
    if (!known) return std::nullopt;
    route.speed =
        std::max(1, static_cast<int>(static_cast<unsigned char>(r.text[r.text.size() - 2])));
    return route;
}

std::optional<CrossingRoute> RouteOfSignal(const Sim& sim, int signalCode, bool cancelled) {
    std::int64_t ref = 0;
    char table = 0;
    if (KindOf(signalCode) == CodeKind::kSignal) {
        const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
        if (s == nullptr) return std::nullopt;
        ref = s->Get(Signal::Field::RouteRef);
        const auto group = std::abs(ref) / 1000;
        table = group == 1 || group == 5 || group == 11 ? 'V' : group == 2 ? 'H' : 0;
    } else if (KindOf(signalCode) == CodeKind::kShuntSignal) {
        const ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(signalCode));
        if (s == nullptr) return std::nullopt;
        ref = s->Get(ShuntSignal::Field::RouteRef);
        table = std::abs(ref) / 1000 == 3 ? 'P' : 0;
    }
    if (table == 0 || ref == 0 || (ref < 0 && !cancelled)) return std::nullopt;
    auto route = RouteOfSlot(sim, table, static_cast<int>(std::abs(ref) % 1000));
    if (!route || route->signalCode != signalCode) return std::nullopt;
    return route;
}

bool KeptForNextTrain(const Sim& sim, const CrossingRoute& route) {
    if (route.table != 'V') return false;
    const Signal& s = sim.track.signals[IndexOf(route.signalCode)];
    const auto ref = std::abs(s.Get(Signal::Field::RouteRef));
    return ref / 1000 == 5 && ref % 1000 == route.slot;
}

int RunSeconds(std::int64_t length, std::int64_t speed) {
    return static_cast<int>(std::max<std::int64_t>(0, length) * 10 /
                            std::max<std::int64_t>(1, speed));
}

int ClearingLimitOf(const Sim& sim, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kSignal) {
        const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
        return s != nullptr ? static_cast<int>(s->Get(Signal::Field::ClearingLimit)) : 0;
    }
    const ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(signalCode));
    return s != nullptr ? static_cast<int>(s->Get(ShuntSignal::Field::ClearingLimit)) : 0;
}

void SetClearingLimit(Sim& sim, int signalCode, std::int64_t seconds) {
    const auto value =
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint16_t>::max());
    if (KindOf(signalCode) == CodeKind::kSignal) {
        if (Signal* s = sim.track.signals.Find(IndexOf(signalCode)))
            s->Set(Signal::Field::ClearingLimit, value);
    } else if (ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(signalCode))) {
        s->Set(ShuntSignal::Field::ClearingLimit, value);
    }
}

bool CrossingsOn(const Sim& sim) {
    return sim.settings[Setting::LevelCrossings] != 0;
}

int CrossingOfSection(const Sim& sim, int section) {
    const TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr || t->Get(TS::Turnout1) != 0) return 0;
    const auto crossing = static_cast<int>(std::abs(t->Get(TS::Turnout2)));
    return sim.track.levelCrossings.Find(crossing) != nullptr ? crossing : 0;
}

int TimeToSection(Sim& sim, int section) {
    const TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr) return kNoTrainComing;
    if (Red(t->Get(TS::Colour))) return 0;
    const auto found = FindSectionInRoutes(sim, 4000 + section);
    if (!found) return kNoTrainComing;
    return TimeAlongRoute(sim, *found, 0);
}

bool CrossingApproachOk(Sim& sim, int section) {
    const int crossing = CrossingOfSection(sim, section);
    const LevelCrossing* k = sim.track.levelCrossings.Find(crossing);
    if (k == nullptr || !CrossingsOn(sim)) return true;
    const std::int64_t time = TimeToSection(sim, section);
    const auto flags = k->Get(LC::Flags);
    const auto closing = k->Get(LC::ClosingTime);
    // Closing now: it will be closed seven seconds before the train is there.
    if ((flags & (kCrossingClosed | kCrossingWarning)) != 0 && closing != kNever &&
        closing - sim.run.SimClock + 60 < 10 * time - 10) {
        return true;
    }
    return time >= k->Get(LC::WarningTime) + 6;
}

bool NextSignalAllowsClearing(Sim& sim, int signalCode) {
    if (!CrossingsOn(sim)) return true;
    const auto route = RouteOfSignal(sim, signalCode, false);
    if (!route) return true;
    const auto ahead = LimitAhead(sim, *route);
    if (!ahead) return true;
    const int time = TimeToSection(sim, ahead->frontSection);
    if (time >= ahead->limit) {
        // The signal before this one may clear only as far ahead of the train as this one.
        SetClearingLimit(sim, signalCode, time);
        return true;
    }
    return CrossingsOfRouteClosed(sim, ahead->signalCode);
}

}  // namespace kelvor
