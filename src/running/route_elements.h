// What the running of trains and of shunting movements reads alike from a route slot: the
// element codes of its text, their lengths and the running times over them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvor {

struct Sim;

// Clock units to run `length` (units of 10 m) at v m/s. A speed of 0 (a cap, a track
// speed or a train speed of 0) counts as 1 m/s, so that no running time divides by zero.
inline std::int32_t RunTime(std::int64_t length, int v) {
    return static_cast<std::int32_t>(length * 100 / std::max(1, v));
}

// The length of an element in units of 10 m: a section's own, a block's (units of 100 m)
// times ten; a station track, a siding or anything else has none of its own.
int ElementLength(const Sim& sim, int code);

// The element codes of a route slot's text (without its three trailing bytes).
std::vector<int> RouteCodes(std::string_view text);

// Whether a route turns the direction of what runs through it: one of its sections swaps
// the meaning of its links.
bool RouteReverses(const Sim& sim, const std::vector<int>& codes);

// The direction letter of a signal's direction bit, turned when the route reverses.
char RouteDirection(bool directionBit, bool reverses);

}  // namespace kelvor
