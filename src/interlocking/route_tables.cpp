/*
 * Gives access to the route tables 'V', 'H' and 'P' by one-based slot number and writes the
 * interlocking state out as JSON. A slot number from FirstFreeSlot goes to RouteSlotAt, which
 * returns the entry itself, so changes made through the non-const form land in the simulation. The
 * JSON writers only read the simulation: InterlockingToJson calls RouteTablesToJson first, then
 * adds turnouts, switch locks, signals, stations and level crossings. Apart from the turnouts,
 * which are written in full, its own lists leave out elements at rest, so a missing entry means
 * the resting state.
 */
#include "interlocking/route_tables.h"

#include <span>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/element_state.h"
#include "base/sim.h"
#include "base/text.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_search.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"

namespace kelvor {

// An unknown table letter gives 0, so a loop over its slots does nothing. RouteSlotAt does not
// rely on this number; it checks against the size of the span it gets.
int RouteTableSize(char table) {
    switch (table) {
        case 'V':
            return kTrainRouteSlots;
        case 'H':
            return kSignalShuntRouteSlots;
        case 'P':
            return kShuntSignalRouteSlots;
        default:
            return 0;
    }
}

// Slots count from 1 because references carry them that way: a train route reference of 1007 names
// slot 7, which is element 6 here.
RouteSlot& RouteSlotAt(Sim& sim, char table, int slot) {
    const auto t = RouteTableSlots(sim.interlocking.routes, table);
    // The test for less than 1 must stay: slot 0 would pass the size test, and the subtraction
    // below would then give an index far outside the table.
    if (slot < 1 || static_cast<std::size_t>(slot) > t.size())
        throw std::out_of_range("route table slot outside its table");
    return t[static_cast<std::size_t>(slot - 1)];
}

const RouteSlot& RouteSlotAt(const Sim& sim, char table, int slot) {
    const auto t = RouteTableSlots(sim.interlocking.routes, table);
    if (slot < 1 || static_cast<std::size_t>(slot) > t.size())
        throw std::out_of_range("route table slot outside its table");
    return t[static_cast<std::size_t>(slot - 1)];
}

// Returns the lowest free slot, or 0 when the table is full. Callers must test for 0, since
// RouteSlotAt throws on it. Nothing is reserved: a second call gives the same slot until the entry
// is filled.
int FirstFreeSlot(const Sim& sim, char table) {
    const auto t = RouteTableSlots(sim.interlocking.routes, table);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (SlotFree(t[i])) return static_cast<int>(i + 1);
    }
    return 0;
}

void RouteTablesToJson(const Sim& sim, nlohmann::json& out) {
    for (const char table : {'V', 'H', 'P'}) {
        nlohmann::json list = nlohmann::json::array();
        const auto t = RouteTableSlots(sim.interlocking.routes, table);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const RouteSlot& s = t[i];
            // Free slots are skipped but the others keep their own number, so the list can show
            // slots 1 and 4 with nothing between.
            if (SlotFree(s)) continue;
            const std::string_view text = s.text;
            nlohmann::json codes = nlohmann::json::array();
            for (const int c : CodesOf(text))
                codes.push_back(c);
            std::string trailer;
            // Each code takes four characters, so with three codes the trailer starts at index 12.
            // Its bytes are written as decimal numbers, for they need not be printable text; the
            // cast to unsigned keeps values above 127 from showing as negative.
            for (std::size_t k = codes.size() * 4; k < text.size(); ++k)
                trailer += std::to_string(static_cast<unsigned char>(text[k])) + " ";
            list.push_back({{"slot", i + 1},
                            {"codes", codes},
                            {"trailer", Trim(trailer)},
                            {"eventTime", s.eventTime},
                            {"trainState", s.trainState},
                            {"startTime", s.startTime},
                            {"speed", s.speed},
                            {"speedCap", s.speedCap},
                            {"head", s.head},
                            {"tail", s.tail},
                            {"runDistance", s.runDistance},
                            {"trainLength", s.trainLength},
                            {"train", s.train},
                            {"messageFlag", s.messageFlag},
                            {"crossings", s.crossings},
                            {"crossingsToClose", s.crossingsToClose}});
        }
        // A table with no routes still gets its key, with an empty array.
        out[std::string(1, table)] = list;
    }
}

void InterlockingToJson(const Sim& sim, nlohmann::json& out) {
    const TrackModel& m = sim.track;
    RouteTablesToJson(sim, out["routeTables"]);
    nlohmann::json turnouts = nlohmann::json::array();
    for (std::size_t i = 1; i <= m.turnouts.Count(); ++i) {
        const Turnout& t = m.turnouts[static_cast<std::int64_t>(i)];
        const int state = static_cast<int>(t.Get(Turnout::Field::State));
        // The position is only part of the state value, so the mask must come before the
        // comparisons. The unmasked value is written too, which keeps the other bits visible.
        const int p = state & kTurnoutPositionMask;
        // Names are converted to UTF-8 because the JSON library throws on invalid UTF-8 when it
        // writes the text.
        turnouts.push_back({{"index", i},
                            {"name", Utf8FromCp1250(Trim(t.Text(Turnout::Field::Name)))},
                            {"position", p == kTurnoutPlus     ? "+"
                                         : p == kTurnoutMinus  ? "-"
                                         : p == kTurnoutMoving ? "moving"
                                                               : "?"},
                            {"state", state},
                            {"endTime", t.Get(Turnout::Field::EndTime)},
                            {"station", std::string(1, TurnoutStation(sim, static_cast<int>(i)))}});
    }
    out["turnouts"] = turnouts;
    nlohmann::json switches = nlohmann::json::object();
    for (std::size_t i = 1; i <= m.switches.Count(); ++i) {
        const auto count = m.switches[static_cast<std::int64_t>(i)].Get(Switch::Field::LockCounter);
        // Only switches with a nonzero lock counter appear, keyed by their one-based index as a
        // string.
        if (count != 0) switches[std::to_string(i)] = count;
    }
    out["switchLocks"] = switches;
    nlohmann::json signals = nlohmann::json::array();
    for (std::size_t i = 1; i <= m.signals.Count(); ++i) {
        const Signal& s = m.signals[static_cast<std::int64_t>(i)];
        const auto ref = s.Get(Signal::Field::RouteRef);
        const auto aspect = s.Get(Signal::Field::Aspect);
        // Both conditions are needed: a signal showing something other than stop is listed even
        // without a route, and so is one at stop that still holds a route reference.
        if (ref == 0 && aspect == StateColour::Stop) continue;
        // The code is the object code, 1000 plus the index, while routeRef counts slots: 1007 as a
        // code is signal 7, but as a routeRef it is slot 7 of table 'V'. The aspect code is not
        // trimmed, since the place of a character in it has meaning.
        signals.push_back({{"code", 1000 + i},
                           {"name", Utf8FromCp1250(Trim(s.Text(Signal::Field::Name)))},
                           {"routeRef", ref},
                           {"routeEnd", s.Get(Signal::Field::RouteEnd)},
                           {"aspect", aspect},
                           {"aspectCode", Utf8FromCp1250(s.Text(Signal::Field::AspectCode))},
                           {"nextSignal", s.Get(Signal::Field::NextSignal)}});
    }
    for (std::size_t i = 1; i <= m.shuntSignals.Count(); ++i) {
        const ShuntSignal& s = m.shuntSignals[static_cast<std::int64_t>(i)];
        const auto ref = s.Get(ShuntSignal::Field::RouteRef);
        const auto aspect = s.Get(ShuntSignal::Field::Aspect);
        if (ref == 0 && aspect == StateColour::Stop) continue;
        // Shunt signals join the same list and are told apart by their 2000 range, so signal 7 is
        // 1007 and shunt signal 7 is 2007.
        signals.push_back({{"code", 2000 + i},
                           {"name", Utf8FromCp1250(Trim(s.Text(ShuntSignal::Field::Name)))},
                           {"routeRef", ref},
                           {"routeEnd", s.Get(ShuntSignal::Field::RouteEnd)},
                           {"aspect", aspect},
                           {"status", std::string(1, s.Char(ShuntSignal::Field::Status))}});
    }
    out["signals"] = signals;
    nlohmann::json stations = nlohmann::json::object();
    // Stations are keyed by letter, 1 as 'A' up to 26 as 'Z'; the limit stops the letter from
    // running past 'Z'.
    for (std::size_t i = 1; i <= m.stations.Count() && i <= 26; ++i) {
        const Station& st = m.stations[static_cast<std::int64_t>(i)];
        const char letter = static_cast<char>('A' + i - 1);
        nlohmann::json timers = nlohmann::json::array();
        for (std::size_t k = 0; k < 3; ++k) {
            // An expiry of kNever marks a timer that is not running. The class is written
            // one-based, so k = 0 becomes class 1.
            if (st.Get(Station::Field::TimerExpiry, k) == kNever) continue;
            timers.push_back({{"class", k + 1},
                              {"signal", st.Get(Station::Field::TimerSignal, k)},
                              {"expiry", st.Get(Station::Field::TimerExpiry, k)}});
        }
        const int moving = MovingTurnouts(sim, letter);
        // A station is left out only when no turnout is moving and no timer is running.
        if (moving == 0 && timers.empty()) continue;
        stations[std::string(1, letter)] = {{"movingTurnouts", moving}, {"releaseTimers", timers}};
    }
    out["stations"] = stations;
    CrossingsToJson(sim, out["levelCrossings"]);
}

}  // namespace kelvor
