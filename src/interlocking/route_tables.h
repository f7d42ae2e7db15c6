// The three tables of set routes: 'V' train routes (60 slots), 'H' shunting routes from
// main signals (60), 'P' shunting routes from shunting signals (40). Slots are numbered
// from 1; a free slot's text is "*".
#pragma once

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "interlocking/interlocking_state.h"

namespace kelvor {

struct Sim;

inline constexpr std::size_t kMaxRouteEntry = 120;

// The slots of table 'V', 'H' or 'P' in slot order (none for any other letter).
inline std::span<RouteSlot> RouteTableSlots(RouteTables& tables, char table) {
    switch (table) {
        case 'V':
            return tables.train;
        case 'H':
            return tables.signalShunt;
        case 'P':
            return tables.shuntSignal;
        default:
            return {};
    }
}
// The number of slots of table 'V', 'H' or 'P' (0 for any other letter).
int RouteTableSize(char table);
// The slot 1..size of a table; throws std::out_of_range outside it.
RouteSlot& RouteSlotAt(Sim& sim, char table, int slot);
const RouteSlot& RouteSlotAt(const Sim& sim, char table, int slot);
inline bool SlotFree(const RouteSlot& slot) {
    return slot.text == "*";
}
// A movement runs through the slot's route (or waits for its start time).
inline bool SlotRunning(const RouteSlot& slot) {
    return slot.trainState == 2 && slot.startTime != kNever && !SlotFree(slot);
}
// The first free slot of a table, 0 when all are taken.
int FirstFreeSlot(const Sim& sim, char table);

// Every table as lists of the taken slots, for the dump.
void RouteTablesToJson(const Sim& sim, nlohmann::json& out);

// The interlocking's view of the field for the dump: turnouts (position, target, end
// time, station), switches with a lock count, signals with a route or an aspect other
// than stop, the moving counts and the release timers of the stations.
void InterlockingToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
