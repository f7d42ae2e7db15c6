// How the level crossings read the set routes: a route slot's elements, its start signal
// and speed, and the signals' clearing limits. Shared by the crossings' own files only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "interlocking/interlocking_state.h"

namespace kelvor {

struct Sim;

// A set route as the crossings see it.
struct CrossingRoute {
    char table = 'V';
    int slot = 0;
    // The elements; the first is the element at the signal (where a train waits), the
    // last the track behind the route's end.
    std::vector<int> codes;
    int signalCode = 0;  // 1000 + i (table 'V' and 'H') or 2000 + i (table 'P')
    int speed = 1;       // metres per second, never 0
};

// The three route tables by their letters, walked without a lookup per slot.
template <typename Slot>
struct RouteTableView {
    char table;
    std::span<Slot> slots;
};
inline std::array<RouteTableView<RouteSlot>, 3> RouteTableViews(RouteTables& t) {
    return {{{'V', t.train}, {'H', t.signalShunt}, {'P', t.shuntSignal}}};
}
inline std::array<RouteTableView<const RouteSlot>, 3> RouteTableViews(const RouteTables& t) {
    return {{{'V', t.train}, {'H', t.signalShunt}, {'P', t.shuntSignal}}};
}
// A slot's text is "*" while it is free.
inline bool Unused(const RouteSlot& slot) {
    return slot.text.size() == 1 && slot.text[0] == '*';
}

// The route table of a route kind (1 train, 2 shunting from a main signal, 3 from a shunting
// signal); 0 for any other kind.
char TableOfKind(int kind);

// The route held by a slot of a table, nullopt for a free slot or a slot out of range.
std::optional<CrossingRoute> RouteOfSlot(const Sim& sim, char table, int slot);

// The route slot that a signal's route reference names (table and slot), nullopt when the
// signal has no route (or one being cancelled, when `cancelled` is false).
std::optional<CrossingRoute> RouteOfSignal(const Sim& sim, int signalCode, bool cancelled);

// Whether a train route's slot is only kept for the next train of an automatic signal:
// its sections are not locked.
bool KeptForNextTrain(const Sim& sim, const CrossingRoute& route);

// Whether the signal ahead of the route shows proceed with a clearing limit that the
// route's signal must respect (the crossings behind that signal wait for this train too).
bool LimitAheadApplies(const Sim& sim, const CrossingRoute& route);

// The seconds a train needs for `length` (units of 10 m) at `speed` m/s; a speed below 1
// counts as 1, so that no estimate divides by zero.
int RunSeconds(std::int64_t length, std::int64_t speed);

// The clearing limit (seconds) of a Signal (1000 + i) or ShuntSignal (2000 + i).
int ClearingLimitOf(const Sim& sim, int signalCode);
// Stores a limit, kept within the field's 16 bits.
void SetClearingLimit(Sim& sim, int signalCode, std::int64_t seconds);

// Whether the level crossings are switched on for this run.
bool CrossingsOn(const Sim& sim);

}  // namespace kelvor
