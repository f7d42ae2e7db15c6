/*
 * Turns queued route commands into locked routes and lets those routes go again. ProcessStation
 * takes a station's stack entries, has CheckRouteSection test their texts twice, first without and
 * then with the order to move turnouts, and passes them to ExecuteRouteSection. That registers a
 * RouteSlot in table V, H or P, points the signal's RouteRef at it and calls LockTrainRoute or
 * LockShuntRoute, which colour the path and clear the signal. Train routes that must wait keep
 * their slot until ResumeAutomaticRoutes finds the way free. ReleaseRoute decodes RouteRef and
 * walks the stored text again before the slot is emptied, so slot and reference must agree
 * throughout.
 */
#include "interlocking/route_setting.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/local_posts.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "interlocking/steps.h"
#include "interlocking/turnouts.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using TS = TrackSection::Field;
using SG = Signal::Field;
using SH = ShuntSignal::Field;
using LB = LineBlock::Field;

// These two bits refuse a section to train and shunting routes alike, up to and including the end
// section. The shunting bit is tested apart from them, because a shunting route may end on a
// section that already carries it.
constexpr std::uint16_t kSectionCrossingLocks = kSectionTrainRoute | kSectionClosed;
// The lock functions also release: called with this colour they undo what they do with any other
// one.
constexpr int kRelease = ColourOf(StateColour::Free);

bool IsRed(int colour) {
    return colour == StateColour::Occupied;
}
bool IsRedOrYellow(int colour) {
    return colour == StateColour::Occupied || colour == StateColour::Closed;
}

// Null for a code of another kind as well as for a section without a record, so a walk over mixed
// codes can skip both with one test.
TrackSection* SectionOf(Sim& sim, int code) {
    return KindOf(code) == CodeKind::kTrackSection ? sim.track.trackSections.Find(IndexOf(code))
                                                   : nullptr;
}

// The crossing a section without turnouts names in its second reference (0 none).
int CrossingOfSection(const TrackSection& s) {
    if (s.Get(TS::Turnout1) != 0) return 0;
    // The sign is dropped: 3 and -3 both name crossing 3.
    return static_cast<int>(std::abs(s.Get(TS::Turnout2)));
}

// A crossing without a record counts as not closed, so a route that names it does not clear its
// signal.
bool CrossingClosed(const Sim& sim, int crossing) {
    const LevelCrossing* k = sim.track.levelCrossings.Find(crossing);
    return k != nullptr && (k->Get(LevelCrossing::Field::Flags) & kCrossingClosed) != 0;
}

// Crossing 1 is 'A', 2 is 'B' and so on; the lock functions turn a letter back with k - 'A' + 1. A
// letter enters the list once, and the list stops growing at three.
void AddCrossingLetter(std::string& list, int crossing) {
    const char letter = static_cast<char>('A' + crossing - 1);
    if (list.find(letter) == std::string::npos && list.size() < 3) list += letter;
}

// The number box of a station track cleared to black.
void ClearTrackBox(Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    const int x = static_cast<int>(t->Get(StationTrack::Field::X));
    const int y = static_cast<int>(t->Get(StationTrack::Field::Y));
    BoxFilled(sim.surface, x, y - 3, x + 30, y + 5, 0);
}

// A track on which a train stands shows that train's number in its box.
bool ShowsTrainNumber(const Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    return t != nullptr && t->Get(StationTrack::Field::Train) != 0 &&
           t->Text(StationTrack::Field::Marks).find('@') != std::string::npos;
}

// The box drawn again as it last stood, so that the train's number comes back. A shunting
// route from or onto a track where a train stands (an engine running round or changed)
// leaves the train there: its number stays in the box while the route is locked.
void RedrawTrackBox(Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    DrawStationTrackBox(sim, track, static_cast<int>(t->Get(StationTrack::Field::Colour)),
                        static_cast<int>(t->Get(StationTrack::Field::Colour2)));
}

// After a shunting route lets go: the train's number where a train stands, else the name.
void DrawTrackNameAfterShunting(Sim& sim, int track) {
    if (ShowsTrainNumber(sim, track)) {
        RedrawTrackBox(sim, track);
    } else {
        DrawStationTrackName(sim, track);
    }
}

// The result 0 stands for "no station track", and callers test for it before they draw.
int StationTrackOf(int code) {
    return KindOf(code) == CodeKind::kStationTrack ? IndexOf(code) : 0;
}

// The element at a signal: where a train waits in front of it.
int ElementAtSignal(const Sim& sim, int signalCode) {
    return ElementInFront(sim.track, signalCode);
}

// The no-delay mark of a registered route whose train need not wait.
void MarkNoDelay(Sim& sim, char table, int slot, int signalCode, bool allowBlock) {
    // Sets eventTime to 255 only when the element at the signal is a section (or a line block, if
    // allowed) that is neither occupied nor closed and no train is reported waiting there.
    // Otherwise the slot keeps its value.
    const int at = ElementAtSignal(sim, signalCode);
    const int colour = ColourOfElement(sim.track, at);
    const bool free = (KindOf(at) == CodeKind::kTrackSection ||
                       (allowBlock && KindOf(at) == CodeKind::kLineBlock)) &&
                      !IsRedOrYellow(colour);
    if (free && !sim.ask.TrainWaitingAtSignal(sim, signalCode))
        RouteSlotAt(sim, table, slot).eventTime = 255;
}

// Replaces the signal's own code at the front with the element before the signal and adds the
// length character at the end. For signal 5 with section 11 before it, "10054012..." becomes
// "40114012...". The speed character thereby becomes the last but one, which is where
// WriteRouteSpeed puts its value. The std::min keeps substr from throwing on a text shorter than
// four characters.
std::string RegisteredEntry(const Sim& sim, std::string_view text, int signalCode, char length) {
    std::string entry = ZeroPadCode(ElementAtSignal(sim, signalCode));
    entry.append(text.substr(std::min<std::size_t>(4, text.size())));
    entry += length;
    if (entry.size() > kMaxRouteEntry) entry.resize(kMaxRouteEntry);
    return entry;
}

// The lock functions get the path from the first element past the signal; the element before the
// signal must not be locked or coloured with it. A short entry such as "*" gives an empty text.
std::string_view WithoutFirstCode(std::string_view entry) {
    return entry.substr(std::min<std::size_t>(4, entry.size()));
}

// The end element: the code before the last one.
int EndElement(const std::vector<int>& codes) {
    // The last code is the element behind the route, so a path needs two codes to have an end;
    // with fewer the result is 0.
    return codes.size() >= 2 ? codes[codes.size() - 2] : 0;
}

// The first and last block may be stored in either order, hence the swap. Numbers in the range
// that have no record do not count against the line.
bool AllBlocksFree(const Sim& sim, const LineTrack& k) {
    int a = static_cast<int>(k.Get(LineTrack::Field::FirstBlock));
    int b = static_cast<int>(k.Get(LineTrack::Field::LastBlock));
    if (a > b) std::swap(a, b);
    for (int i = a; i <= b; ++i) {
        const LineBlock* block = sim.track.lineBlocks.Find(i);
        if (block != nullptr && block->Get(LineBlock::Field::Colour) != StateColour::Free)
            return false;
    }
    return true;
}

// Only the first element of the post's list is looked at: the section at that signal must not be
// part of a train route. A post without a record or without elements passes.
bool CheckLocalPostText(Sim& sim, std::string_view text) {
    const int post = PostOfText(text);
    const LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return true;
    const auto codes = CodesOf(p->Text(LocalPost::Field::Elements));
    if (codes.empty()) return true;
    const TrackSection* s = SectionOf(sim, ElementAtSignal(sim, codes[0]));
    return s == nullptr || (s->Get(TS::Flags) & kSectionTrainRoute) == 0;
}

// True only when the line already runs the wanted way and is neither blocked nor closed. Even a
// plain check can turn the line here; it still returns false, and a later check finds the new
// direction in place.
bool CheckLineTrack(Sim& sim, int code, bool direction) {
    LineTrack* k = sim.track.lineTracks.Find(IndexOf(code));
    if (k == nullptr) return true;
    const auto flags = static_cast<std::uint8_t>(k->Get(LineTrack::Field::State));
    if ((flags & (kLineBlocked | kLineClosed)) != 0) return false;
    if (((flags & kLineDirection) != 0) == direction) return true;
    // The line runs the other way: turned at once when it may be, the route waits.
    const auto changed = static_cast<std::int32_t>(k->Get(LineTrack::Field::ChangeTime));
    // At least 10 on the clock must lie between two turns: a line turned at 500 is refused at 505
    // and may turn again at 510.
    if ((flags & kLineChangeAllowed) != 0 && sim.run.SimClock - changed >= 10) {
        k->Set(LineTrack::Field::State, flags ^ kLineDirection);
        k->Set(LineTrack::Field::ChangeTime, sim.run.SimClock);
        DrawLineTrack(sim, IndexOf(code));
    }
    return false;
}

}  // namespace

// CodesOf cuts a text into groups of four digits, so a code must fill that width.
std::string ZeroPadCode(int code) {
    return ZeroPadNumber(code, 4);
}

// Accepts four forms of text: empty (nothing to do), two characters (a crossing command), a
// leading 'K' (a local post) and a list of codes. For a list, the path is examined first and stops
// at the first obstacle; turnouts are asked only when the whole path is free. With throwFlag set,
// that keeps turnouts from being asked to move for a route that is refused anyway.
bool CheckRouteSection(Sim& sim, std::string_view text, int kind, bool throwFlag) {
    if (text.empty()) return true;
    if (text.size() == 2) {
        // The crossing command is carried out here, each time its text is checked;
        // ExecuteRouteSection later passes over such short texts.
        RunCrossingCommand(sim, text[0], text[1]);
        return true;
    }
    if (text[0] == 'K') return CheckLocalPostText(sim, text);

    const std::vector<int> codes = CodesOf(text);
    const std::size_t n = codes.size();
    bool direction = false;
    bool ok = true;
    for (std::size_t i = 0; i < n && ok; ++i) {
        const int code = codes[i];
        switch (KindOf(code)) {
            case CodeKind::kSignal:
                direction = SignalDirectionBit(sim.track, code);
                break;
            case CodeKind::kTrackSection: {
                const TrackSection* s = SectionOf(sim, code);
                if (s == nullptr) break;
                const auto flags = s->Get(TS::Flags);
                const int colour = static_cast<int>(s->Get(TS::Colour));
                // The direction starts from the signal and flips at each section with swapped
                // links, so that CheckLineTrack compares the line with the direction the route has
                // on reaching it.
                if ((flags & kSectionSwapLinks) != 0) direction = !direction;
                // Sections before the end must be unlocked and unoccupied for either kind of
                // route. With n = 5, indices 1 and 2 are tested here, 3 is the end section and 4,
                // the element behind it, is not tested.
                if (i + 2 < n) {
                    if ((flags & (kSectionCrossingLocks | kSectionShunt)) != 0 || IsRed(colour))
                        ok = false;
                } else if (i + 2 == n) {
                    if ((flags & kSectionCrossingLocks) != 0) ok = false;
                    // A train route needs an empty end section without shunting or post bits. A
                    // shunting route may end on an occupied section or on one where another
                    // shunting route ends.
                    const auto shuntOrPost = kSectionShunt | kSectionPostStart;
                    if (kind == kTrainRoute && ((flags & shuntOrPost) != 0 || IsRed(colour)))
                        ok = false;
                    // Only a shunting route gets here with an occupied end section. It must find
                    // room: a Length of 30 leaves 28, so an occupied length of 28 passes and 29 is
                    // refused. The comparison is made only when a station track or siding lies
                    // behind.
                    if (ok && IsRed(colour)) {
                        const int behind = codes[n - 1];
                        const int room = static_cast<int>(s->Get(TS::Length)) - 2;
                        if ((KindOf(behind) == CodeKind::kStationTrack ||
                             KindOf(behind) == CodeKind::kSiding) &&
                            room < sim.ask.OccupiedLength(sim, behind)) {
                            ok = false;
                        }
                    }
                }
                break;
            }
            case CodeKind::kLineTrack:
                ok = CheckLineTrack(sim, code, direction);
                break;
            default:
                break;
        }
    }
    if (!ok) return false;
    // Every turnout is examined, so that all of them that must move are asked at once.
    for (const int code : codes) {
        if (KindOf(code) != CodeKind::kTrackSection) continue;
        // Any answer but "in place" refuses the route for now; the command stays on the stack and
        // is checked again later.
        if (TurnoutReady(sim, IndexOf(code), throwFlag) != kTurnoutInPlace) ok = false;
    }
    return ok;
}

// Relies on CheckRouteSection having passed just before: neither sections nor turnouts are tested
// again here. Nothing is locked when no slot is free or the signal has no record.
void ExecuteRouteSection(Sim& sim, std::string_view text, int kind) {
    if (text.size() <= 2) return;
    if (kind == kCommandLocalPost) {
        const int post = PostOfText(text);
        const TrackSection* first = sim.track.trackSections.Find(PostFirstSection(sim, post));
        // Consent is given only while the post's first section does not yet show the post colour,
        // so it is not given a second time.
        if (first == nullptr || first->Get(TS::Colour) != StateColour::PostArea)
            GiveConsent(sim, post);
        return;
    }
    const std::vector<int> codes = CodesOf(text);
    if (codes.size() < 2) return;
    const int start = codes[0];
    if (kind == kSignalShuntRoute || kind == kShuntSignalRoute) {
        // The start element decides the kind, not the command, because the slot table and the
        // range of RouteRef depend on which sort of signal the section starts from.
        kind = KindOf(start) == CodeKind::kSignal ? kSignalShuntRoute : kShuntSignalRoute;
    }
    if (kind == kTrainRoute) {
        Signal* s = sim.track.signals.Find(IndexOf(start));
        const int slot = FirstFreeSlot(sim, 'V');
        if (s == nullptr || KindOf(start) != CodeKind::kSignal || slot == 0) return;
        RouteSlot& r = RouteSlotAt(sim, 'V', slot);
        // The slot is wiped first, so that no crossing letters, times or train state of its last
        // route carry over.
        r = RouteSlot{};
        r.text = RegisteredEntry(sim, text, start, '2');
        r.timetableValue = sim.ask.RouteTimetableValue(sim, start);
        const int end = EndElement(codes);
        // A route onto a line block that is occupied or closed is locked in the held colour and
        // waits there. Slot 7 is then referenced as 11007 instead of 1007, and ResumeWaitingRoute
        // picks it up by that number.
        const bool waits =
            KindOf(end) == CodeKind::kLineBlock && IsRedOrYellow(ColourOfElement(sim.track, end));
        const int colour = ColourOf(waits ? StateColour::TrainRouteHeld : StateColour::TrainRoute);
        // RouteRef must be set before the lock: when LockTrainRoute clears the signal,
        // WriteRouteSpeed finds the slot through this reference.
        s->Set(Signal::Field::RouteRef, (waits ? 11000 : 1000) + slot);
        LockTrainRoute(sim, IndexOf(start), WithoutFirstCode(r.text), colour, slot, false);
        ScheduleRouteCrossings(sim, kTrainRoute, slot);
        // The mark is only worth setting once the signal has cleared; it may still be waiting for
        // a crossing or for the next signal.
        if (s->Get(SG::Aspect) == StateColour::TrainProceed) {
            MarkNoDelay(sim, 'V', slot, start, colour == StateColour::TrainRoute);
        }
        return;
    }
    // Table H goes with references 2000 + slot on main signals, table P with 3000 + slot on
    // shunting signals. ReleaseRoute depends on the same pairing.
    const char table = kind == kSignalShuntRoute ? 'H' : 'P';
    const int slot = FirstFreeSlot(sim, table);
    if (slot == 0) return;
    if (kind == kSignalShuntRoute) {
        Signal* s = sim.track.signals.Find(IndexOf(start));
        if (s == nullptr) return;
        s->Set(Signal::Field::RouteRef, 2000 + slot);
    } else {
        ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(start));
        if (s == nullptr) return;
        s->Set(ShuntSignal::Field::RouteRef, 3000 + slot);
    }
    RouteSlot& r = RouteSlotAt(sim, table, slot);
    r = RouteSlot{};
    r.text = RegisteredEntry(sim, text, start, '\x02');
    LockShuntRoute(sim, IndexOf(start), table, WithoutFirstCode(r.text),
                   ColourOf(StateColour::ShuntRoute));
    ScheduleRouteCrossings(sim, kind, slot);
    MarkNoDelay(sim, table, slot, start, false);
}

// Does four jobs, chosen by c and partial: sets a route and clears the signal (TrainRoute), locks
// it without clearing (TrainRouteHeld), releases it (kRelease), or releases only what no train
// stands on (kRelease with partial). The text must come without its first code.
void LockTrainRoute(Sim& sim, int signal, std::string_view text, int c, int slot, bool partial) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    const int signalCode = 1000 + signal;
    const bool release = c == kRelease;
    // A partial release leaves RouteRef standing, so the caller has to settle it; ReleaseRoute
    // does so at its end.
    if (release && !partial) s->Set(Signal::Field::RouteRef, 0);
    if (release) s->Set(Signal::Field::ClearingLimit, 0);

    const std::vector<int> codes = CodesOf(text);
    const std::size_t n = codes.size();
    // Slot 0 means that no slot is to be touched, as in a full release, where ReleaseRoute empties
    // the slot itself.
    RouteSlot* routeSlot =
        slot >= 1 && slot <= kTrainRouteSlots ? &RouteSlotAt(sim, 'V', slot) : nullptr;
    std::vector<int> locked;
    std::string crossings;
    bool approachOk = true;
    // The link slot in which a station track beside the path is looked for; it changes over at
    // each section with swapped links. LockShuntRoute starts from the opposite slot, so the two
    // walks cannot simply be merged.
    int sideSlot = SignalDirectionBit(sim.track, signalCode) ? 2 : 4;
    bool walkedThrough = true;

    for (std::size_t i = 0; i < n; ++i) {
        const int code = codes[i];
        const CodeKind kind = KindOf(code);
        // A line block directly followed by a line track means that the route leaves onto the
        // line. The line's flags are then changed instead of any section's.
        if (kind == CodeKind::kLineBlock && i + 1 < n &&
            KindOf(codes[i + 1]) == CodeKind::kLineTrack) {
            if (partial) continue;
            LineTrack* k = sim.track.lineTracks.Find(IndexOf(codes[i + 1]));
            if (k == nullptr) continue;
            auto flags = static_cast<std::uint8_t>(k->Get(LineTrack::Field::State));
            if (!release) {
                // While the route stands, the line must not be turned round, or it would run
                // against the route.
                flags = static_cast<std::uint8_t>((flags & ~kLineChangeAllowed) | kLineRouteSet);
            } else {
                // Permission to turn the line comes back only if each of its blocks is free at the
                // moment of release; otherwise the bit stays as it was.
                if (AllBlocksFree(sim, *k)) flags |= kLineChangeAllowed;
                flags = static_cast<std::uint8_t>(flags & ~kLineRouteSet);
            }
            k->Set(LineTrack::Field::State, flags);
            DrawLineTrack(sim, IndexOf(codes[i + 1]));
            continue;
        }
        if (kind != CodeKind::kTrackSection) continue;
        TrackSection* t = SectionOf(sim, code);
        if (t == nullptr) continue;
        if ((t->Get(TS::Flags) & kSectionSwapLinks) != 0) sideSlot = sideSlot == 2 ? 4 : 2;
        const int section = IndexOf(code);
        const int colour = static_cast<int>(t->Get(TS::Colour));
        if (partial) {
            // A partial release goes no further than the first occupied section before the end;
            // that section and the ones after it stay locked.
            if (IsRed(colour) && i + 2 < n) {
                walkedThrough = false;
                break;
            }
            // An end section that no longer shows a route colour, for instance because a train
            // stands on it, loses its route bits only. It is not redrawn and its switches are not
            // unlocked here.
            if (i + 2 == n && colour != StateColour::TrainRouteHeld &&
                colour != StateColour::TrainRoute) {
                t->Set(TS::Flags, t->Get(TS::Flags) & ~(kSectionTrainRoute | kSectionShuntInPost));
            } else if (!IsRed(colour)) {
                UnlockSectionSwitches(sim, section);
                DrawTrackSection(sim, section, c);
            }
            continue;
        }
        const int side = StationTrackOf(t->Link(sideSlot));
        if (side != 0 && !release) {
            ClearTrackBox(sim, side);
            // A held route leaves the ready time of the track beside it alone; only a route that
            // is really set resets it.
            if (c == StateColour::TrainRoute) {
                if (StationTrack* st = sim.track.stationTracks.Find(side))
                    st->Set(StationTrack::Field::ReadyTime, 0);
            }
        }
        if (release) {
            UnlockSectionSwitches(sim, section);
        } else {
            LockSectionSwitches(sim, section, locked);
        }
        DrawTrackSection(sim, section, c);
        if (const int crossing = CrossingOfSection(*t); crossing != 0) {
            AddCrossingLetter(crossings, crossing);
            // One crossing whose approach is not in order is enough to keep the signal from
            // clearing, and later ones are then not asked.
            if (!release) approachOk = approachOk && CrossingApproachOk(sim, section);
        }
        if (release && side != 0) {
            ClearTrackBox(sim, side);
            DrawStationTrackName(sim, side);
        }
    }
    if (partial) {
        // The entry becomes "*" when no occupied section stopped the walk and the slot's train
        // state is 0. HeldTrainRoute reads that mark as "nothing to set again".
        if (walkedThrough && routeSlot != nullptr && routeSlot->trainState == 0)
            routeSlot->text.assign(1, '*');
    } else if (routeSlot != nullptr && !release) {
        // Letters are merged, not appended, because a held route is locked a second time when it
        // resumes and would otherwise list its crossings twice.
        for (const char k : crossings)
            if (routeSlot->crossings.find(k) == std::string::npos) routeSlot->crossings += k;
    }

    if (release) {
        int side = SignalDirectionBit(sim.track, signalCode) ? 2 : 4;
        // Track names are put back in a walk of their own, after the last section has been drawn.
        // The bound leaves out the last three codes: with n = 5 only indices 0 and 1 are visited.
        for (std::size_t i = 0; i + 3 < n; ++i) {
            TrackSection* t = SectionOf(sim, codes[i]);
            if (t == nullptr) continue;
            if ((t->Get(TS::Flags) & kSectionSwapLinks) != 0) side = side == 2 ? 4 : 2;
            if (const int track = StationTrackOf(t->Link(side)); track != 0)
                DrawStationTrackName(sim, track);
        }
    }

    if (c == StateColour::TrainRoute) {
        bool clears = true;
        if (!crossings.empty()) {
            // Over crossings the signal clears only if each one is closed, none gives a warning
            // while the signal has a clearing limit, and the approaches are in order. The next
            // signal is consulted only on a route without crossings.
            for (const char k : crossings) {
                const int crossing = k - 'A' + 1;
                const LevelCrossing* lc = sim.track.levelCrossings.Find(crossing);
                if (!CrossingClosed(sim, crossing)) clears = false;
                if (lc != nullptr &&
                    (lc->Get(LevelCrossing::Field::Flags) & kCrossingWarning) != 0 &&
                    s->Get(Signal::Field::ClearingLimit) != 0) {
                    clears = false;
                }
            }
            clears = clears && approachOk;
        } else {
            clears = NextSignalAllowsClearing(sim, signalCode);
        }
        if (clears) {
            DrawSignal(sim, signal, StateColour::TrainProceed);
            WriteRouteSpeed(sim, signal);
            sim.ask.AnnounceTrainRoute(sim, signalCode);
            RefreshSignalView(sim, 1, signal);
        }
    } else if (c != StateColour::TrainRouteHeld) {
        DrawSignal(sim, signal, c);
        if (release) s->SetText(Signal::Field::AspectCode, "00");
        RefreshSignalView(sim, 1, signal);
    }

    const int behind = n > 0 ? codes[n - 1] : 0;
    if (release) {
        // RouteEnd still names the track where the train was expected, so it has to be read before
        // it is set to 0 below.
        if (StationTrack* st =
                sim.track.stationTracks.Find(StationTrackOf(s->Get(Signal::Field::RouteEnd))))
            st->Set(StationTrack::Field::ExpectedTrain, 0);
        s->Set(Signal::Field::RouteEnd, 0);
    } else {
        // RouteEnd is recorded even if the signal could not clear, since the path is locked either
        // way.
        s->Set(Signal::Field::RouteEnd, behind);
        if (StationTrack* st = sim.track.stationTracks.Find(StationTrackOf(behind))) {
            if (const int train = sim.ask.RouteTrain(sim, signalCode); train != 0)
                st->Set(StationTrack::Field::ExpectedTrain, train);
        }
    }
}

// The shunting counterpart of LockTrainRoute: table 'P' means a shunting signal, any other letter
// a main signal. Past the first test exactly one of `main` and `shunt` is set, and the later
// branches depend on that.
void LockShuntRoute(Sim& sim, int signal, char table, std::string_view text, int c) {
    const bool fromShuntSignal = table == 'P';
    const int signalCode = (fromShuntSignal ? 2000 : 1000) + signal;
    Signal* main = fromShuntSignal ? nullptr : sim.track.signals.Find(signal);
    ShuntSignal* shunt = fromShuntSignal ? sim.track.shuntSignals.Find(signal) : nullptr;
    if (main == nullptr && shunt == nullptr) return;
    const bool release = c == kRelease;
    if (release) {
        if (main != nullptr) {
            main->Set(Signal::Field::RouteRef, 0);
            main->Set(Signal::Field::RouteEnd, 0);
            main->Set(Signal::Field::ClearingLimit, 0);
        } else {
            shunt->Set(ShuntSignal::Field::RouteRef, 0);
            shunt->Set(ShuntSignal::Field::RouteEnd, 0);
            shunt->Set(ShuntSignal::Field::ClearingLimit, 0);
        }
    }
    const std::vector<int> codes = CodesOf(text);
    const std::size_t n = codes.size();
    std::vector<int> locked;
    std::string crossings;
    int sideSlot = SignalDirectionBit(sim.track, signalCode) ? 4 : 2;
    for (std::size_t i = 0; i < n; ++i) {
        TrackSection* t = SectionOf(sim, codes[i]);
        if (t == nullptr) continue;
        const int section = IndexOf(codes[i]);
        if ((t->Get(TS::Flags) & kSectionSwapLinks) != 0) sideSlot = sideSlot == 2 ? 4 : 2;
        if (release) {
            UnlockSectionSwitches(sim, section);
        } else {
            LockSectionSwitches(sim, section, locked);
        }
        if (i + 2 == n) {
            const auto flags = t->Get(TS::Flags);
            if (!IsRed(static_cast<int>(t->Get(TS::Colour)))) {
                const int track = StationTrackOf(codes[n - 1]);
                // The box is left alone when the section already has its second shunting bit.
                const bool clearBox = track != 0 && (flags & kSectionShuntInPost) == 0;
                if (clearBox) ClearTrackBox(sim, track);
                DrawTrackSection(sim, section, c);
                if (release && track != 0) {
                    DrawTrackNameAfterShunting(sim, track);
                } else if (clearBox && ShowsTrainNumber(sim, track)) {
                    RedrawTrackBox(sim, track);
                }
            } else if (release) {
                // An occupied end section keeps its colour; only its route bits go.
                const bool both =
                    (flags & kSectionShuntInPost) != 0 && (flags & kSectionShunt) != 0;
                t->Set(TS::Flags, flags & ~(both ? kSectionShuntInPost : kSectionShunt));
            } else {
                t->Set(TS::Flags, flags | ((flags & kSectionShunt) != 0 ? kSectionShuntInPost
                                                                        : kSectionShunt));
            }
        } else {
            // Boxes beside the path are handled here only while setting; on release the second
            // walk below restores them. The bound also leaves out the section just before the end.
            const int track = !release && i + 3 < n ? StationTrackOf(t->Link(sideSlot)) : 0;
            if (track != 0) ClearTrackBox(sim, track);
            DrawTrackSection(sim, section, c);
            if (track != 0 && ShowsTrainNumber(sim, track)) RedrawTrackBox(sim, track);
        }
        if (const int crossing = CrossingOfSection(*t); crossing != 0)
            AddCrossingLetter(crossings, crossing);
    }
    if (release) {
        int side = SignalDirectionBit(sim.track, signalCode) ? 4 : 2;
        for (std::size_t i = 0; i + 3 < n; ++i) {
            TrackSection* t = SectionOf(sim, codes[i]);
            if (t == nullptr) continue;
            if ((t->Get(TS::Flags) & kSectionSwapLinks) != 0) side = side == 2 ? 4 : 2;
            if (const int track = StationTrackOf(t->Link(side)); track != 0)
                DrawTrackNameAfterShunting(sim, track);
        }
        if (main != nullptr) {
            DrawSignal(sim, signal, StateColour::Stop);
            main->SetText(Signal::Field::AspectCode, "00");
        } else {
            DrawShuntSignal(sim, signal, StateColour::Stop);
            shunt->SetChar(ShuntSignal::Field::Status, '0');
        }
        RefreshSignalView(sim, fromShuntSignal ? 2 : 1, signal);
        // The references were set to 0 at the top, so a release must leave before RouteEnd is
        // written again below.
        return;
    }
    bool clears = true;
    if (!crossings.empty()) {
        const auto limit = main != nullptr ? main->Get(Signal::Field::ClearingLimit)
                                           : shunt->Get(ShuntSignal::Field::ClearingLimit);
        for (const char k : crossings)
            clears = clears && CrossingClosed(sim, k - 'A' + 1);
        // Over crossings, any clearing limit other than 0 holds the signal back, with or without a
        // warning; this is stricter than for a train route.
        clears = clears && limit == 0;
    } else {
        clears = NextSignalAllowsClearing(sim, signalCode);
    }
    // If the signal may not clear yet, the route stays locked, the aspect is left alone and
    // RouteEnd is still recorded.
    if (clears) {
        if (main != nullptr) {
            DrawSignal(sim, signal, StateColour::ShuntProceed);
            main->SetText(Signal::Field::AspectCode, "0P");
        } else {
            DrawShuntSignal(sim, signal, StateColour::ShuntProceed);
            shunt->SetChar(ShuntSignal::Field::Status, 'P');
        }
        if (main != nullptr) {
            sim.ask.AnnounceShuntRoute(sim, signalCode);
        } else {
            sim.ask.AnnounceShuntSignalRoute(sim, signalCode);
        }
        RefreshSignalView(sim, fromShuntSignal ? 2 : 1, signal);
    }
    const int behind = n > 0 ? codes[n - 1] : 0;
    if (main != nullptr) {
        main->Set(Signal::Field::RouteEnd, behind);
    } else {
        shunt->Set(ShuntSignal::Field::RouteEnd, behind);
    }
}

// Finds the slot from the signal's RouteRef, unlocks the path, counts the crossings and only then
// empties the slot, because both earlier steps read it. A reference that names no valid slot
// changes nothing.
void ReleaseRoute(Sim& sim, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kShuntSignal) {
        ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(signalCode));
        if (s == nullptr) return;
        const auto ref = std::abs(s->Get(ShuntSignal::Field::RouteRef));
        const int slot = static_cast<int>(ref - 3000);
        // A reference of 3004 means slot 4; 3000 or less means that this signal holds no shunting
        // route.
        if (ref <= 3000 || slot > kShuntSignalRouteSlots) return;
        RouteSlot& r = RouteSlotAt(sim, 'P', slot);
        if (!SlotFree(r))
            LockShuntRoute(sim, IndexOf(signalCode), 'P', WithoutFirstCode(r.text), kRelease);
        CountReleasedCrossings(sim, r);
        r = RouteSlot{};
        s->Set(ShuntSignal::Field::ExpectedTime, kNever);
        s->Set(ShuntSignal::Field::RouteRef, 0);
        return;
    }
    Signal* s = sim.track.signals.Find(IndexOf(signalCode));
    if (s == nullptr || KindOf(signalCode) != CodeKind::kSignal) return;
    const auto ref = static_cast<int>(std::abs(s->Get(Signal::Field::RouteRef)));
    // The thousands give the state and the rest the slot: 1007 is a set train route in slot 7,
    // 11007 a waiting one, 5007 one that ResumeAutomaticRoute sets again, and 2007 a shunting
    // route in table H.
    const int slot = ref % 1000;
    const int group = ref / 1000;
    if (slot < 1) return;
    if (group == 2) {
        if (slot > kSignalShuntRouteSlots) return;
        RouteSlot& r = RouteSlotAt(sim, 'H', slot);
        if (!SlotFree(r))
            LockShuntRoute(sim, IndexOf(signalCode), 'H', WithoutFirstCode(r.text), kRelease);
        CountReleasedCrossings(sim, r);
        r = RouteSlot{};
    } else if (group == 1 || group == 11 || group == 5) {
        if (slot > kTrainRouteSlots) return;
        RouteSlot& r = RouteSlotAt(sim, 'V', slot);
        if (!SlotFree(r)) {
            // The copy is needed: a partial release may overwrite the slot's text with "*" while
            // the lock function is still holding a view of the entry.
            const std::string entry = r.text;
            // Only group 5 is released partially, with its real slot number; the other groups let
            // go of the whole path and pass 0.
            LockTrainRoute(sim, IndexOf(signalCode), WithoutFirstCode(entry), kRelease,
                           group == 5 ? slot : 0, group == 5);
        }
        CountReleasedCrossings(sim, RouteSlotAt(sim, 'V', slot));
        RouteSlotAt(sim, 'V', slot) = RouteSlot{};
    } else {
        return;
    }
    s->Set(Signal::Field::ClearingLimit, 0);
    // LockTrainRoute does not reset the reference in a partial release, so it is done here for
    // every group.
    s->Set(Signal::Field::RouteRef, 0);
}

namespace {

// The train route slot and entry of a signal whose route reference is `base` + slot (a
// route waiting to be set again); nullopt when it has none.
struct HeldRoute {
    // Handed out only with a signal that exists. The entry is a copy, because locking the route
    // can write into the slot's text.
    Signal* signal;
    int slot;
    std::string entry;
};
// The train route slot that a signal's route reference names above `base`, 0 when it
// names none.
int HeldSlot(const Signal& s, std::int64_t base) {
    // Reference 11007 above base 11000 gives slot 7; 1007 gives a negative number and therefore 0.
    const auto slot = s.Get(Signal::Field::RouteRef) - base;
    return slot >= 1 && slot <= kTrainRouteSlots ? static_cast<int>(slot) : 0;
}

std::optional<HeldRoute> HeldTrainRoute(Sim& sim, int signal, std::int64_t base) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return std::nullopt;
    const int slot = HeldSlot(*s, base);
    if (slot == 0) return std::nullopt;
    std::string entry = RouteSlotAt(sim, 'V', slot).text;
    if (entry == "*") return std::nullopt;
    return HeldRoute{s, slot, std::move(entry)};
}

}  // namespace

// Called again and again until the line block at the end is free; until then the route stays in
// the held colour and keeps its reference of 11000 + slot.
void ResumeWaitingRoute(Sim& sim, int signal) {
    const auto held = HeldTrainRoute(sim, signal, 11000);
    if (!held) return;
    Signal* s = held->signal;
    const int slot = held->slot;
    const std::string& entry = held->entry;
    const int end = EndElement(CodesOf(entry));
    // Crossings are scheduled before the block is tested, so this happens on each attempt, even
    // while the line is still occupied.
    ScheduleRouteCrossings(sim, kTrainRoute, slot);
    if (KindOf(end) == CodeKind::kLineBlock && !sim.ask.BlockIsFree(sim, IndexOf(end))) return;
    LockTrainRoute(sim, signal, WithoutFirstCode(entry), ColourOf(StateColour::TrainRoute), slot,
                   false);
    MarkNoDelay(sim, 'V', slot, 1000 + signal, true);
    // The reference changes only after the lock. WriteRouteSpeed, called from inside it, accepts
    // the 11000 range too and still finds the slot.
    s->Set(Signal::Field::RouteRef, 1000 + slot);
}

void ResumeAutomaticRoute(Sim& sim, int signal) {
    const auto held = HeldTrainRoute(sim, signal, 5000);
    if (!held) return;
    Signal* s = held->signal;
    const int slot = held->slot;
    const std::string& entry = held->entry;
    const int end = EndElement(CodesOf(entry));
    const int colour = ColourOfElement(sim.track, end);
    // The end must be ready before the route is set again: a line block has to be free, and a
    // section must still show the held colour. An end of another kind does not hold the route
    // back.
    if (KindOf(end) == CodeKind::kLineBlock && colour != StateColour::Free) return;
    if (KindOf(end) == CodeKind::kTrackSection && colour != StateColour::TrainRouteHeld) return;
    s->Set(Signal::Field::RouteRef, 1000 + slot);
    MarkNoDelay(sim, 'V', slot, 1000 + signal, true);
    LockTrainRoute(sim, signal, WithoutFirstCode(entry), ColourOf(StateColour::TrainRoute), slot,
                   false);
}

// Sets the second character of the aspect code to 'T' on a cleared signal whose train route ends
// at a line block. The tests return early for a code that already has it, so calling this on every
// pass costs little.
void MarkLineAhead(Sim& sim, int signal) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr || s->Get(SG::Aspect) != StateColour::TrainProceed) return;
    const std::string_view shown = s->TextView(Signal::Field::AspectCode);
    if (shown.size() < 2 || shown[1] == 'T' || s->TextView(SG::Name).find('#') != std::string::npos)
        return;
    std::string code(shown);
    const int slot = static_cast<int>(std::abs(s->Get(Signal::Field::RouteRef)) % 1000);
    if (slot < 1 || slot > kTrainRouteSlots) return;
    const std::string& entry = RouteSlotAt(sim, 'V', slot).text;
    // Two codes and the three characters after them make 11, the shortest entry that can have an
    // end element.
    if (entry.size() <= 10) return;
    const int end = EndElement(CodesOf(entry));
    const LineBlock* e =
        KindOf(end) == CodeKind::kLineBlock ? sim.track.lineBlocks.Find(IndexOf(end)) : nullptr;
    if (e == nullptr) return;
    const bool atSignal = (e->Get(LineBlock::Field::Flags) & kBlockAtSignal) != 0;
    const LineTrack* k = sim.track.lineTracks.Find(IndexOf(e->Link(1)));
    bool longLine = false;
    if (k != nullptr) {
        const auto first = k->Get(LineTrack::Field::FirstBlock);
        const auto last = k->Get(LineTrack::Field::LastBlock);
        const LineBlock* a = sim.track.lineBlocks.Find(first);
        const LineBlock* b = sim.track.lineBlocks.Find(last);
        // The line counts as long only if it has two different end blocks, both with a record and
        // an X below 9000.
        longLine = first != last && a != nullptr && b != nullptr &&
                   a->Get(LineBlock::Field::X) < 9000 && b->Get(LineBlock::Field::X) < 9000;
    }
    if (!longLine && !atSignal) return;
    // Unless the block lies at a signal, the next block must exist, be free, have a diagram
    // position and be at least 2 long, which is 200 m by the scale RouteSpeed uses.
    if (!atSignal) {
        const int next = sim.ask.NextBlock(sim, IndexOf(end), 'C');
        const LineBlock* n = next >= 1 ? sim.track.lineBlocks.Find(next) : nullptr;
        if (n == nullptr || !sim.ask.BlockIsFree(sim, next) ||
            n->Get(LineBlock::Field::X) + n->Get(LineBlock::Field::Y) == 0 ||
            n->Get(LineBlock::Field::Length) < 2) {
            return;
        }
    }
    code[1] = 'T';
    s->SetText(Signal::Field::AspectCode, code);
    const auto& view = sim.interlocking.signalView;
    // The view is drawn again only when it is showing this very signal.
    if (view.kind == 1 && view.index == signal && PixelColourIndex(sim.surface, 370, 14) != 10)
        ShowSignalView(sim, signal);
}

// Timers and crossings are dealt with on each call; the stack is left alone while the command list
// is open for this station. An entry goes through a check, a one-time start, a second check that
// may move turnouts, and then execution. If it fails at any stage it stays on the stack for a
// later call.
void ProcessStation(Sim& sim, char station) {
    Station* st = sim.track.FindStation(station);
    if (st == nullptr) return;
    // Most stations have neither a running timer nor a command: both are tested here
    // before their walks.
    if (ReleaseTimerRunning(*st)) ProcessReleaseTimers(sim, station);
    ExamineStationCrossings(sim, station);
    if (sim.interlocking.commandList.station == station || StackCount(*st) == 0) return;

    // Normally only the top entry is tried; in mode 'K' the second one gets a chance as well. Once
    // an entry has been executed the mode falls back to 'Z'.
    int looked = StackMode(*st) == 'K' ? 2 : 1;
    for (int i = 1; i <= looked && i <= kStackEntries; ++i) {
        // Most stacks are empty: the kind byte tells so before the texts are copied out.
        if (StackCount(*st) < i || StackEntryKind(*st, i) == 0) continue;
        StackEntry e = ReadStackEntry(*st, i);
        const int kind = e.kind & kCommandKindMask;
        bool ready = true;
        for (const auto& slot : e.slots) {
            // The loop does not stop at a refusal, because a check can itself do work, such as
            // turning a line or running a crossing command, and each section should get its turn.
            if (!slot.empty() && !CheckRouteSection(sim, slot, kind, false)) ready = false;
        }
        if (!ready) continue;
        // The started bit is written back to the stack, so the preparation below happens once per
        // command even if the turnouts need several passes.
        if ((e.kind & kCommandStarted) == 0) {
            e.kind |= kCommandStarted;
            WriteStackEntry(*st, i, e);
            for (const auto& slot : e.slots) {
                const auto codes = CodesOf(slot);
                if (codes.size() < 2) continue;
                const int behind = codes.back();
                if (KindOf(codes[0]) == CodeKind::kSignal) {
                    if (Signal* s = sim.track.signals.Find(IndexOf(codes[0])))
                        s->Set(Signal::Field::RouteEnd, (2 * behind) & 0xFFFF);
                } else if (KindOf(codes[0]) == CodeKind::kShuntSignal) {
                    if (ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(codes[0])))
                        s->Set(ShuntSignal::Field::RouteEnd, (2 * behind) & 0xFFFF);
                }
                if (StationTrack* t = sim.track.stationTracks.Find(StationTrackOf(behind))) {
                    if (const int train = sim.ask.RouteTrain(sim, codes[0]); train != 0)
                        t->Set(StationTrack::Field::ExpectedTrain, train);
                }
            }
            RedrawStackField(sim, station);
        }
        for (const auto& slot : e.slots) {
            // Turnouts are asked to move only now that every section of the entry has passed the
            // plain check, so a command blocked in one section moves none for another.
            if (!slot.empty() && !CheckRouteSection(sim, slot, kind, true)) ready = false;
        }
        // A held command gets this far and has its turnouts moved, but it is not executed while
        // the bit is set.
        if (!ready || (e.kind & kCommandHeld) != 0) continue;
        for (const auto& slot : e.slots) {
            if (!slot.empty()) ExecuteRouteSection(sim, slot, kind);
        }
        RemoveCommand(sim, station, i);
        if (StackMode(*st) == 'K') SetStackMode(*st, 'Z');
        RedrawStackField(sim, station);
        // The entries below moved up by one: the next one is at this place now.
        --i;
        // With two entries to look at and the first one done, i goes to 0 and looked to 1; the
        // loop then tries the former second entry as number 1 and ends.
        --looked;
    }
}

// Spreads the work over several calls: five stations each time, continuing from nextStation. With
// 12 stations the first call covers A to E, the second F to J, the third K, L, A, B and C. With
// fewer than five, some stations come round twice in one call.
void ProcessStationStacks(Sim& sim) {
    const int stations = static_cast<int>(sim.track.stations.Count());
    if (stations == 0) return;
    const char last = static_cast<char>('A' + std::min(stations, 26) - 1);
    char& next = sim.interlocking.nextStation;
    for (int k = 0; k < 5; ++k) {
        // Brings a letter outside the present range back to the first station, including a start
        // value that is not a letter.
        if (next < 'A' || next > last) next = 'A';
        ProcessStation(sim, next);
        next = next == last ? 'A' : static_cast<char>(next + 1);
    }
}

void ResumeAutomaticRoutes(Sim& sim) {
    // Each of the three acts only on a signal that holds a train route (a reference above
    // 5000) or shows one cleared; the test here spares the calls for all other signals,
    // tick after tick. Each call makes its own first test again after the one before it,
    // which may have changed the signal. The signal table keeps its size for the run.
    int i = 0;
    for (const Signal& s : sim.track.signals) {
        ++i;
        if (s.Get(Signal::Field::RouteRef) <= 5000 && s.Get(SG::Aspect) != 10) continue;
        // The order matters: a waiting route that clears its signal here can be marked by
        // MarkLineAhead in the same pass. The index i was raised before use because signals are
        // numbered from 1.
        if (HeldSlot(s, 11000) != 0) ResumeWaitingRoute(sim, i);
        if (s.Get(SG::Aspect) == 10) MarkLineAhead(sim, i);
        if (HeldSlot(s, 5000) != 0) ResumeAutomaticRoute(sim, i);
    }
}

// Gives metres per second: the lowest section speed, at most 44. Section lengths count in tens of
// metres and block lengths in hundreds; blocks add distance but no speed limit. Sections of 4 and
// 5 make 90 m and give 8, while 4 and 6 make 100 m and give the lowest speed.
int RouteSpeed(const TrackModel& model, std::span<const int> codesAfterFirst) {
    int speed = 44;
    long long metres = 0;
    for (const int code : codesAfterFirst) {
        const CodeParts c = SplitCode(code);
        if (c.kind == 4) {
            if (const TrackSection* t = model.trackSections.Find(c.index)) {
                speed =
                    std::min(speed, SectionSpeed(static_cast<std::uint16_t>(t->Get(TS::Flags))));
                metres += t->Get(TS::Length) * 10;
            }
        } else if (c.kind == 3) {
            if (const LineBlock* b = model.lineBlocks.Find(c.index)) {
                metres += b->Get(LB::Length) * 100;
            }
        }
    }
    return metres < 100 ? 8 : speed;
}

void WriteRouteSpeed(Sim& sim, int signal) {
    const Signal* sig = sim.track.signals.Find(signal);
    if (sig == nullptr) return;
    const auto ref = sig->Get(Signal::Field::RouteRef);
    if (ref <= 0) return;
    const auto thousands = ref / 1000;
    // Train routes that are set, automatic or waiting all have a slot in table V; a shunting
    // reference such as 2007 must not be taken for one.
    if (thousands != 1 && thousands != 5 && thousands != 11) return;
    const auto number = ref % 1000;
    if (number < 1 || number > kTrainRouteSlots) return;
    RouteSlot& slot = RouteSlotAt(sim, 'V', static_cast<int>(number));
    // Also keeps out the "*" entry, which has no place for a speed.
    if (SlotFree(slot) || slot.text.size() < 3) return;
    const std::vector<int> codes = CodesOf(slot.text);
    if (codes.empty()) return;
    // The last character is the length mark added by RegisteredEntry, so the speed belongs just
    // before it. The first code is left out because that element lies before the signal.
    slot.text[slot.text.size() - 2] =
        static_cast<char>(RouteSpeed(sim.track, std::span<const int>(codes).subspan(1)));
}

}  // namespace kelvor
