/*
 * Carries the train or shunted group behind a cleared signal on to the end of its route, and takes
 * it back when the route is revoked. A train is written into the end track as a number with an "@"
 * mark, or appended to the list of a line track; a shunted group is copied as a seven-character
 * item from one occupancy text to another. Announcing works outwards, each link leaving behind
 * what the next cleared signal reads as its own train or group; revoking follows the chain
 * outwards first and undoes the links on the way back. All of this lives in the track tables, so a
 * revocation recognises an announcement by the marks and numbers it left, and needs the signal's
 * route reference and slot still in place.
 */
#include "traffic/route_announcements.h"

#include <algorithm>
#include <cstdlib>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "layout/track_model.h"
#include "traffic/signal_indications.h"
#include "traffic/time_arithmetic.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using SH = ShuntSignal::Field;
using ST = StationTrack::Field;
using LT = LineTrack::Field;
using LB = LineBlock::Field;
using LS = LineSignal::Field;

constexpr std::size_t kListed = 10;  // trains a line track lists
// A "#" item is the marker, one state character ("=", "<" or ">") and five digits, as in
// "#=00012".
constexpr std::size_t kItem = 7;     // characters of an occupancy item other than "@"

// For shunting, an 'L' movement takes the leftmost item of a text and enters the next text at its
// right end; an 'S' movement takes the rightmost and enters at the left end.
char DirectionOf(std::int64_t flags) {
    return (flags & kSignalDirection) != 0 ? 'L' : 'S';
}

// A main signal's code is 1000 + its index. This and the three lookups below give null for a code
// of another kind, so a caller can try them in turn on any link or route end.
Signal* MainSignal(Sim& sim, int code) {
    return KindOf(code) == CodeKind::kSignal ? sim.track.signals.Find(IndexOf(code)) : nullptr;
}
ShuntSignal* ShuntSignalOf(Sim& sim, int code) {
    return KindOf(code) == CodeKind::kShuntSignal ? sim.track.shuntSignals.Find(IndexOf(code))
                                                  : nullptr;
}
StationTrack* StationTrackOf(Sim& sim, int code) {
    return KindOf(code) == CodeKind::kStationTrack ? sim.track.stationTracks.Find(IndexOf(code))
                                                   : nullptr;
}
LineTrack* LineTrackOf(Sim& sim, int code) {
    return KindOf(code) == CodeKind::kLineTrack ? sim.track.lineTracks.Find(IndexOf(code))
                                                : nullptr;
}

// A train route's reference: 1000, 11000 or 5000 + slot, the sign ignored.
bool HoldsTrainRoute(const Signal& s) {
    // A reference of -11042 gives group 11 and counts, with slot 42; 2007 gives group 2, a
    // shunting route, and does not.
    const auto group = std::abs(s.Get(SG::RouteRef)) / 1000;
    return group == 1 || group == 11 || group == 5;
}

bool ShowsTrainProceed(const Signal& s) {
    return s.Get(SG::Aspect) == StateColour::TrainProceed;
}

// A cleared train route beyond: the next signal holds a set route and shows proceed.
bool ClearedOnward(const Signal* n) {
    // The sign counts here, unlike in HoldsTrainRoute: a negative reference ends the chain even if
    // the signal shows proceed.
    return n != nullptr && n->Get(SG::RouteRef) > 0 && ShowsTrainProceed(*n);
}

// The stored count is capped at the ten places of the list, so that count - 1 stays a valid index
// once zero has been ruled out.
int ListCount(const LineTrack& k) {
    return static_cast<int>(std::min<std::int64_t>(k.Get(LT::TrainCount), kListed));
}
// `i` counts from 0. A negative one would wrap to a huge index, so the callers rule out an empty
// list or clamp first.
int Listed(const LineTrack& k, int i) {
    return static_cast<int>(k.Get(LT::TrainList, static_cast<std::size_t>(i)));
}
// Tells which end of the train list belongs to which end of the line: with the bit set, a signal
// facing 'L' gets the first train and one facing 'S' the last; with it clear, the other way round.
bool LineDirectionBit(const LineTrack& k) {
    return (k.Get(LT::State) & kLineDirection) != 0;
}

// The occupancy text of a station track or a siding, read and written by its code.
std::string OccupancyText(Sim& sim, int code) {
    if (const StationTrack* t = StationTrackOf(sim, code)) return t->Text(ST::Marks);
    if (KindOf(code) == CodeKind::kSiding) {
        if (const Siding* s = sim.track.sidings.Find(IndexOf(code)))
            return s->Text(Siding::Field::Contents);
    }
    // Line tracks keep a list instead of a text, so they and unknown codes read as empty here, and
    // a store to them does nothing.
    return {};
}
void StoreOccupancyText(Sim& sim, int code, const std::string& text) {
    // A text past the limit is not stored: a cut could take an item or the train's mark.
    if (text.size() > kOccupancyTextLength) return;
    if (StationTrack* t = StationTrackOf(sim, code)) {
        t->SetText(ST::Marks, text);
    } else if (KindOf(code) == CodeKind::kSiding) {
        if (Siding* s = sim.track.sidings.Find(IndexOf(code)))
            s->SetText(Siding::Field::Contents, text);
    }
}

// These three open a seven-character item. The "@" of a train is a single character and no item,
// so it is searched for separately.
bool IsMarker(char c) {
    return c == '#' || c == '*' || c == '+';
}
// Positions from 1 (0 none): the leftmost and the rightmost item marker, and the train mark.
struct TextMarks {
    std::size_t left = 0;
    std::size_t right = 0;
    std::size_t train = 0;
};
// "#=00012@#=00034" gives left 1, train 8 and right 9. As positions count from 1, the marker
// itself is at index position - 1 and the item's state character at index position.
TextMarks MarksOf(std::string_view text) {
    TextMarks m;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsMarker(text[i])) {
            if (m.left == 0) m.left = i + 1;
            m.right = i + 1;
        }
        if (text[i] == '@' && m.train == 0) m.train = i + 1;
    }
    return m;
}

void RemoveFirstTrainMark(std::string& text) {
    if (const auto at = text.find('@'); at != std::string::npos) text.erase(at, 1);
}

void ClearTrackBox(Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    const int x = static_cast<int>(t->Get(ST::X));
    const int y = static_cast<int>(t->Get(ST::Y));
    BoxFilled(sim.surface, x, y - 3, x + 30, y + 5, 0);
}

// The train on the track behind a signal facing `w`: a station track's train; on a line
// track the first listed, or the last when several are listed and the signal faces the
// line's far end.
int TrainBehind(Sim& sim, int track, char w) {
    if (const StationTrack* t = StationTrackOf(sim, track))
        return static_cast<int>(t->Get(ST::Train));
    if (const LineTrack* k = LineTrackOf(sim, track)) {
        const int count = ListCount(*k);
        if (count == 0) return 0;
        const bool bit = LineDirectionBit(*k);
        // With trains 7 and 9 listed and the bit set, a signal facing 'S' gets 9 and one facing
        // 'L' gets 7.
        if (count > 1 && ((w == 'S' && bit) || (w == 'L' && !bit))) return Listed(*k, count - 1);
        return Listed(*k, 0);
    }
    return 0;
}

// The line block at the end of a line track that a movement in direction `d` enters.
LineBlock* EntryBlock(Sim& sim, const LineTrack& k, char d) {
    // On a line track of one block both fields name the same block, so the direction makes no
    // difference there.
    return sim.track.lineBlocks.Find(
        static_cast<int>(k.Get(d == 'S' ? LT::FirstBlock : LT::LastBlock)));
}

// Announcements run along chains of routes; a chain never holds more routes than there
// are signals, whatever the data say.
int ChainLimit(const Sim& sim) {
    // Each link compares its depth with this limit before doing any work, so a ring of cleared
    // signals comes to an end instead of recursing for ever.
    return static_cast<int>(sim.track.signals.Count() + sim.track.shuntSignals.Count()) + 1;
}

void AnnounceTrain(Sim& sim, int signalCode, int depth);
void RevokeTrain(Sim& sim, int signalCode, int depth);
void AnnounceShunt(Sim& sim, int signalCode, int depth);
void RevokeShunt(Sim& sim, int signalCode, int depth);

// The aspect and the views are brought up to date even when no train stands behind the signal.
// After that the train is looked up and written at the end of the route, where the next signal, if
// it is cleared, finds it as the train behind itself.
void AnnounceTrain(Sim& sim, int signalCode, int depth) {
    Signal* a = MainSignal(sim, signalCode);
    if (a == nullptr || !HoldsTrainRoute(*a) || depth > ChainLimit(sim)) return;
    const int signal = IndexOf(signalCode);
    const int slot = static_cast<int>(std::abs(a->Get(SG::RouteRef)) % 1000);
    const int behind = FirstLinkInDirection(*a);
    const RouteEndResult end = RouteEnd(sim, 1, signal, slot);
    const char w = DirectionOf(a->Get(SG::Flags));
    // Only a main signal can be the next signal of a train route: the code at the far
    // end of the end track may name a shunting signal, which is no signal for trains.
    Signal* n = MainSignal(sim, end.nextSignal);
    const int next = n != nullptr ? IndexOf(end.nextSignal) : 0;

    // The aspect is set first from the speed of this route alone; the adaptation to what the next
    // signal shows builds on it and has to come afterwards.
    SetSignalAspect(sim, signal, RouteMeasure(sim, signal).speedCode, next);
    StationTrack* endTrack = StationTrackOf(sim, end.end);
    LineTrack* endLine = LineTrackOf(sim, end.end);
    // With more than one block on the line, the signal at the far end has no say in the aspect
    // shown here.
    const bool singleBlock =
        endLine != nullptr && endLine->Get(LT::FirstBlock) == endLine->Get(LT::LastBlock);
    if (ClearedOnward(n) && (endTrack != nullptr || singleBlock))
        AdaptAspect(sim, signal, n->Text(SG::AspectCode), true);
    RefreshApproachSignal(sim, signal);
    RefreshSignalView(sim, 1, signal);

    const int g = TrainBehind(sim, behind, w);
    if (g == 0) return;
    if (endTrack != nullptr) {
        // The number has to be in place before the chain runs on, because the next signal finds
        // its train through this field.
        endTrack->Set(ST::Train, g);
        endTrack->Set(ST::ExpectedTrain, g);
        // The train mark goes in where the train will stand, beside what stands there
        // already (a locomotive, parked vehicles); it never replaces them.
        std::string text = endTrack->Text(ST::Marks);
        // A track bears one train mark at most from here: announcing the same route again finds
        // the "@" and adds no second one.
        if (text.find('@') == std::string::npos && text.size() < kOccupancyTextLength)
            text = end.direction == 'S' ? text + '@' : '@' + text;
        endTrack->SetText(ST::Marks, text);
        DrawStationTrackBox(sim, IndexOf(end.end), ColourOf(StateColour::TrainProceed), 0);
    } else if (endLine != nullptr) {
        const int count = ListCount(*endLine);
        // The list holds ten trains; a full line takes no further announcement.
        if (count >= static_cast<int>(kListed)) return;
        // The count is also the first free index: with three trains listed, the new one goes to
        // index 3 and the count becomes 4.
        endLine->Set(LT::TrainList, g, static_cast<std::size_t>(count));
        endLine->Set(LT::TrainCount, count + 1);
        if (LineBlock* b = EntryBlock(sim, *endLine, end.direction)) b->Set(LB::BlockTrain, g);
        DrawLineTrackTrains(sim, IndexOf(end.end), true);
        DrawLineTrack(sim, IndexOf(end.end));
        // The line signal is told of the train while it is the first or second on the line; from
        // the third on nothing is recorded.
        if (count + 1 < 3) RecordLineSignalTrain(sim, signalCode, end.nextSignal, g);
        // Other trains are ahead on the line and the signal at its far end is theirs first, so the
        // announcement stops here.
        if (count + 1 > 1) return;
    } else {
        return;
    }
    if (ClearedOnward(n)) AnnounceTrain(sim, 1000 + next, depth + 1);
}

// Undoes AnnounceTrain from the far end back. The route reference must still be in the signal,
// since both the slot and the end of the route are worked out from it.
void RevokeTrain(Sim& sim, int signalCode, int depth) {
    Signal* a = MainSignal(sim, signalCode);
    if (a == nullptr || !HoldsTrainRoute(*a) || depth > ChainLimit(sim)) return;
    const int signal = IndexOf(signalCode);
    // A route can also be revoked while its signal still shows proceed, as TrainLeavesSignal does
    // for the opposite signal; the aspect code is then left alone.
    if (a->Get(SG::Aspect) == StateColour::Stop) a->SetText(SG::AspectCode, "00");
    RefreshApproachSignal(sim, signal);
    RefreshSignalView(sim, 1, signal);

    const int behind = FirstLinkInDirection(*a);
    // With no train behind, this signal announced nothing, so whatever stands at the end of its
    // route must not be touched. The empty line track below is the same case.
    if (const StationTrack* t = StationTrackOf(sim, behind); t != nullptr && t->Get(ST::Train) == 0)
        return;
    if (const LineTrack* k = LineTrackOf(sim, behind); k != nullptr && ListCount(*k) == 0) return;
    const int slot = static_cast<int>(std::abs(a->Get(SG::RouteRef)) % 1000);
    const RouteEndResult end = RouteEnd(sim, 1, signal, slot);
    const char w = DirectionOf(a->Get(SG::Flags));
    Signal* n = MainSignal(sim, end.nextSignal);
    StationTrack* endTrack = StationTrackOf(sim, end.end);
    LineTrack* endLine = LineTrackOf(sim, end.end);
    // The chain comes before this link is undone: the next signal looks for the train on the end
    // track and would turn back at once if that were already empty. The count of 1 on a line track
    // mirrors the announcement, which runs on only for the first train listed.
    if (ClearedOnward(n) &&
        (endTrack != nullptr || (endLine != nullptr && ListCount(*endLine) == 1)))
        RevokeTrain(sim, end.nextSignal, depth + 1);

    // Tested for zero only. A signal with neither a station track nor a line track behind it loses
    // its next signal below and goes no further.
    int e = 0;
    if (const StationTrack* t = StationTrackOf(sim, behind))
        e = static_cast<int>(t->Get(ST::Train));
    if (const LineTrack* k = LineTrackOf(sim, behind)) e = Listed(*k, 0);
    a->Set(SG::NextSignal, 0);
    if (e == 0) return;
    // The slot is a remainder of 1000 and may lie outside the table, so it is checked before it is
    // used as an index.
    if (slot >= 1 && slot <= kTrainRouteSlots) RouteSlotAt(sim, 'V', slot).trainState = 0;

    if (endTrack != nullptr) {
        std::string text = endTrack->Text(ST::Marks);
        // The "@" is the sign that a train is marked here; without it the number, the expected
        // train and the picture stay as they are.
        if (text.find('@') == std::string::npos) return;
        RemoveFirstTrainMark(text);
        endTrack->SetText(ST::Marks, text);
        endTrack->Set(ST::Train, 0);
        endTrack->Set(ST::ExpectedTrain, 0);
        ClearTrackBox(sim, IndexOf(end.end));
    } else if (endLine != nullptr) {
        // The entry block and the list entry that the announcement wrote, and no other: a
        // full line track took no announcement, and its last train is a real one.
        const int announced = TrainBehind(sim, behind, w);
        const int count = ListCount(*endLine);
        if (count == 0 || Listed(*endLine, count - 1) != announced) return;
        if (LineBlock* b = EntryBlock(sim, *endLine, end.direction)) {
            // The block is emptied only if it still holds the announced train; another number
            // there is left standing.
            if (b->Get(LB::BlockTrain) == announced) b->Set(LB::BlockTrain, 0);
        }
        DropLastLineTrain(sim, IndexOf(end.end));
    }
}

// Shunting: the item of the start track's occupancy text that a route moves.
struct ShuntStart {
    bool fromShuntSignal = false;
    // Counts in the shunting signals when fromShuntSignal is set, in the main signals otherwise.
    // The slot goes with it, in table 'P' or 'H'.
    int index = 0;
    int slot = 0;
    char direction = 'S';  // the signal's own direction
    int behind = 0;        // the start track
    // Its direction can differ from the one above when the route passes a section that swaps the
    // links. The shunting functions use only its end and its next signal, and take the signal's
    // own direction for the texts.
    RouteEndResult end;
};

// The shunting route of a main signal (2000 + slot) or a shunting signal (3000 + slot).
bool ShuntRouteOf(Sim& sim, int signalCode, ShuntStart& s) {
    s.index = IndexOf(signalCode);
    if (const Signal* m = MainSignal(sim, signalCode)) {
        const auto ref = std::abs(m->Get(SG::RouteRef));
        // A main signal set for a train, say 1005, is refused here, so the shunting functions
        // leave it alone; 2005 and -2005 both give slot 5. On false, `s` may be partly filled and
        // must not be used.
        if (ref / 1000 != 2) return false;
        s.slot = static_cast<int>(ref % 1000);
        if (s.slot < 1 || s.slot > kSignalShuntRouteSlots) return false;
        s.direction = DirectionOf(m->Get(SG::Flags));
        s.behind = FirstLinkInDirection(*m);
        s.end = RouteEnd(sim, 2, s.index, s.slot);
        return true;
    }
    if (const ShuntSignal* p = ShuntSignalOf(sim, signalCode)) {
        const auto ref = std::abs(p->Get(SH::RouteRef));
        if (ref / 1000 != 3) return false;
        s.fromShuntSignal = true;
        s.slot = static_cast<int>(ref % 1000);
        if (s.slot < 1 || s.slot > kShuntSignalRouteSlots) return false;
        s.direction = DirectionOf(p->Get(SH::Flags));
        s.behind = FirstLinkInDirection(*p);
        s.end = RouteEnd(sim, 3, s.index, s.slot);
        return true;
    }
    return false;
}

// Indexes without a check, so `s` must come from a ShuntRouteOf that returned true; that is where
// the slot's range is tested.
RouteSlot& ShuntSlot(Sim& sim, const ShuntStart& s) {
    return RouteSlotAt(sim, s.fromShuntSignal ? 'P' : 'H', s.slot);
}

// The group length (units of 10 m) of an occupancy item; -1 when it tells none.
int ItemLength(const Sim& sim, std::string_view item) {
    // "*" stands for 20 m whatever follows it, "+=00007" tells 70 m by its last two digits, and
    // "#=00012" takes the length of train 12. A shortened item tells nothing.
    if (item.size() < kItem) return -1;
    if (item[0] == '*') return 2;
    if (item[0] == '+') return std::atoi(std::string(item.substr(5, 2)).c_str());
    if (item[0] == '#') {
        const int train = std::atoi(std::string(item.substr(2, 5)).c_str());
        return TrainLength(sim, train);
    }
    return -1;
}

// The next signal of a shunting route runs the announcement on when it is cleared for
// shunting too.
bool ShuntSignalCleared(Sim& sim, int code) {
    const ShuntSignal* p = ShuntSignalOf(sim, code);
    return p != nullptr && p->Char(SH::Status) == 'P';
}
bool MainSignalClearedForShunting(Sim& sim, int code) {
    const Signal* m = MainSignal(sim, code);
    if (m == nullptr || m->Get(SG::RouteRef) <= 0) return false;
    const std::string c = m->Text(SG::AspectCode);
    return c.size() == 2 && c[1] == 'P';
}

// A main signal used for shunting shows "0P" or "00", a shunting signal 'P' or '0'.
void SetShuntAspect(Sim& sim, int index, bool fromShuntSignal, bool clear) {
    // The tables are indexed directly, so the index must have passed ShuntRouteOf, which the
    // callers run first.
    if (fromShuntSignal) {
        sim.track.shuntSignals[index].SetChar(SH::Status, clear ? 'P' : '0');
        RefreshSignalView(sim, 2, index);
    } else {
        sim.track.signals[index].SetText(SG::AspectCode, clear ? "0P" : "00");
        RefreshSignalView(sim, 1, index);
    }
}

// Copies the group into the end track's text and marks the original as announced; the original
// stays in its place until ShuntLeaves takes it out. The signal is cleared even when there is no
// group to move.
void AnnounceShunt(Sim& sim, int signalCode, int depth) {
    ShuntStart s;
    if (depth > ChainLimit(sim) || !ShuntRouteOf(sim, signalCode, s)) return;
    const auto ref = s.fromShuntSignal ? sim.track.shuntSignals[s.index].Get(SH::RouteRef)
                                       : sim.track.signals[s.index].Get(SG::RouteRef);
    // ShuntRouteOf ignores the sign, an announcement does not: with a reference of -2005 the
    // signal is not cleared.
    if (ref <= 0) return;
    SetShuntAspect(sim, s.index, s.fromShuntSignal, true);

    std::string start = OccupancyText(sim, s.behind);
    const TextMarks m = MarksOf(start);
    if (m.left == 0) return;
    std::size_t at = 0;
    // A group may leave only on the side where the train does not stand in its way. In "#=00012@"
    // the item is at 1 and the train at 8, so an 'L' route takes the item, while an 'S' route
    // finds the train in front and takes nothing.
    if (s.direction == 'L' && (m.left < m.train || m.train == 0)) at = m.left;
    if (s.direction == 'S' && m.train < m.right) at = m.right;
    // Nothing on the side the route leaves to: nothing is announced and nothing marked.
    if (at == 0) return;
    const std::string item = start.substr(at - 1, kItem);
    // Room is tested before anything is written: the store would drop an overlong end text, and
    // the start track would still be marked as if the group had been announced.
    std::string endText = OccupancyText(sim, s.end.end);
    // A whole item or none: a text full to the brim takes no further group.
    if (item.size() < kItem || endText.size() + kItem > kOccupancyTextLength) return;
    if (const int length = ItemLength(sim, item); length >= 0) {
        std::string& text = ShuntSlot(sim, s).text;
        // The last character of the route text carries the length as one byte, hence the limit of
        // 255. RouteElementCodes leaves the last three characters out, so the element codes are
        // not disturbed.
        if (!text.empty()) text.back() = static_cast<char>(std::clamp(length, 0, 255));
    }
    endText = s.direction == 'L' ? endText + item : item + endText;
    // `at` counts from 1, so this index is the character after the marker. For an 'L' route
    // "#=00012" becomes "#<00012" here, while the copy at the end keeps its "=".
    if (start[at] == '=') start[at] = s.direction == 'L' ? '<' : '>';
    StoreOccupancyText(sim, s.behind, start);
    StoreOccupancyText(sim, s.end.end, endText);
    // Exactly one item means that the end track was empty before. With anything else standing
    // there the group goes no further, and neither does the chain.
    if (endText.size() != kItem) return;
    if (ShuntSignalCleared(sim, s.end.nextSignal) ||
        MainSignalClearedForShunting(sim, s.end.nextSignal)) {
        AnnounceShunt(sim, s.end.nextSignal, depth + 1);
    }
}

// Finds the announced item by its "<" or ">" and takes the copy out of the end text. Both texts
// are changed in local copies and stored last, after the rest of the chain has been revoked.
void RevokeShunt(Sim& sim, int signalCode, int depth) {
    ShuntStart s;
    if (depth > ChainLimit(sim) || !ShuntRouteOf(sim, signalCode, s)) return;
    const bool stop = s.fromShuntSignal
                          ? sim.track.shuntSignals[s.index].Get(SH::Aspect) == StateColour::Stop
                          : sim.track.signals[s.index].Get(SG::Aspect) == StateColour::Stop;
    if (stop) SetShuntAspect(sim, s.index, s.fromShuntSignal, false);

    std::string start = OccupancyText(sim, s.behind);
    std::string endText = OccupancyText(sim, s.end.end);
    const TextMarks t = MarksOf(start);
    const TextMarks e = MarksOf(endText);
    if (t.left == 0) return;
    // Taken before the copy is erased, while the length still tells whether the group was the only
    // thing on the end track.
    const bool wasAlone = endText.size() == kItem;
    // The copy is taken off the end of the text where the announcement put it, by the
    // signal's own direction as the announcement used it, and only while the start track
    // still holds the item marked as announced.
    if (s.direction == 'L') {
        // The copy of an 'L' route is the rightmost item of the end text, and must lie to the
        // right of any train: "@#=00012" has the train at 1 and the item at 2, and becomes "@".
        const auto mark = start.find('<');
        if (mark != std::string::npos && (t.train >= t.left || t.train == 0) &&
            ((e.train > 0 && e.train < e.right) || (e.right != 0 && e.train == 0))) {
            endText.erase(e.right - 1, kItem);
        }
        // The mark is taken back even when no copy was found at the end, so the item can be
        // announced afresh.
        if (mark != std::string::npos) start[mark] = '=';
    } else {
        // The mirror of the case above: the rightmost ">" at the start, and the leftmost item at
        // the end, left of any train, so that "#=00012@" becomes "@".
        const auto mark = start.rfind('>');
        if (mark != std::string::npos && t.right != 0 && (t.right >= t.train || t.train == 0) &&
            ((e.left > 0 && e.left < e.train) || (e.left != 0 && e.train == 0))) {
            endText.erase(e.left - 1, kItem);
        }
        if (mark != std::string::npos) start[mark] = '=';
    }
    // The stored end text still holds the copy at this point, and the next signal needs it there
    // as the group on its own start track. What that call writes to this track is replaced by the
    // stores below.
    if (wasAlone) {
        if (MainSignalClearedForShunting(sim, s.end.nextSignal) ||
            ShuntSignalCleared(sim, s.end.nextSignal)) {
            RevokeShunt(sim, s.end.nextSignal, depth + 1);
        }
    }
    StoreOccupancyText(sim, s.behind, start);
    StoreOccupancyText(sim, s.end.end, endText);
    if (!s.fromShuntSignal) sim.track.signals[s.index].Set(SG::NextSignal, 0);
}

// Turns the announcement into the real move: the signal goes back to stop, the marked original is
// erased from the start text and the copy at the end becomes the group itself.
void ShuntLeaves(Sim& sim, int signalCode) {
    ShuntStart s;
    if (!ShuntRouteOf(sim, signalCode, s)) return;
    if (s.fromShuntSignal) {
        ShuntSignal& p = sim.track.shuntSignals[s.index];
        p.Set(SH::ClearingLimit, 0);
        p.Set(SH::ExpectedTime, kNever);
    } else {
        sim.track.signals[s.index].Set(SG::ClearingLimit, 0);
    }
    SetShuntAspect(sim, s.index, s.fromShuntSignal, false);
    std::string start = OccupancyText(sim, s.behind);
    // When the group is alone on its track, the route at the other end may have announced it too,
    // and that has to be withdrawn before the group is gone. For a shunting signal this is done on
    // sidings only.
    if (start.size() == kItem && (!s.fromShuntSignal || KindOf(s.behind) == CodeKind::kSiding))
        RevokeShuntBeyond(sim, signalCode, s.behind);
    // Read again because the revocation may have rewritten the text; erasing from the older copy
    // would bring its marks back.
    start = OccupancyText(sim, s.behind);
    // The group that leaves is the item announced to leave, found by its mark; the train
    // mark and the other items stay where they are.
    const auto mark = s.direction == 'L' ? start.find('<') : start.rfind('>');
    // The mark is the second character of its item, so the item begins one place earlier: in
    // "#<00012" the mark is at index 1 and the seven characters from index 0 go.
    if (mark != std::string::npos && mark >= 1) start.erase(mark - 1, kItem);
    StoreOccupancyText(sim, s.behind, start);
    std::string endText = OccupancyText(sim, s.end.end);
    if (s.direction == 'L') {
        // The group came in at the right end, so its state character is the sixth from the end:
        // index 2 in "@#=00012". For an 'S' route the item is the first in the text and the
        // character is at index 1.
        if (endText.size() >= kItem) endText[endText.size() - 6] = '=';
    } else if (endText.size() >= 2) {
        endText[1] = '=';
    }
    StoreOccupancyText(sim, s.end.end, endText);
}

}  // namespace

// Four characters make one code and the last three are left out: "10052007xyz" has 11 characters,
// (11 - 3) / 4 = 2, and gives 1005 and 2007. A character that is no digit counts as 0, so " 105"
// gives 105.
std::vector<int> RouteElementCodes(std::string_view text) {
    std::vector<int> codes;
    if (text.size() < 3) return codes;
    const std::size_t count = (text.size() - 3) / 4;
    for (std::size_t k = 0; k < count; ++k) {
        int code = 0;
        for (std::size_t i = 4 * k; i < 4 * k + 4; ++i) {
            const char c = text[i];
            code = c >= '0' && c <= '9' ? code * 10 + (c - '0') : code * 10;
        }
        codes.push_back(code);
    }
    return codes;
}

// Table 1 reads the 'V' slots and 2 the 'H' slots, both with a main signal's index; 3 reads the
// 'P' slots with a shunting signal's index. A bad slot or signal gives the default result, and a
// free slot gives the direction alone.
RouteEndResult RouteEnd(const Sim& sim, int table, int signal, int slot) {
    RouteEndResult r;
    const char letter = table == 1 ? 'V' : table == 2 ? 'H' : 'P';
    if (slot < 1 || slot > RouteTableSize(letter)) return r;
    std::int64_t flags = 0;
    if (table == 3) {
        const ShuntSignal* p = sim.track.shuntSignals.Find(signal);
        if (p == nullptr) return r;
        flags = p->Get(SH::Flags);
    } else {
        const Signal* s = sim.track.signals.Find(signal);
        if (s == nullptr) return r;
        flags = s->Get(SG::Flags);
    }
    r.direction = DirectionOf(flags);
    const RouteSlot& route = RouteSlotAt(sim, letter, slot);
    if (SlotFree(route)) return r;
    const std::vector<int> codes = RouteElementCodes(route.text);
    for (const int code : codes) {
        if (KindOf(code) != CodeKind::kTrackSection) continue;
        const TrackSection* t = sim.track.trackSections.Find(IndexOf(code));
        // The first section with swapped links turns the direction and the search ends there, so a
        // second one on the same route does not turn it back.
        if (t != nullptr && (t->Get(TrackSection::Field::Flags) & kSectionSwapLinks) != 0) {
            r.direction = r.direction == 'L' ? 'S' : 'L';
            break;
        }
    }
    if (codes.empty()) return r;
    r.end = codes.back();
    // Link 4 is the end a movement in direction 'S' runs towards, link 1 the end for 'L'. The
    // direction after a swap is used, since the end track lies beyond that section.
    const int slotAtEnd = r.direction == 'S' ? 4 : 1;
    switch (KindOf(r.end)) {
        case CodeKind::kStationTrack:
            if (const auto* t = sim.track.stationTracks.Find(IndexOf(r.end)))
                r.nextSignal = t->Link(slotAtEnd);
            break;
        case CodeKind::kLineTrack:
            if (const auto* t = sim.track.lineTracks.Find(IndexOf(r.end)))
                r.nextSignal = t->Link(slotAtEnd);
            break;
        case CodeKind::kSiding:
            if (const auto* t = sim.track.sidings.Find(IndexOf(r.end)))
                r.nextSignal = t->Link(slotAtEnd);
            break;
        default:
            break;
    }
    return r;
}

// Besides the train standing behind the signal this also accepts one that is merely expected on a
// station track, which the announcements do not.
RouteTrainResult RouteTrainOf(Sim& sim, int signalCode) {
    RouteTrainResult r;
    const Signal* a = MainSignal(sim, signalCode);
    const ShuntSignal* p = ShuntSignalOf(sim, signalCode);
    if (a == nullptr && p == nullptr) return r;
    const int behind = a != nullptr ? FirstLinkInDirection(*a) : FirstLinkInDirection(*p);
    const char w = DirectionOf(a != nullptr ? a->Get(SG::Flags) : p->Get(SH::Flags));
    if (const StationTrack* t = StationTrackOf(sim, behind)) {
        r.train = static_cast<int>(t->Get(ST::Train));
        if (r.train == 0) r.train = static_cast<int>(t->Get(ST::ExpectedTrain));
    } else if (const LineTrack* k = LineTrackOf(sim, behind)) {
        const bool bit = LineDirectionBit(*k);
        const int count = ListCount(*k);
        // The maximum makes an empty list read index 0 instead of -1.
        r.train = (bit && w == 'L') || (!bit && w == 'S') ? Listed(*k, 0)
                                                          : Listed(*k, std::max(count, 1) - 1);
    }
    const TrainRecord* record = FindTrain(sim, r.train);
    if (record == nullptr || SlotFree(*record)) {
        // The whole result is reset, the number included, so that the caller does not get the
        // number of a free or unknown train.
        r = RouteTrainResult{};
        return r;
    }
    const std::string text = record->Text(TrainRecord::Field::Text);
    // Text positions count from 1, hence the - 1. A text too short to hold an itinerary gives an
    // empty one.
    r.itinerary = text.size() >= train_text::kItinerary ? text.substr(train_text::kItinerary - 1)
                                                        : std::string();
    const char entry = TextAt(text, train_text::kEntry);
    bool named = false;
    // A cell of the itinerary is three characters long and begins with the station letter, so the
    // letters stand at 0, 3, 6 and so on.
    for (std::size_t i = 0; i < r.itinerary.size(); i += 3)
        named = named || r.itinerary[i] == entry;
    // An entry station that no cell names is put in front as a cell of its own, its letter
    // followed by two zero bytes, which keeps the step of three intact.
    if (entry != ' ' && entry != 0 && !named)
        r.itinerary = std::string{entry, '\0', '\0'} + r.itinerary;
    r.platform = TextAt(text, 30) == 'T';
    r.endAndCheck = TextPart(text, train_text::kEnd, train_text::kEnd + 1);
    return r;
}

int RouteTrain(Sim& sim, int signalCode) {
    return RouteTrainOf(sim, signalCode).train;
}

// No timetable value goes with a train route here.
int RouteTimetableValue(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

void AnnounceTrainRoute(Sim& sim, int signalCode) {
    AnnounceTrain(sim, signalCode, 0);
}

void RevokeTrainRoute(Sim& sim, int signalCode) {
    RevokeTrain(sim, signalCode, 0);
}

void RecordLineSignalTrain(Sim& sim, int signalCode, int nextSignalCode, int train) {
    if (train == 0 || KindOf(nextSignalCode) != CodeKind::kSignal) return;
    const Signal* a = MainSignal(sim, signalCode);
    const TrainRecord* record = FindTrain(sim, train);
    if (a == nullptr || record == nullptr) return;
    LineSignal* entry = nullptr;
    for (LineSignal& e : sim.track.lineSignals) {
        // The loop runs to the end, so when several line signals name the same signal the last of
        // them takes the entry.
        if (e.Get(LS::SignalIndex) == IndexOf(nextSignalCode)) entry = &e;
    }
    if (entry == nullptr) return;
    // The first letter of the signal's name is used as the station whose departure is looked up in
    // the itinerary; without a name a blank is looked up.
    const std::string name = a->Text(SG::Name);
    const std::string text = record->Text(TrainRecord::Field::Text);
    const std::string cells =
        text.size() >= train_text::kItinerary ? text.substr(train_text::kItinerary - 1) : "";
    entry->Set(LS::AnnouncementTime, sim.run.SimClock);
    entry->SetText(LS::DepartureTime,
                   TimeAtStation(TextPart(text, train_text::kTime, train_text::kTime + 3), cells,
                                 name.empty() ? ' ' : name[0], StationTime::Departure));
    entry->Set(LS::Train, train);
}

// The order matters: the signal at the other end of the track is revoked while the leaving train
// is still recorded there, because RevokeTrain does nothing for an empty track. After that the
// train is taken off.
void TrainLeavesSignal(Sim& sim, int signalCode, int train) {
    (void)train;
    Signal* a = MainSignal(sim, signalCode);
    if (a == nullptr) return;
    const int signal = IndexOf(signalCode);
    a->SetText(SG::AspectCode, "00");
    a->Set(SG::ClearingLimit, 0);
    // An automatic signal keeps the end of its route after a train has passed; any other loses it.
    if ((a->Get(SG::Flags) & kSignalAutomatic) == 0) a->Set(SG::RouteEnd, 0);
    RefreshSignalView(sim, 1, signal);

    const int behind = FirstLinkInDirection(*a);
    // Links 1 and 4 are the two ends of the track; the one that is not this signal is the opposite
    // signal. It stays 0 when neither link names this signal.
    int other = 0;
    if (StationTrack* t = StationTrackOf(sim, behind)) {
        if (t->Link(4) == signalCode) other = t->Link(1);
        if (t->Link(1) == signalCode) other = t->Link(4);
    } else if (LineTrack* k = LineTrackOf(sim, behind)) {
        if (k->Link(4) == signalCode) other = k->Link(1);
        if (k->Link(1) == signalCode) other = k->Link(4);
    }
    Signal* o = MainSignal(sim, other);
    if (o != nullptr && ShowsTrainProceed(*o)) RevokeTrainRoute(sim, other);
    if (StationTrack* t = StationTrackOf(sim, behind)) {
        std::string text = t->Text(ST::Marks);
        RemoveFirstTrainMark(text);
        t->SetText(ST::Marks, text);
        t->Set(ST::Train, 0);
        t->Set(ST::Flags, t->Get(ST::Flags) & ~kTrackRoutePenalty);
        DrawStationTrackBox(sim, IndexOf(behind), ColourOf(StateColour::Occupied), 0);
    } else if (KindOf(behind) == CodeKind::kLineTrack) {
        DropFirstLineTrain(sim, IndexOf(behind));
        // The first train is off the list now, so the opposite signal is announced again for the
        // trains that remain.
        if (o != nullptr && ShowsTrainProceed(*o)) AnnounceTrainRoute(sim, other);
    }
}

void RevokeAtLineTrackEnds(Sim& sim, int lineTrack) {
    for (const int slot : {1, 4}) {
        const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
        if (k == nullptr) return;
        const int code = k->Link(slot);
        const Signal* s = MainSignal(sim, code);
        // With several trains on the line nothing is withdrawn. The single train must still be
        // listed when this runs, since both this count and RevokeTrain depend on it.
        if (s != nullptr && ShowsTrainProceed(*s) && k->Get(LT::TrainCount) == 1)
            RevokeTrainRoute(sim, code);
    }
}

// Frees the place that an announcement filled last: with three trains listed, index 2 is zeroed
// and the count becomes 2. The marks text is left alone, unlike in DropFirstLineTrain.
void DropLastLineTrain(Sim& sim, int lineTrack) {
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return;
    const int count = ListCount(*k);
    if (count == 0) return;
    k->Set(LT::TrainList, 0, static_cast<std::size_t>(count - 1));
    k->Set(LT::TrainCount, count - 1);
    DrawLineTrackTrains(sim, lineTrack, true);
}

// Goes through the main signals that have this track behind them. A shunting announcement is
// withdrawn and not made again, a train announcement is made for whatever train the track holds
// now.
void ReannounceTrackRoutes(Sim& sim, int trackCode) {
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (FirstLinkInDirection(s) != trackCode) continue;
        if (s.Get(SG::Aspect) == StateColour::ShuntProceed) RevokeShuntRoute(sim, 1000 + i);
        if (ShowsTrainProceed(sim.track.signals[i])) AnnounceTrainRoute(sim, 1000 + i);
    }
}

// AnnounceShunt takes either kind of signal. The test here, and in the functions that follow, ties
// each entry point to its own kind; a chain begun here may still run on through signals of both
// kinds.
void AnnounceShuntRoute(Sim& sim, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kSignal) AnnounceShunt(sim, signalCode, 0);
}

void AnnounceShuntSignalRoute(Sim& sim, int shuntSignalCode) {
    if (KindOf(shuntSignalCode) == CodeKind::kShuntSignal) AnnounceShunt(sim, shuntSignalCode, 0);
}

void RevokeShuntRoute(Sim& sim, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kSignal) RevokeShunt(sim, signalCode, 0);
}

void RevokeShuntSignalRoute(Sim& sim, int shuntSignalCode) {
    if (KindOf(shuntSignalCode) == CodeKind::kShuntSignal) RevokeShunt(sim, shuntSignalCode, 0);
}

void ShuntLeavesSignal(Sim& sim, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kSignal) ShuntLeaves(sim, signalCode);
}

void ShuntSignalLeaves(Sim& sim, int shuntSignalCode) {
    if (KindOf(shuntSignalCode) == CodeKind::kShuntSignal) ShuntLeaves(sim, shuntSignalCode);
}

// Looks from the signal across the track to its opposite end and revokes a shunting route that
// leaves there. A code that is no signal is treated as facing 'S'.
void RevokeShuntBeyond(Sim& sim, int signalCode, int trackCode) {
    char direction = 'S';
    if (const Signal* m = MainSignal(sim, signalCode)) direction = DirectionOf(m->Get(SG::Flags));
    if (const ShuntSignal* p = ShuntSignalOf(sim, signalCode))
        direction = DirectionOf(p->Get(SH::Flags));
    int far = 0;
    if (const StationTrack* t = StationTrackOf(sim, trackCode)) {
        // An 'S' movement leaves the track by link 4, so the opposite end is link 1; for 'L' it is
        // the reverse.
        far = t->Link(direction == 'S' ? 1 : 4);
    } else if (KindOf(trackCode) == CodeKind::kSiding) {
        if (const Siding* s = sim.track.sidings.Find(IndexOf(trackCode)))
            far = s->Link(direction == 'S' ? 1 : 4);
    }
    if (const Signal* m = MainSignal(sim, far);
        m != nullptr && m->Get(SG::Aspect) == StateColour::ShuntProceed)
        RevokeShuntRoute(sim, far);
    if (const ShuntSignal* p = ShuntSignalOf(sim, far);
        p != nullptr && p->Get(SH::Aspect) == StateColour::ShuntProceed) {
        RevokeShuntSignalRoute(sim, far);
    }
}

void DropFirstLineTrain(Sim& sim, int lineTrack) {
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    // An empty list has no first train; its count must not wrap round.
    if (k == nullptr || k->Get(LT::TrainCount) == 0) return;
    // The trains move up one place: 7, 9, 12 becomes 9, 12, and the last place is zeroed so that
    // it does not repeat its neighbour.
    for (std::size_t i = 0; i + 1 < kListed; ++i)
        k->Set(LT::TrainList, k->Get(LT::TrainList, i + 1), i);
    k->Set(LT::TrainList, 0, kListed - 1);
    k->Set(LT::TrainCount, k->Get(LT::TrainCount) - 1);
    // The marks text: a length byte, then two characters per listed train.
    auto marks = k->Area(LT::Marks);
    // The length byte is capped by the size of the area, so the copy cannot run past its end.
    const std::size_t length = std::min<std::size_t>(marks[0], marks.size() - 1);
    // With fewer than two characters there is no mark to drop, and length - 2 would wrap round.
    if (length > 1) {
        // With length 4, bytes 3 and 4 move to 1 and 2, bytes 3 and 4 are zeroed and the length
        // becomes 2. Copying forwards works on the overlap because the target lies before the
        // source.
        std::copy(marks.begin() + 3, marks.begin() + 1 + static_cast<std::ptrdiff_t>(length),
                  marks.begin() + 1);
        marks[length - 1] = 0;
        marks[length] = 0;
        marks[0] = static_cast<std::uint8_t>(length - 2);
    }
    DrawLineTrackTrains(sim, lineTrack, true);
}

}  // namespace kelvor
