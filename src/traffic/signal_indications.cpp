/*
 * Works out the two-character aspect codes of signals from the routes they clear and from the
 * signals that follow them. A clearing signal first gets a base code from its route's length, its
 * speed code and its own lamp flags. AspectStep then combines that code with a class read from the
 * next signal's code, so a change works its way back along the NextSignal links. Signals listed as
 * LineSignal entries follow a path of their own: LineSignalStep clears them on time and block
 * state, stops them when the block fills, and then adapts the signals leading to them. Both paths
 * share each signal's AspectCode, and NextSignal must be stored before a signal can be adapted.
 */
#include "traffic/signal_indications.h"

#include <algorithm>
#include <cstdlib>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/run_state.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/steps.h"
#include "traffic/time_arithmetic.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using LB = LineBlock::Field;
using LT = LineTrack::Field;
using LS = LineSignal::Field;

// True only when all the given bits are set, so a combined mask such as the 40 and 60 lamps
// together demands both.
bool Has(std::uint16_t flags, std::uint16_t bits) {
    return (flags & bits) == bits;
}

// A section with no speed bits, or with a combination not listed, counts as 40, the lowest value
// returned here, so it holds the whole route to that speed.
int SectionKmh(std::uint16_t flags) {
    switch (flags & kSectionSpeedMask) {
        case kSectionSpeed60:
            return 60;
        case kSectionSpeed80:
            return 80;
        case kSectionSpeed100:
            return 100;
        case kSectionSpeed120:
            return 120;
        case kSectionSpeed140:
            return 140;
        case kSectionSpeed160:
            return 160;
        default:
            return 40;
    }
}

std::uint16_t FlagsOf(const Signal& s) {
    return static_cast<std::uint16_t>(s.Get(SG::Flags));
}

// AspectStep leaves signals with this mark alone, while LineEntryAdapt handles just those whose
// next signal carries it.
bool NameHoldsHash(const Signal& s) {
    return s.Text(SG::Name).find('#') != std::string::npos;
}

// The train route slot a signal refers to (its reference's slot, the sign ignored).
RouteSlot* TrainSlotOf(Sim& sim, const Signal& s) {
    // The sign must go before the remainder is taken, because % keeps it in C++: -1012 gives slot
    // 12. Zero, a slot beyond the table and a free slot all give null, so callers have to test the
    // result.
    const auto slot = std::abs(s.Get(SG::RouteRef)) % 1000;
    if (slot < 1 || slot > kTrainRouteSlots) return nullptr;
    RouteSlot& r = RouteSlotAt(sim, 'V', static_cast<int>(slot));
    return SlotFree(r) ? nullptr : &r;
}

}  // namespace

// The codes are the speeds in metres per second, rounded to the nearest whole number: 60 / 3.6 =
// 16.7 gives 17. Any speed not listed falls to 44, the value for 160.
int RouteSpeedCode(int kmh) {
    switch (kmh) {
        case 40:
            return 11;
        case 60:
            return 17;
        case 80:
            return 22;
        case 100:
            return 28;
        case 120:
            return 33;
        case 140:
            return 39;
        default:
            return 44;
    }
}

// Adds up the length of the signal's train route and finds the lowest section speed on it. When
// the signal or its route reference does not qualify, the struct's default values come back
// unchanged.
RouteMeasurement RouteMeasure(const Sim& sim, int signal) {
    RouteMeasurement m;
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return m;
    const auto ref = s->Get(SG::RouteRef);
    // References 1000 to 1999 and 11000 to 11999 pass, so 1012 and 11012 both lead to slot 12.
    // Negative references are refused here, although TrainSlotOf accepts them.
    if (ref <= 0 || (ref / 1000 != 1 && ref / 1000 != 11)) return m;
    const auto slot = static_cast<int>(ref % 1000);
    if (slot < 1 || slot > kTrainRouteSlots) return m;
    const std::string& text = RouteSlotAt(sim, 'V', slot).text;
    const std::vector<int> codes = RouteElementCodes(text);
    // Counting starts at the second code; the first element of the route adds neither length nor
    // speed.
    for (std::size_t k = 1; k < codes.size(); ++k) {
        const int code = codes[k];
        // Block lengths are held in hundreds of metres and section lengths in tens: a block of 12
        // adds 1200 and a section of 35 adds 350. Blocks add length only and never lower the
        // speed.
        if (KindOf(code) == CodeKind::kLineBlock) {
            if (const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(code)))
                m.length += static_cast<int>(b->Get(LB::Length)) * 100;
        } else if (KindOf(code) == CodeKind::kTrackSection) {
            if (const TrackSection* t = sim.track.trackSections.Find(IndexOf(code))) {
                m.length += static_cast<int>(t->Get(TrackSection::Field::Length)) * 10;
                const auto flags = static_cast<std::uint16_t>(t->Get(TrackSection::Field::Flags));
                m.lowestSpeed = std::min(m.lowestSpeed, SectionKmh(flags));
            }
        }
    }
    m.speedCode = RouteSpeedCode(m.lowestSpeed);
    return m;
}

// The second character is still '0' in every result; AdaptedAspectFor fills it later from the next
// signal. On a short route the choice rests on the 40 and white lamps, and on a longer one on the
// lamp for the speed itself.
std::string BaseAspectFor(std::uint16_t flags, int length, int speedCode) {
    if (speedCode == 0) return "00";
    if (length < kShortRouteMetres) {
        if (speedCode == 8) return "30";
        if (!Has(flags, kSignalSpeed40)) return "50";
        return Has(flags, kSignalWhiteLamp) ? "30" : "40";
    }
    // A speed the signal has no lamps for falls back to "T0". Code 17 needs the 40 and 60 lamps
    // together, so a signal with only the 40 lamp shows "T0" for it; the higher speeds are tested
    // here on their own lamp alone.
    switch (speedCode) {
        case 11:
            return Has(flags, kSignalSpeed40) ? "40" : "T0";
        case 17:
            return Has(flags, kSignalSpeed40 | kSignalSpeed60) ? "60" : "T0";
        case 22:
            return Has(flags, kSignalSpeed80) ? "80" : "T0";
        case 28:
            return Has(flags, kSignalSpeed100) ? "A0" : "T0";
        case 33:
            return Has(flags, kSignalSpeed120) ? "C0" : "T0";
        default:
            return "T0";
    }
}

std::string BaseAspect(const Sim& sim, int signal, int speedCode) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return "00";
    // The route is measured through the signal's RouteRef, so the reference and the slot's text
    // must be in place before this is called; otherwise the default length decides.
    return BaseAspectFor(FlagsOf(*s), RouteMeasure(sim, signal).length, speedCode);
}

// Reduces a signal's code to the one character that the signal before it needs. Missing characters
// count as '0', so an empty code reads as stop. "30" gives '3' but "3T" gives '4', and "5T" passes
// on its 'T'. 'X' means that the code gives no speed of its own and the caller has to look
// further.
char NextAspectClass(std::string_view code) {
    const char c1 = code.size() > 0 ? code[0] : '0';
    const char c2 = code.size() > 1 ? code[1] : '0';
    switch (c1) {
        case '3':
            return c2 == '0' ? '3' : '4';
        case '4':
        case '6':
        case '8':
        case 'A':
        case 'C':
        case 'T':
            return c1;
        case '5':
            return c2 != '0' ? c2 : 'X';
        case 'R':
            return 'X';
        case 'X':
            return 'T';
        default:
            return '0';
    }
}

// Keeps the signal's own first character and takes the second from the next signal's class. Only a
// route shorter than kShortRouteMetres can change the first character; on a longer one it stays as
// the base aspect set it.
std::string AdaptedAspectFor(const AspectFollowing& s, std::string_view nextCode) {
    const std::uint16_t f = s.flags;
    const int g = s.lowestSpeed;
    char c1 = s.code.empty() ? '0' : s.code[0];
    char c2 = NextAspectClass(nextCode);
    const bool b01 = Has(f, kSignalSpeed40);
    const bool b02 = Has(f, kSignalSpeed60);
    const bool b04 = Has(f, kSignalWhiteLamp);
    const bool b08 = Has(f, kSignalSpeed80);
    const bool b10 = Has(f, kSignalSpeed100);
    const bool b20 = Has(f, kSignalSpeed120);
    if (s.length < kShortRouteMetres) {
        switch (c2) {
            case '0':
                if (b01 && b04) {
                    c1 = '3';
                } else if (b04) {
                    c1 = 'R';
                }
                // This can override the '3' chosen just above. With the 40 and white lamps, a
                // lowest speed of 60, no 60 lamp and a next signal without a white lamp, the
                // result is "R0" and not "30".
                if (s.hasNext && !Has(s.nextFlags, kSignalWhiteLamp) && b04 &&
                    ((g == 60 && !b02) || (g == 80 && !b08) || (g >= 100 && !b10))) {
                    c1 = 'R';
                }
                break;
            case '3':
                if (b01) c1 = '4';
                break;
            case 'X':
                // The next signal gives no speed, so the one after it is asked. Without one, or if
                // it gives 'X' as well, the second character stays 'X'.
                if (s.hasAfterNext) c2 = NextAspectClass(s.afterNextCode);
                if (g == 40) {
                    c1 = b01 ? '4' : 'T';
                } else if (g == 60) {
                    c1 = b01 && b02 ? '6' : 'T';
                } else if (g == 80) {
                    c1 = b01 && b08 ? '8' : 'T';
                } else {
                    // Speeds of 100 and above all end here and are judged by the 100 lamp together
                    // with the 40 and 80 lamps.
                    c1 = b01 && b08 && b10 ? 'A' : 'T';
                }
                break;
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case 'A':
            case 'T': {
                // The lamp that matches the lowest speed of the route; everything above 100 is
                // tested against the 120 lamp.
                const bool speedBit = g == 40    ? b01
                                      : g == 60  ? b02
                                      : g == 80  ? b08
                                      : g == 100 ? b10
                                                 : b20;
                if (b04 && !speedBit) c1 = 'R';
                if (c1 != 'R') {
                    // The first character starts at '4' and is raised only if the next class ranks
                    // above the step below. At 60 with both lamps, a next class '6' gives "66",
                    // while '4' leaves "44". The comparisons rely on character order, in which
                    // letters such as 'A' and 'T' rank above the digits.
                    if (b01) c1 = '4';
                    if (g == 60) {
                        if (c2 == 'T' && !(b01 && b02)) c1 = 'T';
                        if (b01 && b02 && c2 > '4') c1 = '6';
                    } else if (g == 80) {
                        if (c2 == 'T' && !(b01 && b08)) c1 = 'T';
                        if (b01 && b08 && c2 > '6') c1 = '8';
                    } else if (g == 100) {
                        if (c2 == 'T' && !(b01 && b08 && b10)) c1 = 'T';
                        if (b01 && b08 && b10 && c2 > '8') c1 = 'A';
                    } else if (g > 100) {
                        if (c2 == 'T' && !(b01 && b08 && b10 && b20)) c1 = 'T';
                    }
                }
                // Runs after the lamp choice, so an 'R' set for a missing speed lamp also turns
                // into 'T' when the next class is 'T'.
                if ((c1 == '5' || c1 == 'R') && c2 == 'T') c1 = 'T';
                break;
            }
            default:
                break;
        }
    } else if (c2 == 'X') {
        // A long route gives room to slow down: the next signal's own speed is what counts.
        c2 = nextCode.size() > 1 ? nextCode[1] : '0';
    }
    return std::string{c1, c2};
}

// Starts the signal afresh: the base code wipes out any earlier adaptation, and the second
// character stays '0' until the signal is adapted again. Speed code 0 puts it to "00".
void SetSignalAspect(Sim& sim, int signal, int speedCode, int nextSignal) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    s->SetText(SG::AspectCode, BaseAspect(sim, signal, speedCode));
    s->Set(SG::NextSignal, nextSignal);
    if (RouteSlot* r = TrainSlotOf(sim, *s)) r->speed = static_cast<std::uint8_t>(speedCode);
    RefreshSignalView(sim, 1, signal);
}

// Combines the signal's stored code with the next signal's code and stores the result. The flags
// of the next signal and the code of the one after come from the NextSignal links, while
// `nextCode` comes from the caller, so both must refer to the same signal.
void AdaptAspect(Sim& sim, int signal, std::string_view nextCode, bool force) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    // Kept as a copy, because the field is overwritten below and the old code is still needed to
    // tell whether anything changed.
    const std::string before = s->Text(SG::AspectCode);
    const RouteMeasurement m = RouteMeasure(sim, signal);
    AspectFollowing f;
    f.flags = FlagsOf(*s);
    f.length = m.length;
    f.lowestSpeed = m.lowestSpeed;
    f.code = before;
    if (const Signal* n = sim.track.signals.Find(static_cast<int>(s->Get(SG::NextSignal)))) {
        f.hasNext = true;
        f.nextFlags = FlagsOf(*n);
        if (const Signal* after =
                sim.track.signals.Find(static_cast<int>(n->Get(SG::NextSignal)))) {
            f.hasAfterNext = true;
            f.afterNextCode = after->Text(SG::AspectCode);
        }
    }
    const std::string code = AdaptedAspectFor(f, nextCode);
    // The code before the rules of the route's length: the speed kept, the next signal's
    // class taken.
    const std::string intermediate{before.empty() ? '0' : before[0], NextAspectClass(nextCode)};
    // The route runs at the speed the aspect allows, until the train movement has
    // decided the train's start (its waits and penalties included): that decision stands.
    if (code[0] > '3') {
        if (RouteSlot* r = TrainSlotOf(sim, *s); r != nullptr && r->trainState == 0) {
            // Integer division cuts the fraction off: 60 gives 600 / 36 = 16, where RouteSpeedCode
            // gives 17, so the two values are not interchangeable.
            const auto speed = static_cast<std::uint8_t>(m.lowestSpeed * 10 / 36);
            r->speed = speed;
            // The middle one of the three trailer bytes holds the same speed as the slot, and the
            // two are kept in step. The element codes lie before the trailer and are not touched.
            if (r->text.size() >= 3) r->text[r->text.size() - 2] = static_cast<char>(speed);
        }
    }
    s->SetText(SG::AspectCode, code);
    // AspectStep comes here for cleared signals on every pass, so an unchanged code is not redrawn
    // unless the caller forces it.
    if (force || code != before || (code != intermediate && intermediate[1] != 'X'))
        RefreshSignalView(sim, 1, signal);
}

// Gives the cleared signal that leads to this one a new base aspect. Its adaptation to this signal
// is lost by that and comes back with the next adapting pass. The search stops at the first match.
void RefreshApproachSignal(Sim& sim, int signal) {
    const Signal* a = sim.track.signals.Find(signal);
    if (a == nullptr) return;
    const int at = SecondLinkInDirection(*a);
    if (KindOf(at) == CodeKind::kLineBlock) {
        const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(at));
        const LineTrack* k = b != nullptr && KindOf(b->Link(1)) == CodeKind::kLineTrack
                                 ? sim.track.lineTracks.Find(IndexOf(b->Link(1)))
                                 : nullptr;
        // With more than one block on the line track in between, the signal at its other end does
        // not depend on this one.
        if (k != nullptr && k->Get(LT::FirstBlock) != k->Get(LT::LastBlock)) return;
    }
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (s.Get(SG::NextSignal) != signal || s.Get(SG::Aspect) != StateColour::TrainProceed)
            continue;
        SetSignalAspect(sim, i, RouteMeasure(sim, i).speedCode, signal);
        return;
    }
}

// The blocks may be given in either order, and the index range between them is taken as the
// stretch of line. Blocks without length do not count: if only one of three has a length, the
// stretch is still treated as a single block.
bool LineTrackClearAhead(const Sim& sim, int lineTrack, int blockA, int blockB) {
    const LineTrack* t = sim.track.lineTracks.Find(lineTrack);
    if (t == nullptr) return false;
    if (blockA > blockB) std::swap(blockA, blockB);
    int withLength = 0;
    for (int i = blockA; i <= blockB; ++i) {
        const LineBlock* b = sim.track.lineBlocks.Find(i);
        if (b != nullptr && b->Get(LB::Length) > 0) ++withLength;
    }
    const LineBlock* a = sim.track.lineBlocks.Find(blockA);
    const LineBlock* b = sim.track.lineBlocks.Find(blockB);
    if (a == nullptr || b == nullptr) return false;
    const bool oneBlock = t->Get(LT::FirstBlock) == t->Get(LT::LastBlock) || withLength == 1;
    if (oneBlock && a->Get(LB::Colour) == StateColour::Free &&
        b->Get(LB::Colour) == StateColour::Free && (a->Get(LB::Flags) & kBlockAtSignal) == 0) {
        return true;
    }
    // An end block with X at 9999 makes the line count as clear whatever its colour. This line is
    // also reached when the single-block test above fails.
    return a->Get(LB::X) == 9999 || b->Get(LB::X) == 9999;
}

// Signals are handled in index order and changed in place. A signal 5 whose next signal is 3 sees
// the code 3 got in this same pass; if its next signal is 8, it sees the code from before, and the
// change reaches it one pass later.
void AspectStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (s.Get(SG::Aspect) != StateColour::TrainProceed || NameHoldsHash(s)) continue;
        const Signal* next = sim.track.signals.Find(static_cast<int>(s.Get(SG::NextSignal)));
        const auto slot = std::abs(s.Get(SG::RouteRef)) % 1000;
        if (next == nullptr || slot < 1 || slot > kTrainRouteSlots) continue;
        const std::string& text = RouteSlotAt(sim, 'V', static_cast<int>(slot)).text;
        if (text.size() <= 11) continue;
        const std::vector<int> codes = RouteElementCodes(text);
        // The element before the end is read below, so a route with a single code has to be left
        // out.
        if (codes.size() < 2) continue;
        const int end = codes.back();
        const int before = codes[codes.size() - 2];
        const std::string nextCode = next->Text(SG::AspectCode);
        if (KindOf(end) == CodeKind::kLineTrack) {
            const LineTrack* k = sim.track.lineTracks.Find(IndexOf(end));
            if (k == nullptr) continue;
            const int first = static_cast<int>(k->Get(LT::FirstBlock));
            const int last = static_cast<int>(k->Get(LT::LastBlock));
            if (!LineTrackClearAhead(sim, IndexOf(end), first, last)) continue;
            const LineBlock* entry = KindOf(before) == CodeKind::kLineBlock
                                         ? sim.track.lineBlocks.Find(IndexOf(before))
                                         : nullptr;
            const bool noEntryBlock = entry == nullptr || entry->Get(LB::Length) < 1;
            // A long route onto a line without an entry block of any length keeps its base aspect.
            // A short one is adapted either way.
            if (RouteMeasure(sim, i).length >= kShortRouteMetres && noEntryBlock) continue;
            AdaptAspect(sim, i, nextCode, false);
        } else if (KindOf(end) == CodeKind::kStationTrack) {
            AdaptAspect(sim, i, nextCode, false);
        }
    }
}

// Reacts to changes of the block's colour by comparing it with the one stored at the last call.
// Only direct changes between free and occupied have an effect; other colours are just remembered.
void LineSignalWatch(Sim& sim, int entry) {
    LineSignal* e = sim.track.lineSignals.Find(entry);
    if (e == nullptr) return;
    const LineBlock* block = sim.track.lineBlocks.Find(static_cast<int>(e->Get(LS::BlockIndex)));
    if (block == nullptr) return;
    const auto b = block->Get(LB::Colour);
    const auto last = e->Get(LS::Colour);
    if (b == last) return;
    if (StateColour::Free == b && StateColour::Occupied == last) {
        // LineSignalClear measures its waiting time from this moment.
        e->Set(LS::BlockFreeTime, sim.run.SimClock);
    } else if (StateColour::Occupied == b && StateColour::Free == last) {
        const int c = static_cast<int>(e->Get(LS::SignalIndex));
        if (Signal* s = sim.track.signals.Find(c)) {
            s->SetText(SG::AspectCode, "00");
            DrawSignal(sim, c, StateColour::Stop);
            RefreshSignalView(sim, 1, c);
        }
        // The movement has passed, so its train is forgotten. LineSignalClear does nothing for
        // this entry until another train is recorded.
        e->Set(LS::Train, 0);
    }
    e->Set(LS::Colour, b);
}

void LineSignalClear(Sim& sim, int entry) {
    LineSignal* e = sim.track.lineSignals.Find(entry);
    if (e == nullptr) return;
    const int c = static_cast<int>(e->Get(LS::SignalIndex));
    Signal* s = sim.track.signals.Find(c);
    const int train = static_cast<int>(e->Get(LS::Train));
    // Only a signal at stop with a recorded train goes on. This also guarantees a two-character
    // code, whose first character is replaced below.
    if (s == nullptr || s->Text(SG::AspectCode) != "00" || train == 0) return;
    const std::int64_t clock = sim.run.SimClock;
    const std::int64_t freeSince = e->Get(LS::BlockFreeTime);
    // Both waits must be over: at least 101 clock units since the announcement and at least 601
    // since the block became free.
    if (clock - e->Get(LS::AnnouncementTime) < 101 || clock - freeSince < 601) return;
    if (TextAt(TrainTextOf(sim, train), train_text::kState) != 'T') return;
    // A train without a departure time here (an unscheduled one, or a station its itinerary
    // does not name) has none to wait for.
    const std::string departure = e->Text(LS::DepartureTime);
    if (IsClockTime(departure) && MinutesBetween(departure, sim.run.TimeHHMM) < -2) return;
    const int at = SecondLinkInDirection(*s);
    const LineBlock* b =
        KindOf(at) == CodeKind::kLineBlock ? sim.track.lineBlocks.Find(IndexOf(at)) : nullptr;
    // The live colour has to be checked as well: LineSignalWatch runs after this in each step, so
    // the stored free time may belong to a free period that has already ended.
    if (b == nullptr || b->Get(LB::Colour) != StateColour::Free) return;
    std::string code = s->Text(SG::AspectCode);
    code[0] = LineSignalLetter(sim, clock - freeSince, e->Text(LS::Name));
    s->SetText(SG::AspectCode, code);
    DrawSignal(sim, c, StateColour::TrainProceed);
    RefreshSignalView(sim, 1, c);
    e->Set(LS::AnnouncementTime, kNever);
}

// Picks a letter by how long the block has been free. From 1200 units on it is the first one: 1250
// / 400 = 3. Below that, as with 700 / 400 = 1, one is drawn at random. A single letter is
// returned without a draw, and an empty list gives 'T'.
char LineSignalLetter(Sim& sim, std::int64_t x, std::string_view letters) {
    if (letters.empty()) return 'T';
    const std::int64_t a = std::min<std::int64_t>(x / 400, 4);
    if (a >= 3 || letters.size() == 1) return letters[0];
    return letters[sim.random.Draw(static_cast<std::uint32_t>(letters.size()))];
}

void LineEntryAdapt(Sim& sim) {
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (s.Get(SG::Aspect) != StateColour::TrainProceed) continue;
        const Signal* next = sim.track.signals.Find(static_cast<int>(s.Get(SG::NextSignal)));
        if (next == nullptr || !NameHoldsHash(*next)) continue;
        const std::string code = s.Text(SG::AspectCode);
        // Only a code whose second character is still open is adapted. "40" before a signal at
        // "T0" takes the class 'T' and is then left alone; while the next signal is at "00" the
        // '0' stays and the next pass tries again.
        if (code.size() < 2 || code[1] != '0') continue;
        AdaptAspect(sim, i, next->Text(SG::AspectCode), false);
    }
}

void LineSignalStep(Sim& sim) {
    for (int e = 1; e <= static_cast<int>(sim.track.lineSignals.Count()); ++e) {
        if (sim.track.lineSignals[e].Get(LS::SignalIndex) == 0) continue;
        // Clearing comes before watching, so it works with the train and free time left by the
        // previous step's watch.
        LineSignalClear(sim, e);
        LineSignalWatch(sim, e);
    }
    // Comes after the loop so that the approaching signals see the codes that all entries have
    // just been given.
    LineEntryAdapt(sim);
}

}  // namespace kelvor
