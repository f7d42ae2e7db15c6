/*
 * Checks that the tables of the simulation agree with one another and describes the first
 * contradiction found. CheckInvariants runs the rules in a fixed order and stops at the first
 * Violation, which carries the rule's identifier and a message with the names and slot numbers
 * involved. The rules share no state and change nothing in the simulation; each scans its tables
 * anew. They start with the train table itself, go on to the places that refer to its slots, and
 * end with routes, turnouts, signals and the score. An empty result means that each rule passed.
 */
#include "sim/auto/invariants.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

std::string N(std::int64_t v) {
    return std::to_string(v);
}

// Trailing blanks are dropped and CP1250 becomes UTF-8, as for the other names put into messages.
std::string NameOf(const TrackSection& t) {
    return Utf8FromCp1250(TrimRight(t.Text(TS::Name)));
}

// A reference for which FindTrain gives no record counts as not live, just like one to a free
// slot, so callers need no range check of their own.
bool Live(const Sim& sim, std::int64_t train) {
    const TrainRecord* r = FindTrain(sim, static_cast<int>(train));
    return r != nullptr && !SlotFree(*r);
}

// Covers the five kinds accepted as a train's position. A code of any other kind counts as naming
// no element, even if something with that index exists.
bool ElementExists(const Sim& sim, std::int64_t code) {
    const int i = IndexOf(static_cast<int>(code));
    switch (KindOf(static_cast<int>(code))) {
        case CodeKind::kLineBlock:
            return sim.track.lineBlocks.Has(i);
        case CodeKind::kTrackSection:
            return sim.track.trackSections.Has(i);
        case CodeKind::kStationTrack:
            return sim.track.stationTracks.Has(i);
        case CodeKind::kLineTrack:
            return sim.track.lineTracks.Has(i);
        case CodeKind::kSiding:
            return sim.track.sidings.Has(i);
        default:
            return false;
    }
}

// Whether the first five characters of the train text hold more than blanks; read in place,
// as the check runs after every tick.
bool HasNumber(const TrainRecord& r) {
    const auto text = r.Area(TF::Text);
    // The first byte is the length and the text starts at index 1, so the loop runs from 1 up to
    // and including the length. The limit of size - 1 keeps a wrong length byte from leading
    // outside the field.
    const std::size_t length = std::min<std::size_t>({text[0], text.size() - 1, 5});
    for (std::size_t i = 1; i <= length; ++i) {
        if (text[i] != ' ') return true;
    }
    return false;
}

// The table has one slot per station track and line block; a free slot is wholly cleared
// and an occupied one carries a train number.
std::optional<Violation> TrainTable(const Sim& sim) {
    const auto& table = sim.trains.table;
    if (table.Count() != sim.track.trainSlotCount)
        return Violation{kRuleTrainTable,
                         "the table has " + N(static_cast<std::int64_t>(table.Count())) +
                             " slots, the track model " + N(sim.track.trainSlotCount)};
    // A freshly cleared record serves as the pattern. Comparing all its bytes shows a leftover in
    // any field of a free slot, not just in those that SlotFree looks at.
    TrainRecord cleared;
    ClearTrainRecord(cleared);
    for (std::size_t n = 1; n <= table.Count(); ++n) {
        const TrainRecord& r = table[static_cast<std::int64_t>(n)];
        if (SlotFree(r)) {
            if (r.bytes != cleared.bytes)
                return Violation{kRuleTrainTable, "free slot " + N(static_cast<std::int64_t>(n)) +
                                                      " is not cleared"};
        } else if (!HasNumber(r)) {
            return Violation{kRuleTrainTable, "slot " + N(static_cast<std::int64_t>(n)) +
                                                  " holds a train without a number"};
        }
    }
    return std::nullopt;
}

// The slot number is given along with the train number, because the tables refer to trains by slot
// and a message must lead back to the record.
std::string TrainName(const Sim& sim, std::int64_t train) {
    return "train " +
           Utf8FromCp1250(Trim(TextPart(TrainTextOf(sim, static_cast<int>(train)), 1, 5))) +
           " (slot " + N(train) + ")";
}

// Follows references in both directions: from each train to the element it stands on, then from
// station tracks and line blocks back to the train. It does not ask whether the two sides name
// each other, only that neither points at nothing.
std::optional<Violation> Positions(const Sim& sim) {
    const auto& table = sim.trains.table;
    for (std::size_t n = 1; n <= table.Count(); ++n) {
        const TrainRecord& r = table[static_cast<std::int64_t>(n)];
        if (SlotFree(r)) continue;
        const auto code = r.Get(TF::PositionCode);
        if (!ElementExists(sim, code))
            return Violation{kRulePosition, TrainName(sim, static_cast<std::int64_t>(n)) +
                                                " has the position code " + N(code) +
                                                ", which names no element"};
    }
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const StationTrack& t = sim.track.stationTracks[static_cast<std::int64_t>(n)];
        const auto train = t.Get(ST::Train);
        // A reference of 0 means that the track records no train.
        if (train != 0 && !Live(sim, train))
            return Violation{kRulePosition, "station track " +
                                                Utf8FromCp1250(TrimRight(t.Text(ST::Name))) +
                                                " records slot " + N(train) + ", which is free"};
    }
    for (std::size_t n = 1; n <= sim.track.lineBlocks.Count(); ++n) {
        // A block's train reference counts only while the entry time is set; one in a block
        // without an entry time is not looked at.
        const LineBlock& b = sim.track.lineBlocks[static_cast<std::int64_t>(n)];
        // A block holding a head names a train of the table.
        if (b.Get(LB::EntryTime) != 0 && b.Get(LB::BlockTrain) != 0 &&
            !Live(sim, b.Get(LB::BlockTrain)))
            return Violation{kRulePosition, "line block " + N(static_cast<std::int64_t>(n)) +
                                                " holds the head of slot " +
                                                N(b.Get(LB::BlockTrain)) + ", which is free"};
    }
    return std::nullopt;
}

// A list passes only if its first `count` places are filled with live trains and the rest are 0.
// Both the place of each entry and the number of entries are checked, which together rule out
// gaps.
std::optional<Violation> LineTrackLists(const Sim& sim) {
    constexpr std::size_t kListed = 10;
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        const std::string name = Utf8FromCp1250(TrimRight(k.Text(LT::Stations)));
        // A negative count turns into a very large value in this cast, so the single test against
        // ten catches it as well as a count of 11.
        const auto count = static_cast<std::size_t>(k.Get(LT::TrainCount));
        if (count > kListed)
            return Violation{kRuleLineTrackList, "line track " + name + " counts " +
                                                     N(static_cast<std::int64_t>(count)) +
                                                     " trains"};
        std::size_t listed = 0;
        for (std::size_t i = 0; i < kListed; ++i) {
            const auto train = k.Get(LT::TrainList, i);
            if (train == 0) continue;
            ++listed;
            // With a count of 2 and the list 5, 0, 9, slot 9 sits at index 2 and is reported here.
            // With 5, 0 and the same count this test passes, but one listed train against a count
            // of 2 is reported after the loop.
            if (i >= count || !Live(sim, train))
                return Violation{kRuleLineTrackList,
                                 "line track " + name + " lists slot " + N(train) + " at place " +
                                     N(static_cast<std::int64_t>(i + 1)) + " with a count of " +
                                     N(static_cast<std::int64_t>(count))};
        }
        if (listed != count)
            return Violation{kRuleLineTrackList, "line track " + name + " counts " +
                                                     N(static_cast<std::int64_t>(count)) +
                                                     " trains and lists " +
                                                     N(static_cast<std::int64_t>(listed))};
    }
    return std::nullopt;
}

// The elements of a registered route: its codes without the three closing characters.
std::vector<int> RouteCodes(const RouteSlot& slot) {
    // A free slot holds "*" and has no codes. Each code takes four characters, and dividing and
    // multiplying by 4 drops an incomplete one: a text of 15 characters leaves 12, three codes,
    // and so does one of 17.
    if (slot.text.size() < 3 || slot.text == "*") return {};
    return CodesOf(std::string_view(slot.text).substr(0, (slot.text.size() - 3) / 4 * 4));
}

// One train per place: a train stands on one station track, has its head in one block, is
// listed on one line track once, and the sections between the tails and heads of trains
// running through routes belong to one train each.
std::optional<Violation> OneTrainPerPlace(const Sim& sim) {
    // Indexed by train slot, each array keeps the number of the place where the train was first
    // found. Places are numbered from 1, so 0 can mean not found yet. There are three arrays
    // because a train may appear once in each kind of place.
    std::array<std::uint16_t, kMaxTrainSlots + 1> standing{};
    std::array<std::uint16_t, kMaxTrainSlots + 1> heads{};
    std::array<std::uint16_t, kMaxTrainSlots + 1> listed{};
    // Guards the array indexing below. References outside the range, 0 among them, are passed over
    // here; Positions and LineTrackLists deal with references to slots that hold no train.
    const auto inTable = [](std::int64_t t) {
        return t >= 1 && t <= static_cast<std::int64_t>(kMaxTrainSlots);
    };
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const auto t = sim.track.stationTracks[static_cast<std::int64_t>(n)].Get(ST::Train);
        if (!inTable(t)) continue;
        if (standing[static_cast<std::size_t>(t)] != 0)
            return Violation{kRuleOneTrainPerPlace,
                             TrainName(sim, t) + " stands on two station tracks"};
        standing[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(n);
    }
    for (std::size_t n = 1; n <= sim.track.lineBlocks.Count(); ++n) {
        const LineBlock& b = sim.track.lineBlocks[static_cast<std::int64_t>(n)];
        const auto t = b.Get(LB::BlockTrain);
        // As in Positions, a block without an entry time holds no head, so its train reference
        // must not be counted.
        if (b.Get(LB::EntryTime) == 0 || !inTable(t)) continue;
        if (heads[static_cast<std::size_t>(t)] != 0)
            return Violation{kRuleOneTrainPerPlace, TrainName(sim, t) + " has its head in blocks " +
                                                        N(heads[static_cast<std::size_t>(t)]) +
                                                        " and " + N(static_cast<std::int64_t>(n))};
        heads[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(n);
    }
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        for (std::size_t i = 0; i < 10; ++i) {
            const auto t = k.Get(LT::TrainList, i);
            if (!inTable(t)) continue;
            // One array serves all line tracks, so a second entry is found whether it is on the
            // same track or on another.
            if (listed[static_cast<std::size_t>(t)] != 0)
                return Violation{kRuleOneTrainPerPlace,
                                 TrainName(sim, t) + " is listed twice on the line tracks"};
            listed[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(n);
        }
    }
    // Unlike the arrays above, this one goes from place to train: it tells which train has already
    // been found running in a section.
    std::array<std::uint16_t, 1000> claimed{};  // section index -> train
    for (const RouteSlot& slot : sim.interlocking.routes.train) {
        // Passes over free slots, slots without a train and routes in which the head has not got
        // beyond the first element.
        if (slot.text == "*" || slot.head < 2 || slot.train == 0) continue;
        const std::vector<int> codes = RouteCodes(slot);
        // The head is capped at the number of codes, so that the loop cannot read past the end of
        // the route.
        const std::size_t last = std::min<std::size_t>(slot.head, codes.size());
        // The last section before a station track may hold a train the runner couples to.
        const bool toTrack = !codes.empty() && KindOf(codes.back()) == CodeKind::kStationTrack;
        // Tail and head are positions counted from 1, and the tail's own element is left out: with
        // a tail of 2 and a head of 5 the elements at indexes 2, 3 and 4 are claimed.
        for (std::size_t k = std::size_t{slot.tail} + 1; k <= last; ++k) {
            const int code = codes[k - 1];
            if (KindOf(code) != CodeKind::kTrackSection) continue;
            // Picks the element just before the final one: with six codes that is k = 5.
            if (toTrack && k + 1 == codes.size()) continue;
            const auto section = static_cast<std::size_t>(IndexOf(code));
            if (section >= claimed.size()) continue;
            // The same train may claim a section again through another route slot; only a
            // different train is a conflict.
            if (claimed[section] != 0 && claimed[section] != slot.train) {
                const TrackSection* t = sim.track.trackSections.Find(IndexOf(code));
                return Violation{kRuleOneTrainPerPlace, TrainName(sim, slot.train) + " and " +
                                                            TrainName(sim, claimed[section]) +
                                                            " both run in section " +
                                                            (t != nullptr ? NameOf(*t) : N(code))};
            }
            claimed[section] = slot.train;
        }
    }
    return std::nullopt;
}

// A turnout is never thrown under a train or inside a locked route.
std::optional<Violation> TurnoutsUnderTrains(const Sim& sim) {
    // Looks only at sections that are occupied or locked by a train or shunting route. In a
    // section of any other colour a moving turnout is normal.
    for (std::size_t n = 1; n <= sim.track.trackSections.Count(); ++n) {
        const TrackSection& s = sim.track.trackSections[static_cast<std::int64_t>(n)];
        const auto first = s.Get(TS::Turnout1);
        // Without a first turnout the second reference names a level crossing.
        if (first == 0) continue;
        const auto colour = s.Get(TS::Colour);
        const bool held = StateColour::Occupied == colour || StateColour::TrainRoute == colour ||
                          StateColour::TrainRouteHeld == colour ||
                          StateColour::ShuntRoute == colour;
        if (!held) continue;
        // A reference may be negative, and its absolute value is the turnout's index. A 0 means
        // that the section has no second turnout.
        for (const auto ref : {first, s.Get(TS::Turnout2)}) {
            const Turnout* t = sim.track.turnouts.Find(std::abs(ref));
            if (ref == 0 || t == nullptr) continue;
            // The mask leaves only the bits that tell whether the turnout is in place, so other
            // bits of the state do not disturb the comparison.
            if ((t->Get(Turnout::Field::State) & kTurnoutReadyMask) == kTurnoutMoving)
                return Violation{kRuleTurnoutUnderTrain,
                                 "turnout " +
                                     Utf8FromCp1250(TrimRight(t->Text(Turnout::Field::Name))) +
                                     " moves in section " + NameOf(s) + " of colour " + N(colour)};
        }
    }
    return std::nullopt;
}

// Whether the signal is a line-entry signal: the line clears it for a train that is ready
// to leave towards it, without a route of the dispatcher's.
bool LineEntrySignal(const Sim& sim, std::size_t signal) {
    for (const LineSignal& e : sim.track.lineSignals) {
        if (static_cast<std::size_t>(e.Get(LineSignal::Field::SignalIndex)) == signal) return true;
    }
    return false;
}

// Whether a shunting group that started from the signal runs in a slot of table H that
// ends at the signal's route end.
bool ShuntGroupLeaving(const Sim& sim, const Signal& s) {
    // A signal without a route end cannot be matched to a group, so it is not excused and
    // ClearedSignals goes on to report the lacking route.
    const int end = static_cast<int>(s.Get(SG::RouteEnd));
    if (end == 0) return false;
    for (int j = 1; j <= RouteTableSize('H'); ++j) {
        const RouteSlot& slot = RouteSlotAt(sim, 'H', j);
        // A head below 2 means the group is still at the first element and has not started.
        if (SlotFree(slot) || slot.head < 2) continue;
        const std::vector<int> codes = RouteCodes(slot);
        // The last code of a route is its end; the group belongs to this signal if both ends are
        // equal.
        if (!codes.empty() && codes.back() == end) return true;
    }
    return false;
}

// A signal that shows proceed has its route registered, and every section of it that
// the train has not yet left is locked or carries that train.
std::optional<Violation> ClearedSignals(const Sim& sim) {
    // The aspect chooses the kind of route, and with it the table the reference points into and
    // the section colours that count as locked. A signal with any aspect other than the two tested
    // here does not show proceed and is skipped.
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        const auto aspect = s.Get(SG::Aspect);
        const bool train = StateColour::TrainRoute == aspect;
        if (!train && !(StateColour::ShuntRoute == aspect)) continue;
        // The exemption holds for the train aspect only; a line-entry signal cleared for shunting
        // still needs a route.
        if (train && LineEntrySignal(sim, n)) continue;
        const std::string name = Utf8FromCp1250(TrimRight(s.Text(SG::Name)));
        // The sign and the thousands are dropped, leaving the slot number: a reference of -1004
        // gives 4. A signal without a reference gives 0, which no slot has.
        const int slotNumber = static_cast<int>(std::abs(s.Get(SG::RouteRef)) % 1000);
        const char table = train ? 'V' : 'H';
        // A shunting group that has started gives up its signal's route reference, and the
        // signal goes back to stop once the group has left its start track; until then the
        // group runs in a slot towards the signal's route end.
        if (!train && slotNumber == 0 && ShuntGroupLeaving(sim, s)) continue;
        // Must come before RouteSlotAt, so that the table is never asked for a slot outside its
        // range.
        if (slotNumber < 1 || slotNumber > RouteTableSize(table))
            return Violation{kRuleClearedSignal,
                             "signal " + name + " shows proceed without a route"};
        const RouteSlot& slot = RouteSlotAt(sim, table, slotNumber);
        if (SlotFree(slot))
            return Violation{kRuleClearedSignal, "signal " + name +
                                                     " shows proceed over the free slot " +
                                                     std::string(1, table) + N(slotNumber)};
        const std::vector<int> codes = RouteCodes(slot);
        // Starts behind the tail, but never at the first element: a tail of 0 starts at 2, a tail
        // of 3 at 4. The loop runs to the end of the route and not just to the head, because the
        // sections ahead of the train must be locked too.
        for (std::size_t k = std::max<std::size_t>(2, std::size_t{slot.tail} + 1);
             k <= codes.size(); ++k) {
            if (KindOf(codes[k - 1]) != CodeKind::kTrackSection) continue;
            const TrackSection* t = sim.track.trackSections.Find(IndexOf(codes[k - 1]));
            if (t == nullptr) continue;
            const auto colour = t->Get(TS::Colour);
            // A train route has two locked colours, a shunting route one. An occupied section is
            // accepted for either kind on its colour alone.
            const bool locked =
                train ? (StateColour::TrainRoute == colour || StateColour::TrainRouteHeld == colour)
                      : StateColour::ShuntRoute == colour;
            if (!locked && !(StateColour::Occupied == colour))
                return Violation{kRuleClearedSignal,
                                 "signal " + name + " shows proceed and section " + NameOf(*t) +
                                     " of its route has colour " + N(colour)};
        }
    }
    return std::nullopt;
}

// Zero of both is valid, so a run that has scored nothing yet passes; achieved points may equal
// the possible ones but not exceed them.
std::optional<Violation> ScoreRule(const Sim& sim) {
    const Score& score = sim.display.score;
    if (score.achieved < 0 || score.possible < 0 || score.achieved > score.possible)
        return Violation{kRuleScore,
                         "achieved " + N(score.achieved) + ", possible " + N(score.possible)};
    return std::nullopt;
}

}  // namespace

std::optional<Violation> CheckInvariants(const Sim& sim) {
    // The braced list needs one common type, so a new rule must have the same signature as the
    // others. The order decides which violation is reported when several exist: one from a later
    // rule implies that the earlier ones passed in this call.
    for (const auto rule : {TrainTable, Positions, LineTrackLists, OneTrainPerPlace,
                            TurnoutsUnderTrains, ClearedSignals, ScoreRule}) {
        if (auto v = rule(sim)) return v;
    }
    return std::nullopt;
}

}  // namespace kelvor
