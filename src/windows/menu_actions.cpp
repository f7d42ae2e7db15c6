/*
 * Carries out the item the dispatcher picked in the menu of a diagram element. RunMenuItem takes
 * the menu's kind, code and highlighted item and passes them to the handler of that kind. For
 * signals, the sign of RouteRef holds the state between menu calls: a negative reference is a
 * route whose signal was put back to stop, and it can be released or cleared again. ResetRouteSlot
 * and MarkKeptRoute find their slot through that reference, so they must run before it is set to
 * 0. Handlers usually close the menu at the end, but a refused command may leave it open.
 */
#include "windows/menu_actions.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/element_menus.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/object_code.h"
#include "commands/train_commands.h"
#include "display/diagram.h"
#include "display/train_fields.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "interlocking/selection.h"
#include "interlocking/signal_view.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "trains/shunting.h"
#include "trains/train_record.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

// The signal handlers compare the stored aspect with these values to learn whether a signal is at
// stop, and pass them on to draw the new aspect. The last two are compared with the colours of
// track elements instead.
constexpr int kStopColour = 8;
constexpr int kTrainProceedColour = 10;
constexpr int kShuntProceedColour = 15;
constexpr int kOccupiedColour = 12;
constexpr int kClosedColour = 14;

int Thousands(std::int64_t ref) {
    // The sign is dropped, so a withdrawn route is found like a set one: -5012 gives 5 here and
    // slot 12 in SlotOf.
    return static_cast<int>(std::abs(ref) / 1000);
}
int SlotOf(std::int64_t ref) {
    return static_cast<int>(std::abs(ref) % 1000);
}

void CloseMenu(Sim& sim) {
    CloseElementMenu(sim);
}

// The element on which a train waits at the signal, taken when occupied or closed.
bool ElementTaken(const Sim& sim, int code) {
    const int colour = ColourOfElement(sim.track, code);
    return colour == kOccupiedColour || colour == kClosedColour;
}

// The line block at the signal and its line track, when the element at it is one.
struct BlockAtSignal {
    LineBlock* block = nullptr;
    LineTrack* track = nullptr;
};
BlockAtSignal LineBlockAt(Sim& sim, int elementCode) {
    // Either both pointers are set or neither is, so callers need to test only the block.
    if (KindOf(elementCode) != CodeKind::kLineBlock) return {};
    LineBlock* b = sim.track.lineBlocks.Find(IndexOf(elementCode));
    if (b == nullptr) return {};
    LineTrack* k = sim.track.lineTracks.Find(IndexOf(b->Link(1)));
    if (KindOf(b->Link(1)) != CodeKind::kLineTrack || k == nullptr) return {};
    return {b, k};
}

// A train at the signal in the block of its own direction: the block is marked warned and
// the line track's first train label is shown as standing at the signal.
bool MarkTrainAtSignal(const Signal& s, BlockAtSignal at) {
    const bool signalDir = (s.Get(Signal::Field::Flags) & kSignalDirection) != 0;
    const bool lineDir = (at.track->Get(LineTrack::Field::State) & kLineDirection) != 0;
    // With opposite directions nothing is marked. The caller in item 2 relies on the false result
    // to skip its timing check.
    if (signalDir != lineDir) return false;
    at.block->Set(LineBlock::Field::Flags, at.block->Get(LineBlock::Field::Flags) | kBlockWarned);
    at.track->Set(LineTrack::Field::State,
                  at.track->Get(LineTrack::Field::State) | kLineTrainAtSignal);
    return true;
}

std::int64_t BrakingTimeOf(const Sim& sim, int lineTrack) {
    const LineTrackExtra* x = sim.track.lineTrackExtras.Find(lineTrack);
    // A line track without an extra record counts as having no braking time, which moves the
    // approach limit in MainSignalMenu later.
    return x == nullptr ? 0 : x->Get(LineTrackExtra::Field::BrakingTime);
}

void ShowViewAgain(Sim& sim, int kind, int index) {
    const SignalView& view = sim.interlocking.signalView;
    // Draws only when the open view shows this very signal, so resetting another signal leaves the
    // dispatcher's view alone.
    if (view.kind != kind || view.index != index) return;
    if (kind == 1) {
        ShowSignalView(sim, index);
    } else {
        ShowShuntSignalView(sim, index);
    }
}

// A train route slot in use by a running train: its train has started into the route.
bool TrainInRoute(const Sim& sim, std::int64_t ref) {
    const int th = Thousands(ref);
    const int slot = SlotOf(ref);
    if (slot < 1) return false;
    // Automatic (5xxx) and waiting (11xxx) train routes use table 'V' as the plain ones do.
    if ((th == 1 || th == 5 || th == 11) && slot <= kTrainRouteSlots)
        return RouteSlotAt(sim, 'V', slot).trainState > 2;
    if (th == 2 && slot <= kSignalShuntRouteSlots)
        return RouteSlotAt(sim, 'H', slot).trainState > 2;
    return false;
}

// Item 1 puts the signal to stop and keeps the route, item 2 releases the route through a timer,
// item 3 clears a withdrawn route again, and item 4 switches automatic working on or off.
// Reference and aspect are copied before anything changes, so later tests in a case still see the
// state the menu found.
void MainSignalMenu(Sim& sim, int s, int item) {
    Signal& sig = sim.track.signals[s];
    const std::int64_t r = sig.Get(Signal::Field::RouteRef);
    const int colour = static_cast<int>(sig.Get(Signal::Field::Aspect));
    const bool atStop = colour == kStopColour;
    const int elementCode = SecondLinkInDirection(sig);
    // Takes the signal out of automatic working and removes the kept mark from the route's
    // sections. The route is looked up through RouteRef, which must still name it.
    const auto dropKept = [&] {
        sig.Set(Signal::Field::Flags, sig.Get(Signal::Field::Flags) & ~kSignalAutomatic);
        MarkKeptRoute(sim, s, 0);
    };
    switch (item) {
        case 1: {
            // Nothing is left to do at a signal already at stop, and an aspect code with 'S' as
            // its second character blocks this item.
            if (atStop || sig.Text(Signal::Field::AspectCode).substr(1, 1) == "S") break;
            const int th = Thousands(r);
            if (th == 1 || th == 5 || th == 11) ResetRouteSlot(sim, 'V', s);
            if (th == 2) ResetRouteSlot(sim, 'H', s);
            // Negating the absolute value also keeps an already negative reference negative. A
            // reference of 1012 becomes -1012, which item 3 can turn back.
            const std::int64_t negative = -std::abs(r);
            dropKept();
            sig.Set(Signal::Field::RouteRef, negative);
            DrawSignal(sim, s, kStopColour);
            // A train already standing in the block before the signal is now held there, so the
            // block and its line track are marked.
            if (const BlockAtSignal at = LineBlockAt(sim, elementCode);
                at.block != nullptr && ElementTaken(sim, elementCode))
                MarkTrainAtSignal(sig, at);
            // Only plain references, 1001 to 1999 and 2001 to 2999, have their announcement
            // withdrawn; automatic ones (5xxx) and waiting ones (11xxx) fall outside both ranges.
            if (negative <= -1001 && negative >= -1999) RevokeTrainRoute(sim, 1000 + s);
            if (negative <= -2001 && negative >= -2999) RevokeShuntRoute(sim, 1000 + s);
            break;
        }
        case 2: {
            if (r == 0) break;
            // Returning instead of breaking skips the CloseMenu call at the end. No state has been
            // changed up to here.
            if (TrainInRoute(sim, r)) return;  // the menu stays open
            bool approach = ElementTaken(sim, elementCode);
            // The order of the conditions matters, since MarkTrainAtSignal changes the block: it
            // runs only when the element is taken.
            if (const BlockAtSignal at = LineBlockAt(sim, elementCode);
                at.block != nullptr && approach && MarkTrainAtSignal(sig, at) &&
                (at.block->Get(LineBlock::Field::Flags) & kBlockAtSignal) != 0) {
                // The train counts as approaching once the clock passes its expected arrival less
                // the braking time and 120 units (12 s). Entered at 50000 with a running time of
                // 1800 and a braking time of 300, it counts from 51381 on.
                approach = at.block->Get(LineBlock::Field::EntryTime) +
                               at.block->Get(LineBlock::Field::RunningTime) -
                               BrakingTimeOf(sim, IndexOf(at.block->Link(1))) - 120 <
                           sim.run.SimClock;
            }
            // A train matters only if it may have seen a proceed aspect: the signal still shows
            // one, or the negative reference tells that it was withdrawn earlier.
            bool trainComes = approach && (!atStop || r < 0);
            // Even with the element before it not taken, a flag on the track section there can
            // make the train count, provided the signal was not at stop.
            if (!trainComes && !atStop && KindOf(elementCode) == CodeKind::kTrackSection) {
                const TrackSection* e = sim.track.trackSections.Find(IndexOf(elementCode));
                trainComes = e != nullptr && (e->Get(TrackSection::Field::Flags) & 0x1000) != 0;
            }
            // Class 1 is used when no train is coming. With one coming, a plain train route (1xxx)
            // gets 3 and every other kind gets 2.
            const int delayClass = !trainComes ? 1 : Thousands(r) == 1 ? 3 : 2;
            // The table must match the reference, because the slot number alone does not tell
            // train and shunt routes apart: 1012 and 5012 belong to 'V', 2012 to 'H'.
            ResetRouteSlot(sim, std::abs(r) <= 2000 || std::abs(r) >= 5000 ? 'V' : 'H', s);
            dropKept();
            sig.Set(Signal::Field::RouteRef, -std::abs(r));
            DrawSignal(sim, s, kStopColour);
            // Timers are keyed by signal code, 1000 + s here and 2000 + p for shunt signals. Item
            // 3 must use the same key to cancel.
            StartReleaseTimer(sim, 1000 + s, delayClass);
            DrawReleaseTimers(sim, SignalStation(sim.track, 1000 + s));
            // A signal found at stop is skipped, since item 1 already withdraws the announcement
            // when it puts the signal to stop.
            if (!atStop && std::abs(r) >= 1001 && std::abs(r) <= 1999)
                RevokeTrainRoute(sim, 1000 + s);
            if (!atStop && std::abs(r) >= 2001 && std::abs(r) <= 2999)
                RevokeShuntRoute(sim, 1000 + s);
            break;
        }
        case 3:
            // Reverses items 1 and 2 while the reference is still negative: the sign flips back,
            // the proceed aspect returns, a running release is cancelled and the route is
            // announced again. A reference of 0, a positive one or a withdrawn 5xxx or 11xxx one
            // is left alone.
            if (r <= -1001 && r >= -1999) {
                sig.Set(Signal::Field::RouteRef, -r);
                DrawSignal(sim, s, kTrainProceedColour);
                CancelReleaseTimer(sim, 1000 + s);
                AnnounceTrainRoute(sim, 1000 + s);
            } else if (r <= -2001 && r >= -2999) {
                sig.Set(Signal::Field::RouteRef, -r);
                DrawSignal(sim, s, kShuntProceedColour);
                CancelReleaseTimer(sim, 1000 + s);
                AnnounceShuntRoute(sim, 1000 + s);
            }
            break;
        case 4:
            if ((sig.Get(Signal::Field::Flags) & kSignalAutomatic) != 0) {
                // Must come before RouteRef is set to 0 below, or the marked sections could no
                // longer be found.
                MarkKeptRoute(sim, s, 0);
                const int th = Thousands(r);
                if ((th == 1 || th == 5) && atStop && SlotOf(r) >= 1 &&
                    SlotOf(r) <= kTrainRouteSlots) {
                    // A copy of the slot's text, so that the view passed to LockTrainRoute stays
                    // valid even if the slot changes during the call. The first four characters
                    // are skipped, as in MarkKeptRoute.
                    const std::string text = RouteSlotAt(sim, 'V', SlotOf(r)).text;
                    if (text.size() > 4)
                        LockTrainRoute(sim, s, std::string_view(text).substr(4), kStopColour,
                                       SlotOf(r), true);
                    // The slot is reset while RouteRef still names it; after the next line
                    // ResetRouteSlot would find slot 0 and leave the table untouched.
                    if (th == 5) ResetRouteSlot(sim, 'V', s);
                    sig.Set(Signal::Field::RouteRef, 0);
                }
                sig.Set(Signal::Field::Flags, sig.Get(Signal::Field::Flags) & ~kSignalAutomatic);
                DrawSignal(sim, s, colour);
            } else if (colour == kTrainProceedColour) {
                // Automatic working can be switched on only while the signal shows the train
                // proceed aspect, so a route is set when its sections are marked as kept.
                sig.Set(Signal::Field::Flags, sig.Get(Signal::Field::Flags) | kSignalAutomatic);
                MarkKeptRoute(sim, s, 1);
                DrawSignal(sim, s, kTrainProceedColour);
            }
            break;
        default:
            break;
    }
    CloseMenu(sim);
}

// Works like the first three items of MainSignalMenu, with table 'P', references 3001 to 3999 and
// signal codes from 2000. There is no automatic working here, and the release has just two delay
// classes.
void ShuntSignalMenu(Sim& sim, int p, int item) {
    ShuntSignal& sig = sim.track.shuntSignals[p];
    const std::int64_t r = sig.Get(ShuntSignal::Field::RouteRef);
    const int colour = static_cast<int>(sig.Get(ShuntSignal::Field::Aspect));
    switch (item) {
        case 1:
            // Items 1 and 3 mirror each other: this one needs the proceed aspect and leaves a
            // negative reference, which item 3 needs to clear the signal again.
            if (colour != kShuntProceedColour) break;
            ResetRouteSlot(sim, 'P', p);
            sig.Set(ShuntSignal::Field::RouteRef, -std::abs(r));
            DrawShuntSignal(sim, p, kStopColour);
            if (-std::abs(r) <= -3001 && -std::abs(r) >= -3999)
                RevokeShuntSignalRoute(sim, 2000 + p);
            break;
        case 2: {
            if (r == 0) break;
            // A train counts as approaching only if the element before the signal is taken and the
            // signal showed proceed. The colour was read before the signal is drawn at stop below.
            const bool approach =
                ElementTaken(sim, SecondLinkInDirection(sig)) && colour == kShuntProceedColour;
            ResetRouteSlot(sim, 'P', p);
            sig.Set(ShuntSignal::Field::RouteRef, -std::abs(r));
            DrawShuntSignal(sim, p, kStopColour);
            StartReleaseTimer(sim, 2000 + p, approach ? 2 : 1);
            DrawReleaseTimers(sim, SignalStation(sim.track, 2000 + p));
            // If item 1 had already put the signal to stop, its announcement is gone and is not
            // withdrawn again.
            if (colour != kStopColour && std::abs(r) >= 3001 && std::abs(r) <= 3999)
                RevokeShuntSignalRoute(sim, 2000 + p);
            break;
        }
        case 3:
            if (r < -3000) {
                sig.Set(ShuntSignal::Field::RouteRef, -r);
                DrawShuntSignal(sim, p, kShuntProceedColour);
                CancelReleaseTimer(sim, 2000 + p);
                AnnounceShuntSignalRoute(sim, 2000 + p);
            }
            break;
        default:
            break;
    }
    CloseMenu(sim);
}

}  // namespace

// Clears what the signal shows of its route and the slot's record of the train's progress, but
// leaves RouteRef and the slot's route text as they are. The caller changes the reference
// afterwards. An unknown signal changes nothing.
void ResetRouteSlot(Sim& sim, char table, int signal) {
    std::int64_t ref = 0;
    if (table == 'P') {
        ShuntSignal* p = sim.track.shuntSignals.Find(signal);
        if (p == nullptr) return;
        p->SetChar(ShuntSignal::Field::Status, '0');
        p->Set(ShuntSignal::Field::RouteEnd, 0);
        ref = p->Get(ShuntSignal::Field::RouteRef);
        ShowViewAgain(sim, 2, signal);
    } else {
        Signal* s = sim.track.signals.Find(signal);
        if (s == nullptr) return;
        s->SetText(Signal::Field::AspectCode, "00");
        s->Set(Signal::Field::NextSignal, 0);
        ref = s->Get(Signal::Field::RouteRef);
        // The view is redrawn after the fields above are cleared, so that it shows their new
        // values.
        ShowViewAgain(sim, 1, signal);
    }
    const int slot = SlotOf(ref);
    // A signal without a route has reference 0 and thus slot 0; its own fields are reset, but no
    // table entry is touched.
    if (slot < 1 || slot > RouteTableSize(table)) return;
    RouteSlot& r = RouteSlotAt(sim, table, slot);
    r.trainState = 0;
    r.messageFlag = 0;
    r.runDistance = 0;
    r.startTime = 0;
    r.eventTime = 0;
    r.speed = 0;
}

void MarkKeptRoute(Sim& sim, int signal, int mark) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    const std::int64_t ref = s->Get(Signal::Field::RouteRef);
    const int th = Thousands(ref);
    const int slot = SlotOf(ref);
    // Shunt routes (2xxx) lie in another table and carry no kept marks, so they are left out along
    // with an empty reference.
    if (th == 0 || th == 2 || slot < 1 || slot > kTrainRouteSlots) return;
    const std::string& text = RouteSlotAt(sim, 'V', slot).text;
    if (text.size() < 8) return;
    // The text is read in groups of four characters, with the first group skipped. In
    // "xxxx40125003" group 1 is "4012", a track section, while "5003" is passed over because it
    // does not begin with '4'. A shorter rest at the end is ignored.
    for (std::size_t k = 1; k < text.size() / 4; ++k) {
        if (text[4 * k] != '4') continue;
        const int code = std::atoi(text.substr(4 * k, 4).c_str());
        TrackSection* e = sim.track.trackSections.Find(IndexOf(code));
        if (e == nullptr) continue;
        const auto flags = e->Get(TrackSection::Field::Flags);
        // Only this one bit changes; the section's other flags are kept.
        e->Set(TrackSection::Field::Flags, mark == 1 ? (flags | 0x8000) : (flags & ~0x8000));
    }
}

void RunMenuItem(Sim& sim) {
    const ElementMenu& menu = sim.display.menu;
    // Item and code are copied before the handlers run, because these may close the menu they came
    // from.
    const int item = menu.highlighted;
    const int code = menu.code;
    // The kind decides, not the code's thousands, as each kind has its own offset: 5007 is station
    // track 7 and 4065 is station 'A'. Signal codes go on whole, since SignalMenu needs them to
    // tell main from shunt signals.
    switch (static_cast<MenuKind>(menu.kind)) {
        case MenuKind::Signals:
            SignalMenu(sim, code, item);
            break;
        case MenuKind::Turnouts:
            TurnoutMenu(sim, code - 3000, item);
            break;
        case MenuKind::Stations:
            StationMenu(sim, static_cast<char>(code - 4000), item);
            break;
        case MenuKind::LineTracks:
            LineTrackMenu(sim, code - 6000, item);
            break;
        case MenuKind::StationTracks:
            StationTrackMenu(sim, code - 5000, item);
            break;
        case MenuKind::TrainSpeed:
            TrainSpeedMenu(sim, code - 7000, item);
            break;
        case MenuKind::Crossings:
            CrossingMenu(sim, code - 8000, item);
            break;
        case MenuKind::StandingTrain:
            StandingTrainMenu(sim, code - 9000, item);
            break;
        case MenuKind::LocalPosts:
            LocalPostMenu(sim, code - 10000, item);
            break;
        case MenuKind::Closed:
            break;
    }
}

void SignalMenu(Sim& sim, int signalCode, int item) {
    const int index = IndexOf(signalCode);
    // The handlers index the signal tables directly, so the index is checked here first. An
    // unknown signal leaves the menu open.
    if (KindOf(signalCode) == CodeKind::kSignal && sim.track.signals.Find(index) != nullptr) {
        MainSignalMenu(sim, index, item);
    } else if (KindOf(signalCode) == CodeKind::kShuntSignal &&
               sim.track.shuntSignals.Find(index) != nullptr) {
        ShuntSignalMenu(sim, index, item);
    }
}

// The turnout menu stays open, so that the dispatcher sees the new position.
void TurnoutMenu(Sim& sim, int turnout, int item) {
    if (sim.track.turnouts.Find(turnout) == nullptr) return;
    if (item == 1) ThrowTurnout(sim, turnout, '+');
    if (item == 2) ThrowTurnout(sim, turnout, '-');
    // Drawn after the throw command and also for any other item, which then only redraws the menu.
    DrawMenuItems(sim, MenuItemTable(MenuKind::Turnouts), sim.display.menu.highlighted);
}

// UZ and ZUZ go onto the stack of the crossing's station as a crossing command; the
// selection line shows the command for a moment. The command names a crossing by one
// letter, so a crossing past the 26th cannot be commanded and is refused.
void CrossingMenu(Sim& sim, int crossing, int item) {
    const LevelCrossing* c = sim.track.levelCrossings.Find(crossing);
    // A refused crossing or item returns without pushing a command and without closing the menu.
    if (c == nullptr || crossing < 1 || crossing > 26 || (item != 2 && item != 3)) return;
    const char letter = static_cast<char>('A' + crossing - 1);
    const std::string display = std::string(item == 2 ? "UZ PZZ " : "ZUZ PZZ ") + letter;
    std::array<std::string, kStackSlots> slots;
    // Crossing 3 has the letter 'C': item 2 pushes "UC" and shows "UZ PZZ C", item 3 pushes "ZC"
    // and shows "ZUZ PZZ C".
    slots[0] = std::string(1, item == 2 ? 'U' : 'Z') + letter;
    const std::string name = c->Text(LevelCrossing::Field::Name);
    // A crossing without a name is pushed with a null character as its station.
    const char station = name.empty() ? '\0' : name[0];
    RouteSelection& sel = sim.interlocking.selection;
    sel.firstClickX = static_cast<int>(c->Get(LevelCrossing::Field::X));
    PushRouteCommand(sim, station, slots, display, true, kCommandCrossing);
    sel.text = display;
    // The route kind is changed just for drawing the line and then set to the crossing command.
    // The text is cleared only after it was shown, so it does not stay in the selection.
    sel.routeKind = kSignalShuntRoute;
    ShowSelectionLine(sim, true);
    sel.routeKind = kCommandCrossing;
    sel.text.clear();
    // 60 clock units are 6 seconds, at 36000 units an hour.
    sel.lineClearTime = sim.run.SimClock + 60;
    CloseElementMenu(sim);
}

// The menu names its train by the slot, and a train may leave the area while the menu is
// open and another take the slot: the speed is set only while the slot still holds the
// train the menu was opened for (its label is the menu's title).
void TrainSpeedMenu(Sim& sim, int train, int item) {
    TrainRecord* r = FindTrain(sim, train);
    const bool sameTrain = r != nullptr && !TrainText(sim, train).empty() &&
                           TrainLabel(sim, train) == sim.display.menu.title;
    if (sameTrain && item >= 1 && item <= 5)
        r->Set(TrainRecord::Field::SpeedPercent, (6 - item) * 20);
    CloseElementMenu(sim);
}

// The commands show their own refusals in the message line.
void StandingTrainMenu(Sim& sim, int track, int item) {
    // Without a valid station track nothing runs and the menu stays open. Otherwise it closes
    // after the command, whatever the command's outcome.
    if (track == 0 || sim.track.stationTracks.Find(track) == nullptr) return;
    switch (item) {
        case 1:
            EmergencyShortening(sim, track, false);
            break;
        case 2:
            ChangeTrain(sim, track, true);
            break;
        case 3:
            CancelDirectionCheck(sim, track);
            break;
        case 4:
            DetachBanker(sim, track, true);
            break;
        case 5:
            ReverseCommand(sim, track);
            break;
        default:
            break;
    }
    CloseElementMenu(sim);
}

}  // namespace kelvor
