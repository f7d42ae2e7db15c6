/*
 * Runs turnout movements from the request to the end position and keeps the lock counts that stop
 * a turnout from being thrown under a route. A throw stores the target and an end time in the
 * turnout's record and takes a place in the station's count of moving turnouts; TurnoutTick later
 * finishes the movement and gives the place back. At most one turnout at a time is designated to
 * fail, which prolongs its movement and brings a message. Route code asks through TurnoutReady and
 * locks or unlocks switches section by section.
 */
#include "interlocking/turnouts.h"

#include <algorithm>
#include <cstdlib>

#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/element_menus.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using TF = Turnout::Field;
using TS = TrackSection::Field;

// An end time that means "just stopped": the next tick turns it into "never".
constexpr std::int32_t kJustStopped = 0x7FFFFFFE;
// The failure is reported this long before the movement ends.
constexpr std::int32_t kFailureNotice = 340;
// One movement in this many fails while point failures are on.
constexpr int kFailureOdds = 250;

// Anything but a capital letter shares slot 0 with station 'A'.
std::size_t StationSlot(char letter) {
    return static_cast<std::size_t>(letter >= 'A' && letter <= 'Z' ? letter - 'A' : 0);
}

// The number multiplies the movement time: 29 clock units for one switch, 58 for two.
int SwitchCount(const Turnout& t) {
    return t.Get(TF::Switch2) != 0 ? 2 : 1;
}

// A setting of 0 stands for the full 5; other values are forced into 1..5, so 9 gives 5 and -2
// gives 1.
int MovingLimit(const Sim& sim) {
    const int limit = sim.settings[Setting::MaxMovingPoints];
    return std::clamp(limit == 0 ? 5 : limit, 1, 5);
}

// The failure mark beside the station label.
void DrawFailureMark(Sim& sim, char station, int colour) {
    const Station* st = sim.track.FindStation(station);
    if (st == nullptr) return;
    const int x = static_cast<int>(st->Get(Station::Field::X)) - 10;
    const int y = static_cast<int>(st->Get(Station::Field::Y)) - 7;
    // Colour 0 wipes the mark by filling its box.
    if (colour == 0) {
        BoxFilled(sim.surface, x, y, x + 5, y + 10, 0);
    } else {
        TextAt(sim, x, y, colour, false, kFaceSpec8, "|");
    }
}

void ReportFailure(Sim& sim, int index, Turnout& t) {
    // This flag keeps TurnoutTick from reporting the same failure again on the next tick, and
    // later tells it that the movement ends as a failed one.
    t.Set(TF::State, t.Get(TF::State) | kTurnoutFailureShown);
    PlaySound(sim, 5);
    const char station = TurnoutStation(sim, index);
    const Station* st = sim.track.FindStation(station);
    const std::string name = st != nullptr ? Trim(st->Text(Station::Field::LongName)) : "";
    ShowMessage(
        sim, "ST." + name + std::string(", PORUCHA PŘESTAVOVÁNÍ VÝH."_w) + Trim(t.Text(TF::Name)));
    DrawFailureMark(sim, station, 12);
    // From here on MaybeDesignateFailure refuses new failures until ForgetPointFailure resets the
    // time.
    sim.interlocking.lastPointFailure = sim.run.SimClock;
}

}  // namespace

// Finds the station whose moving count the turnout belongs to. The first letter of the name
// decides, unless the station has a partner and the section of the first switch lies beyond the x
// limit: with a limit of 300, a section at 350 belongs to the partner, one at exactly 300 does
// not. When the turnout, its station or that section cannot be found, the answer is 'A'.
char TurnoutStation(const Sim& sim, int turnout) {
    const Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr) return 'A';
    const std::string name = t->Text(TF::Name);
    const char letter = name.empty() ? 0 : name[0];
    const Station* st = sim.track.FindStation(letter);
    const Switch* sw = sim.track.switches.Find(std::abs(t->Get(TF::Switch1)));
    const TrackSection* section =
        sw != nullptr ? sim.track.trackSections.Find(sw->Get(Switch::Field::Section)) : nullptr;
    if (st == nullptr || section == nullptr) return 'A';
    const char partner = st->Char(Station::Field::Partner);
    if (partner != ' ' && sim.track.FindStation(partner) != nullptr &&
        section->Get(TS::X) > st->Get(Station::Field::XLimit)) {
        return partner;
    }
    return letter;
}

int MovingTurnouts(const Sim& sim, char station) {
    return sim.interlocking.movingTurnouts[StationSlot(station)];
}

// One locked switch is enough to hold the whole turnout, as both switches move together.
bool TurnoutLocked(const Sim& sim, int turnout) {
    const Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr) return false;
    for (const TF f : {TF::Switch1, TF::Switch2}) {
        const Switch* sw = sim.track.switches.Find(std::abs(t->Get(f)));
        if (sw != nullptr && sw->Get(Switch::Field::LockCounter) != 0) return true;
    }
    return false;
}

void MaybeDesignateFailure(Sim& sim, int turnout) {
    if (sim.settings[Setting::PointFailures] == 0) return;
    // A new failure needs both no turnout failing now and no remembered failure time; the first is
    // cleared when the failed movement ends, the second only later.
    if (sim.interlocking.failingTurnout != 0 || sim.interlocking.lastPointFailure != kNever) return;
    if (sim.random.Draw(kFailureOdds) != 0) return;
    DesignateFailure(sim, turnout);
}

// Extends an end time that must already be set, so it only acts on a moving turnout. A single
// switch thrown at clock 1000 would end at 1029; failing, it ends at 1929 and is reported from
// 1590 on.
void DesignateFailure(Sim& sim, int turnout) {
    Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr || (t->Get(TF::State) & kTurnoutPositionMask) != kTurnoutMoving) return;
    sim.interlocking.failingTurnout = turnout;
    t->Set(TF::EndTime, t->Get(TF::EndTime) + kFailureDelay);
}

void ThrowTurnout(Sim& sim, int turnout, char position) {
    Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr) return;
    // Any character other than '+' means the minus position.
    const int p = position == '+' ? kTurnoutPlus : kTurnoutMinus;
    const int state = static_cast<int>(t->Get(TF::State));
    if ((state & kTurnoutPositionMask) == p) return;
    if (TurnoutLocked(sim, turnout)) return;
    const char station = TurnoutStation(sim, turnout);
    auto& moving = sim.interlocking.movingTurnouts[StationSlot(station)];
    const bool wasMoving = (state & kTurnoutPositionMask) == kTurnoutMoving;
    // Reversing a turnout in mid-movement skips the limit, because it is already counted.
    if (!wasMoving && moving >= MovingLimit(sim)) return;
    const int target = p == kTurnoutPlus ? kTurnoutTargetPlus : kTurnoutTargetMinus;
    // Replaces only the movement bits; the other state bits survive the throw.
    t->Set(TF::State, (state & ~kTurnoutMovementBits) | target | kTurnoutMoving);
    if (!wasMoving) DrawTurnoutMarks(sim, turnout);
    t->Set(TF::EndTime, sim.run.SimClock + kSingleSwitchTime * SwitchCount(*t));
    // A turnout that was moving already holds its place among the moving ones.
    if (!wasMoving) {
        ++moving;
        // Must come after the state and the end time are set, since DesignateFailure checks the
        // one and extends the other.
        MaybeDesignateFailure(sim, turnout);
    }
}

// The sign of a section's turnout reference is the position it needs: positive for plus, negative
// for minus.
int TurnoutReady(Sim& sim, int section, bool throwFlag) {
    const TrackSection* s = sim.track.trackSections.Find(section);
    if (s == nullptr) return kTurnoutInPlace;
    int result = kTurnoutInPlace;
    const auto first = s->Get(TS::Turnout1);
    // Without a first turnout the second reference names a level crossing.
    if (first == 0) return result;
    for (const auto ref : {first, s->Get(TS::Turnout2)}) {
        if (ref == 0) continue;
        const int index = static_cast<int>(std::abs(ref));
        const Turnout* t = sim.track.turnouts.Find(index);
        if (t == nullptr) continue;
        const int m = static_cast<int>(t->Get(TF::State)) & kTurnoutReadyMask;
        if (m == kTurnoutMoving) {
            // The loop goes on after a moving turnout, so the second one can be thrown in the same
            // call; the result still stays at not ready.
            result = kTurnoutNotReady;
            continue;
        }
        const bool wrong = (m == kTurnoutPlus && ref < 0) || (m == kTurnoutMinus && ref > 0);
        if (!wrong) continue;
        // Returns at once, though a first turnout may already have been thrown by this call.
        if (TurnoutLocked(sim, index)) return kTurnoutNotReady;
        if (throwFlag) {
            ThrowTurnout(sim, index, ref < 0 ? '-' : '+');
            // Says that a throw was requested, not that it began: ThrowTurnout may still refuse
            // because of the station's limit.
            if (result == kTurnoutInPlace) result = kTurnoutAskedToMove;
        }
    }
    return result;
}

namespace {

// Calls `visit` with the number and record of every switch of a section's turnouts.
template <typename Visit>
void ForEachSectionSwitch(Sim& sim, const TrackSection& section, Visit&& visit) {
    const auto first = section.Get(TS::Turnout1);
    if (first == 0) return;
    for (const auto ref : {first, section.Get(TS::Turnout2)}) {
        const Turnout* t = sim.track.turnouts.Find(std::abs(ref));
        if (ref == 0 || t == nullptr) continue;
        for (const TF f : {TF::Switch1, TF::Switch2}) {
            const int number = static_cast<int>(std::abs(t->Get(f)));
            Switch* sw = sim.track.switches.Find(number);
            if (number == 0 || sw == nullptr) continue;
            visit(number, *sw);
        }
    }
}

}  // namespace

// The caller passes the same `locked` list for all sections of one route. A switch met for the
// first time goes from 0 to 1; met again, it goes to 2 and gets the double-lock bit.
void LockSectionSwitches(Sim& sim, int section, std::vector<int>& locked) {
    const TrackSection* s = sim.track.trackSections.Find(section);
    if (s == nullptr || s->Get(TS::Colour) != StateColour::Free) return;
    ForEachSectionSwitch(sim, *s, [&](int number, Switch& sw) {
        auto count = sw.Get(Switch::Field::LockCounter);
        count =
            (count & kSwitchLockedTwice) | (((count & kSwitchCountMask) + 1) & kSwitchCountMask);
        // A switch that the route passes twice carries the double-lock bit.
        if (std::find(locked.begin(), locked.end(), number) != locked.end())
            count |= kSwitchLockedTwice;
        sw.Set(Switch::Field::LockCounter, count);
        locked.push_back(number);
    });
}

void UnlockSectionSwitches(Sim& sim, int section) {
    const TrackSection* s = sim.track.trackSections.Find(section);
    if (s == nullptr) return;
    ForEachSectionSwitch(sim, *s, [](int, Switch& sw) {
        auto count = sw.Get(Switch::Field::LockCounter);
        if (count > 0) --count;
        // The double-lock bit goes with the last count: 2 with the bit becomes 1 with the bit, and
        // the next unlock leaves the bit alone, which is cleared to 0. Otherwise TurnoutLocked
        // would see a nonzero counter for good.
        if (count == kSwitchLockedTwice) count = 0;
        sw.Set(Switch::Field::LockCounter, count);
    });
}

void TurnoutTick(Sim& sim) {
    const std::int32_t now = sim.run.SimClock;
    // The turnout table keeps its size for the whole run.
    int index = 0;
    for (Turnout& t : sim.track.turnouts) {
        ++index;
        auto end = static_cast<std::int32_t>(t.Get(TF::EndTime));
        if (end == kJustStopped) {
            end = kNever;
            t.Set(TF::EndTime, kNever);
        }
        auto state = static_cast<int>(t.Get(TF::State));
        if (sim.interlocking.failingTurnout == index && (state & kTurnoutFailureShown) == 0 &&
            end != kNever && now > end - kFailureNotice) {
            ReportFailure(sim, index, t);
            // ReportFailure has changed the stored state, so the local copy is read again.
            state = static_cast<int>(t.Get(TF::State));
        }
        if (end == kNever || now < end || (state & kTurnoutTargetMask) == 0) {
            // A moving turnout's marks blink with the common blink pulse.
            if ((state & kTurnoutPositionMask) == kTurnoutMoving && sim.run.BlinkDue)
                DrawTurnoutMarks(sim, index);
            continue;
        }
        const bool failed = (state & kTurnoutFailureShown) != 0;
        // The target bits lie two places above the position bits, so the shift turns the target
        // into the position reached. `failed` has to be read before, as the shift moves its bit as
        // well.
        state = ((state & ~kTurnoutEndMark) >> 2);
        if (failed) {
            // Drops what the shift made of the failure bit.
            state &= kTurnoutMovementBits;
            DrawFailureMark(sim, TurnoutStation(sim, index), 0);
            sim.interlocking.failingTurnout = 0;
        }
        t.Set(TF::State, state);
        t.Set(TF::EndTime, kJustStopped);
        DrawTurnoutMarks(sim, index);
        auto& moving = sim.interlocking.movingTurnouts[StationSlot(TurnoutStation(sim, index))];
        // Uses the same station lookup as ThrowTurnout, so the place is given back in the slot
        // where it was taken; the count is held at 0 or above.
        moving = std::max(0, moving - 1);
        RefreshTurnoutMenu(sim, index);
    }
}

void ForgetPointFailure(Sim& sim) {
    auto& last = sim.interlocking.lastPointFailure;
    // Testing kNever first keeps the sum from being formed with that marker. A failure reported at
    // 5000 is forgotten at 7800.
    if (last != kNever && sim.run.SimClock >= last + 2800) last = kNever;
}

}  // namespace kelvor
