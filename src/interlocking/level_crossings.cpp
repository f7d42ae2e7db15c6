#include "interlocking/level_crossings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "interlocking/crossing_routes.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using LC = LevelCrossing::Field;
using TS = TrackSection::Field;

constexpr std::uint16_t kClosingOrClosed = kCrossingClosed | kCrossingWarning;
// The seconds a warning needs beyond its own time before the train is there.
constexpr int kWarningMargin = 6;
// Schedules of the routes ahead that follow one another; the chain of signals is no
// longer than this, also where the data lets it come round.
constexpr int kMaxScheduledChain = 8;

std::uint16_t FlagsOf(const LevelCrossing& k) {
    return static_cast<std::uint16_t>(k.Get(LC::Flags));
}

void SetFlags(LevelCrossing& k, std::uint16_t flags) {
    k.Set(LC::Flags, flags);
}

char LetterOf(int crossing) {
    return static_cast<char>('A' + crossing - 1);
}

int CrossingOfLetter(const Sim& sim, char letter) {
    const int k = letter - 'A' + 1;
    return sim.track.levelCrossings.Find(k) != nullptr ? k : 0;
}

int IntOf(std::int64_t v) {
    return static_cast<int>(v);
}

void AddLetter(std::string& list, char letter) {
    if (list.find(letter) == std::string::npos && list.size() < 3) list += letter;
}

void RemoveLetter(std::string& list, char letter) {
    std::erase(list, letter);
}

// The colour of a crossing at rest: white while the dispatcher holds it, else grey.
int RestColour(const LevelCrossing& k) {
    return (FlagsOf(k) & kCrossingByCommand) != 0 ? ColourOf(StateColour::ShuntRoute)
                                                  : ColourOf(StateColour::Free);
}

void Redraw(Sim& sim, int crossing) {
    const LevelCrossing& k = sim.track.levelCrossings[crossing];
    DrawLevelCrossing(sim, crossing, RestColour(k));
    const auto& view = sim.interlocking.signalView;
    if (view.kind == kCrossingViewKind && view.index == crossing) {
        // The view shows the barriers as they are; it keeps its own time.
        const auto drawnAt = view.drawnAt;
        ShowCrossingView(sim, crossing);
        sim.interlocking.signalView.drawnAt = drawnAt;
    }
}

// Step 1 of the cycle: a requested crossing that is open starts its warning.
void StartWarning(Sim& sim, LevelCrossing& k) {
    auto flags = FlagsOf(k);
    if ((flags & kCrossingRequested) == 0) return;
    if ((flags & kClosingOrClosed) != 0) {
        SetFlags(k, flags & ~kCrossingRequested);
        return;
    }
    if (k.Get(LC::ClosingTime) != kNever) return;
    const std::int64_t end = std::int64_t{sim.run.SimClock} + 10 * k.Get(LC::WarningTime);
    k.Set(LC::ClosingTime, std::min<std::int64_t>(end, kNever - 1));
    SetFlags(k, static_cast<std::uint16_t>((flags | kCrossingWarning) & ~kCrossingRequested));
}

// Step 3: a warning whose time is over leaves the crossing closed. True when it is closed
// now.
bool FinishClosing(Sim& sim, int crossing) {
    LevelCrossing& k = sim.track.levelCrossings[crossing];
    const auto closing = k.Get(LC::ClosingTime);
    auto flags = FlagsOf(k);
    if ((flags & kCrossingClosed) != 0) return true;
    if (closing == kNever || sim.run.SimClock < closing) return false;
    if ((flags & kCrossingWarning) != 0) flags |= kCrossingClosed;
    flags &= static_cast<std::uint16_t>(~(kCrossingRequested | kCrossingWarning));
    SetFlags(k, flags);
    k.Set(LC::ClosingTime, kNever);
    Redraw(sim, crossing);
    return (flags & kCrossingClosed) != 0;
}

// The holds of every crossing in one walk over the sections: an occupied or locked section
// of the approach holds it, a locked one whose train is still far enough away does not.
std::vector<int> HoldsOfAllCrossings(Sim& sim) {
    std::vector<int> holds(sim.track.levelCrossings.Count() + 1, 0);
    const auto sections = static_cast<int>(sim.track.trackSections.Count());
    for (int i = 1; i <= sections; ++i) {
        // The colour first: most sections are free, and it is one load.
        const auto colour = sim.track.trackSections[i].Get(TS::Colour);
        if (StateColour::Free == colour) continue;
        const int k = CrossingOfSection(sim, i);
        if (k == 0) continue;
        const bool locked =
            StateColour::TrainRoute == colour || StateColour::TrainRouteHeld == colour;
        if (locked && CrossingApproachOk(sim, i)) continue;
        ++holds[static_cast<std::size_t>(k)];
    }
    return holds;
}

// Steps 2 to 5 of the cycle with the crossing's holds as counted now.
void TickCrossing(Sim& sim, int crossing, int holdsNow) {
    LevelCrossing& k = sim.track.levelCrossings[crossing];
    StartWarning(sim, k);
    FinishClosing(sim, crossing);
    // A hold that came since the last count keeps the crossing closed at once: counted only
    // downwards, a crossing would open the moment its warning began.
    if (holdsNow > k.Get(LC::HoldCount)) k.Set(LC::HoldCount, holdsNow);
    auto flags = FlagsOf(k);
    const bool held = (flags & (kCrossingByCommand | kCrossingKeptClosed)) != 0;
    if ((flags & kClosingOrClosed) != 0 && k.Get(LC::HoldCount) == 0 && !held) {
        flags &= static_cast<std::uint16_t>(~kClosingOrClosed);
        SetFlags(k, flags);
        k.Set(LC::ClosingTime, kNever);
        Redraw(sim, crossing);
    } else if ((flags & (kClosingOrClosed | kCrossingRequested)) == 0 &&
               k.Get(LC::ClosingTime) == kNever && (flags & kCrossingByCommand) != 0) {
        flags |= kCrossingRequested;
    }
    SetFlags(k, flags & static_cast<std::uint16_t>(~kCrossingPassMark));
}

// The route's signal, when it waits at stop for its route.
bool SignalWaits(const Sim& sim, const CrossingRoute& route) {
    const int code = route.signalCode;
    if (route.table == 'P') {
        const ShuntSignal& s = sim.track.shuntSignals[IndexOf(code)];
        const auto ref = s.Get(ShuntSignal::Field::RouteRef);
        return ref == 3000 + route.slot && s.Char(ShuntSignal::Field::Status) == '0' &&
               StateColour::Stop == s.Get(ShuntSignal::Field::Aspect);
    }
    const Signal& s = sim.track.signals[IndexOf(code)];
    const auto ref = s.Get(Signal::Field::RouteRef);
    if (StateColour::Stop != s.Get(Signal::Field::Aspect)) return false;
    if (route.table == 'V') return ref == 1000 + route.slot;
    return ref == 2000 + route.slot && s.Text(Signal::Field::AspectCode) == "00";
}

// Whether the route's signal may clear: the movement has not started, every crossing of
// the route is closed or closes in time, and the signal ahead agrees.
bool WaitingSignalMayClear(Sim& sim, const CrossingRoute& route) {
    const RouteSlot& slot = RouteSlotAt(sim, route.table, route.slot);
    if (slot.trainState > 2 || slot.head >= 2) return false;
    bool anyCrossing = false;
    for (std::size_t i = 1; i < route.codes.size(); ++i) {
        if (KindOf(route.codes[i]) != CodeKind::kTrackSection) continue;
        const int section = IndexOf(route.codes[i]);
        const int crossing = CrossingOfSection(sim, section);
        if (crossing == 0) continue;
        anyCrossing = true;
        const auto flags = FlagsOf(sim.track.levelCrossings[crossing]);
        if ((flags & kCrossingClosed) == 0 && !CrossingApproachOk(sim, section)) return false;
    }
    if (anyCrossing) return true;
    return NextSignalAllowsClearing(sim, route.signalCode);
}

// Only a signal that waits for crossings, its own or those ahead, is cleared here: any other
// signal at stop over a set route stays as the one who stopped it left it.
bool WaitsForCrossings(const Sim& sim, const CrossingRoute& route) {
    for (std::size_t i = 1; i < route.codes.size(); ++i) {
        if (KindOf(route.codes[i]) == CodeKind::kTrackSection &&
            CrossingOfSection(sim, IndexOf(route.codes[i])) != 0)
            return true;
    }
    const RouteSlot& slot = RouteSlotAt(sim, route.table, route.slot);
    if (!slot.crossings.empty() || !slot.crossingsToClose.empty()) return true;
    return ClearingLimitOf(sim, route.signalCode) != 0 || LimitAheadApplies(sim, route);
}

void ClearWaitingSignal(Sim& sim, const CrossingRoute& route) {
    if (!SignalWaits(sim, route) || !WaitsForCrossings(sim, route) ||
        !WaitingSignalMayClear(sim, route))
        return;
    const int code = route.signalCode;
    const int index = IndexOf(code);
    if (route.table == 'V') {
        DrawSignal(sim, index, StateColour::TrainProceed);
        WriteRouteSpeed(sim, index);
        RefreshSignalView(sim, 1, index);
        sim.ask.AnnounceTrainRoute(sim, code);
    } else if (route.table == 'H') {
        DrawSignal(sim, index, StateColour::ShuntProceed);
        sim.track.signals[index].SetText(Signal::Field::AspectCode, "0P");
        RefreshSignalView(sim, 1, index);
        sim.ask.AnnounceShuntRoute(sim, code);
    } else {
        ShuntSignal& s = sim.track.shuntSignals[index];
        DrawShuntSignal(sim, index, StateColour::ShuntProceed);
        s.SetChar(ShuntSignal::Field::Status, 'P');
        s.Set(ShuntSignal::Field::ExpectedTime, kNever);
        RefreshSignalView(sim, 2, index);
        sim.ask.AnnounceShuntSignalRoute(sim, code);
    }
}

// A crossing of a route and the section of its approach that the route passes.
struct CrossingAhead {
    int crossing = 0;
    int section = 0;
};

// The crossing lists of a slot follow the route: every crossing still ahead of the train is
// to be closed, one the train has left behind is in neither list any more. The crossings
// ahead are returned from the route itself, also beyond the three letters a list holds.
std::vector<CrossingAhead> FollowRoute(Sim& sim, const CrossingRoute& route, RouteSlot& slot) {
    std::vector<CrossingAhead> ahead;
    const std::size_t passed = slot.head >= 2 ? slot.tail : 0;
    for (std::size_t i = 1; i < route.codes.size(); ++i) {
        if (KindOf(route.codes[i]) != CodeKind::kTrackSection) continue;
        const int section = IndexOf(route.codes[i]);
        const int crossing = CrossingOfSection(sim, section);
        if (crossing == 0) continue;
        const char letter = LetterOf(crossing);
        // Element i + 1 of the running is code i: the tail counts from the element at the
        // signal.
        if (i + 1 <= passed) {
            RemoveLetter(slot.crossings, letter);
            RemoveLetter(slot.crossingsToClose, letter);
            continue;
        }
        AddLetter(slot.crossingsToClose, letter);
        const bool listed = std::any_of(ahead.begin(), ahead.end(), [&](const CrossingAhead& a) {
            return a.crossing == crossing;
        });
        if (!listed) ahead.push_back({crossing, section});
    }
    return ahead;
}

// Whether the train is too near for its crossing to stay open: nearer than a whole warning
// and the margin. At the margin itself the approach still counts as far (it holds nothing),
// so a crossing is never requested while no section would hold it closed.
bool WithinWarning(Sim& sim, const LevelCrossing& k, int section) {
    return TimeToSection(sim, section) < k.Get(LC::WarningTime) + kWarningMargin;
}

// The train has come near enough for a whole warning: the crossing closes now.
void RequestIfNear(Sim& sim, LevelCrossing& k, int section) {
    if ((FlagsOf(k) & (kClosingOrClosed | kCrossingRequested)) != 0 ||
        k.Get(LC::ClosingTime) != kNever)
        return;
    if (WithinWarning(sim, k, section)) SetFlags(k, FlagsOf(k) | kCrossingRequested);
}

// On every tick, not only on the second's pulse: a train must not come nearer than its
// margin before its crossings begin to close.
void RequestNearCrossings(Sim& sim) {
    for (const auto& view : RouteTableViews(sim.interlocking.routes)) {
        const char table = view.table;
        for (std::size_t i = 0; i < view.slots.size(); ++i) {
            RouteSlot& slot = view.slots[i];
            // A route gets its crossings listed when it is locked; most routes have none.
            if ((slot.crossingsToClose.empty() && slot.crossings.empty()) || Unused(slot)) continue;
            const int number = static_cast<int>(i + 1);
            const auto route = RouteOfSlot(sim, table, number);
            if (!route || KeptForNextTrain(sim, *route)) continue;
            for (const CrossingAhead& a : FollowRoute(sim, *route, slot)) {
                LevelCrossing& k = sim.track.levelCrossings[a.crossing];
                RequestIfNear(sim, k, a.section);
                StartWarning(sim, k);
            }
        }
    }
}

void ScheduleRoute(Sim& sim, const CrossingRoute& route, int depth) {
    RouteSlot& slot = RouteSlotAt(sim, route.table, route.slot);
    const int limitNow = ClearingLimitOf(sim, route.signalCode);
    int limit = limitNow;
    bool anyCrossing = false;
    const auto& codes = route.codes;
    for (std::size_t i = codes.size() - 1; i >= 1; --i) {
        if (KindOf(codes[i]) != CodeKind::kTrackSection) continue;
        const int section = IndexOf(codes[i]);
        const int crossing = CrossingOfSection(sim, section);
        if (crossing == 0) continue;
        anyCrossing = true;
        LevelCrossing& k = sim.track.levelCrossings[crossing];
        const char letter = LetterOf(crossing);
        const int warning = IntOf(k.Get(LC::WarningTime));
        if (WithinWarning(sim, k, section)) {
            if ((FlagsOf(k) & kClosingOrClosed) == 0) SetFlags(k, FlagsOf(k) | kCrossingRequested);
            AddLetter(slot.crossingsToClose, letter);
            AddLetter(slot.crossings, letter);
            continue;
        }
        AddLetter(slot.crossingsToClose, letter);
        // What the crossing needs beyond the train's way from the signal to it.
        std::int64_t length = 0;
        for (std::size_t j = 1; j < i; ++j) {
            if (KindOf(codes[j]) == CodeKind::kTrackSection)
                length += sim.track.trackSections[IndexOf(codes[j])].Get(TS::Length);
        }
        const int run = RunSeconds(length, route.speed);
        const auto closing = k.Get(LC::ClosingTime);
        const std::int64_t needs = closing != kNever
                                       ? (closing - sim.run.SimClock) / 10 + kWarningMargin - run
                                       : std::int64_t{warning} + kWarningMargin - run;
        // The limit does not creep down from tick to tick.
        if (!(needs < limit - 1)) limit = static_cast<int>(std::max<std::int64_t>(0, needs));
    }
    if (!anyCrossing && limit > 0) {
        std::int64_t metres = 0;
        for (std::size_t j = 1; j < codes.size(); ++j) {
            if (KindOf(codes[j]) == CodeKind::kTrackSection)
                metres += sim.track.trackSections[IndexOf(codes[j])].Get(TS::Length) * 10;
        }
        limit = std::max(0, limit - IntOf(metres / route.speed + 1));
    }
    if (limit != limitNow) SetClearingLimit(sim, route.signalCode, limit);
    RouteCrossingsTick(sim, route.table, route.slot);

    // The route ahead is scheduled again: its crossings now wait for this train as well.
    if (depth >= kMaxScheduledChain) return;
    const int end = codes.back();
    const bool bit = KindOf(route.signalCode) == CodeKind::kSignal
                         ? DirectionBitSet(sim.track.signals[IndexOf(route.signalCode)])
                         : DirectionBitSet(sim.track.shuntSignals[IndexOf(route.signalCode)]);
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (1000 + i == route.signalCode || DirectionBitSet(s) != bit ||
            FirstLinkInDirection(s) != end)
            continue;
        const bool proceeds = StateColour::TrainProceed == s.Get(Signal::Field::Aspect) ||
                              s.Text(Signal::Field::AspectCode) == "0P";
        if (!proceeds) continue;
        if (const auto ahead = RouteOfSignal(sim, 1000 + i, false)) {
            if (!(ahead->table == route.table && ahead->slot == route.slot))
                ScheduleRoute(sim, *ahead, depth + 1);
        }
        break;
    }
}

}  // namespace

void ScheduleRouteCrossings(Sim& sim, int kind, int slot) {
    if (!CrossingsOn(sim)) return;
    const auto route = RouteOfSlot(sim, TableOfKind(kind), slot);
    if (route) ScheduleRoute(sim, *route, 0);
}

void ExamineStationCrossings(Sim& sim, char station) {
    if (!CrossingsOn(sim)) return;
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        LevelCrossing& k = sim.track.levelCrossings[i];
        const std::string_view name = k.TextView(LC::Name);
        if (name.empty() || name.front() != station) continue;
        StartWarning(sim, k);
        FinishClosing(sim, i);
    }
}

void RunCrossingCommand(Sim& sim, char command, char letter) {
    if (!CrossingsOn(sim)) return;
    const int crossing = CrossingOfLetter(sim, letter);
    if (crossing == 0) return;
    LevelCrossing& k = sim.track.levelCrossings[crossing];
    auto flags = FlagsOf(k);
    if (command == 'U') {
        SetFlags(k, flags | kCrossingByCommand);
        DrawLevelCrossing(sim, crossing, ColourOf(StateColour::ShuntRoute));
        return;
    }
    if (command != 'Z') return;
    flags &= static_cast<std::uint16_t>(~kCrossingByCommand);
    const auto holds = HoldsOfAllCrossings(sim);
    const bool held = k.Get(LC::HoldCount) != 0 || holds[static_cast<std::size_t>(crossing)] != 0;
    if (!held && (flags & kCrossingKeptClosed) == 0) {
        flags &= static_cast<std::uint16_t>(~(kClosingOrClosed | kCrossingRequested));
        k.Set(LC::ClosingTime, kNever);
    }
    SetFlags(k, flags);
    Redraw(sim, crossing);
}

void RouteCrossingsTick(Sim& sim, char table, int slotNumber) {
    if (!CrossingsOn(sim)) return;
    const auto route = RouteOfSlot(sim, table, slotNumber);
    if (!route || KeptForNextTrain(sim, *route)) return;
    RouteSlot& slot = RouteSlotAt(sim, table, slotNumber);
    const std::vector<CrossingAhead> ahead = FollowRoute(sim, *route, slot);
    if (ahead.empty()) return;
    const int limit = ClearingLimitOf(sim, route->signalCode);
    bool ready = true;
    for (const CrossingAhead& a : ahead) {
        const int crossing = a.crossing;
        LevelCrossing& k = sim.track.levelCrossings[crossing];
        RequestIfNear(sim, k, a.section);
        StartWarning(sim, k);
        const auto flags = FlagsOf(k);
        const bool closed = (flags & kCrossingClosed) != 0 && k.Get(LC::ClosingTime) == kNever;
        const bool warning = (flags & kCrossingWarning) != 0;
        const bool done = closed || (warning && limit == 0) || FinishClosing(sim, crossing) ||
                          (flags & kCrossingPassMark) != 0;
        ready = ready && done;
    }
    if (ready) ClearWaitingSignal(sim, *route);
}

void CrossingTick(Sim& sim, int crossing) {
    if (sim.track.levelCrossings.Find(crossing) == nullptr) return;
    const auto holds = HoldsOfAllCrossings(sim);
    TickCrossing(sim, crossing, holds[static_cast<std::size_t>(crossing)]);
}

int CountCrossingHolds(Sim& sim, int crossing) {
    if (sim.track.levelCrossings.Find(crossing) == nullptr) return 0;
    return HoldsOfAllCrossings(sim)[static_cast<std::size_t>(crossing)];
}

void CountReleasedCrossings(Sim& sim, const RouteSlot& slot) {
    for (const char letter : slot.crossings) {
        const int crossing = CrossingOfLetter(sim, letter);
        if (crossing == 0) continue;
        LevelCrossing& k = sim.track.levelCrossings[crossing];
        // An unsigned count that went below 0 would hold the crossing closed for ever.
        if (k.Get(LC::HoldCount) > 0) k.Set(LC::HoldCount, k.Get(LC::HoldCount) - 1);
    }
}

void StartRunCrossings(Sim& sim, bool freshStart) {
    const bool on = CrossingsOn(sim);
    if (!on) {
        // Without crossings no route waits for one: the sections forget theirs.
        for (TrackSection& t : sim.track.trackSections) {
            if (t.Get(TS::Turnout1) == 0 && t.Get(TS::Turnout2) != 0) t.Set(TS::Turnout2, 0);
        }
    } else if (freshStart) {
        const auto sections = static_cast<int>(sim.track.trackSections.Count());
        for (int i = 1; i <= sections; ++i) {
            const int crossing = CrossingOfSection(sim, i);
            if (crossing == 0 ||
                !(StateColour::Occupied == sim.track.trackSections[i].Get(TS::Colour)))
                continue;
            LevelCrossing& k = sim.track.levelCrossings[crossing];
            SetFlags(k, FlagsOf(k) | kCrossingClosed);
            k.Set(LC::HoldCount, 1);
        }
    }
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        const LevelCrossing& k = sim.track.levelCrossings[i];
        DrawLevelCrossing(sim, i, on ? RestColour(k) : 0);
    }
}

void CrossingsToJson(const Sim& sim, nlohmann::json& out) {
    out = nlohmann::json::array();
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        const LevelCrossing& k = sim.track.levelCrossings[i];
        const auto flags = FlagsOf(k);
        const auto closing = k.Get(LC::ClosingTime);
        out.push_back({
            {"letter", std::string(1, LetterOf(i))},
            {"name", Utf8FromCp1250(Trim(k.Text(LC::Name)))},
            {"flags", flags},
            {"closed", (flags & kCrossingClosed) != 0},
            {"warning", (flags & kCrossingWarning) != 0},
            {"byCommand", (flags & kCrossingByCommand) != 0},
            {"requested", (flags & kCrossingRequested) != 0},
            {"passMark", (flags & kCrossingPassMark) != 0},
            {"keptClosed", (flags & kCrossingKeptClosed) != 0},
            {"holdCount", k.Get(LC::HoldCount)},
            {"closingTime", closing},
            {"warningTime", k.Get(LC::WarningTime)},
            {"colour", k.Get(LC::Colour)},
        });
    }
}

// The tick steps of the crossings.

void CrossingTicks(Sim& sim) {
    if (!CrossingsOn(sim)) return;
    for (const auto& view : RouteTableViews(sim.interlocking.routes)) {
        for (std::size_t i = 0; i < view.slots.size(); ++i) {
            if (!Unused(view.slots[i]))
                RouteCrossingsTick(sim, view.table, static_cast<int>(i + 1));
        }
    }
    const auto holds = HoldsOfAllCrossings(sim);
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i)
        TickCrossing(sim, i, holds[static_cast<std::size_t>(i)]);
}

void RecheckWaitingSignals(Sim& sim) {
    if (!CrossingsOn(sim)) return;
    const auto signals = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= signals; ++i) {
        const Signal& s = sim.track.signals[i];
        const auto ref = s.Get(Signal::Field::RouteRef);
        const bool train = ref > 1000 && ref < 2000;
        const bool shunt = ref > 2000 && ref < 3000;
        if ((!train && !shunt) || StateColour::Stop != s.Get(Signal::Field::Aspect)) continue;
        if (const auto route = RouteOfSignal(sim, 1000 + i, false)) ClearWaitingSignal(sim, *route);
    }
    const auto shunts = static_cast<int>(sim.track.shuntSignals.Count());
    for (int i = 1; i <= shunts; ++i) {
        const ShuntSignal& s = sim.track.shuntSignals[i];
        if (s.Get(ShuntSignal::Field::RouteRef) <= 3000 ||
            s.Char(ShuntSignal::Field::Status) != '0')
            continue;
        if (const auto route = RouteOfSignal(sim, 2000 + i, false)) ClearWaitingSignal(sim, *route);
    }
}

void WaitingRouteChecks(Sim& sim) {
    if (!CrossingsOn(sim) || sim.track.levelCrossings.Count() == 0) return;
    RequestNearCrossings(sim);
    RecheckWaitingSignals(sim);
}

void RecountCrossingHolds(Sim& sim) {
    if (!CrossingsOn(sim)) return;
    const auto holds = HoldsOfAllCrossings(sim);
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        LevelCrossing& k = sim.track.levelCrossings[i];
        const int now = holds[static_cast<std::size_t>(i)];
        const auto stored = k.Get(LC::HoldCount);
        const auto flags = FlagsOf(k);
        if (now > stored) {
            k.Set(LC::HoldCount, now);
        } else if (now < stored && (flags & kCrossingClosed) != 0 &&
                   (flags & kCrossingWarning) == 0) {
            k.Set(LC::HoldCount, now);
        }
    }
}

void CrossingBlink(Sim& sim) {
    if (!CrossingsOn(sim)) return;
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        const LevelCrossing& k = sim.track.levelCrossings[i];
        if ((FlagsOf(k) & kCrossingWarning) == 0) continue;
        DrawLevelCrossing(sim, i, k.Get(LC::Colour) != 0 ? 0 : RestColour(k));
    }
}

}  // namespace kelvor
