// The colours that carry the state of track elements.
//
// The colour an element was last drawn in is kept in its record and read back by the
// interlocking and the train movement, so these palette indices are state, not decoration.
// Each is one entry of the fixed palette; several states share an entry (a free section
// and a signal at stop are both grey).
#pragma once

#include <cstdint>

namespace kelvor {

enum class StateColour : std::uint8_t {
    // Track sections, line blocks, level crossings.
    Free = 8,            // grey: free, not locked
    TrainRoute = 10,     // bright green: locked in a train route whose signal may clear
    TrainRouteHeld = 2,  // green: locked in a train route whose signal stays at stop
    Occupied = 12,       // red: a train or vehicles on it
    Closed = 14,         // yellow: closed track
    ShuntRoute = 15,     // white: locked in a shunting route
    PostArea = 18,       // bright blue: in the area of a local post that has consent
    // Signal aspects (Signal and ShuntSignal).
    Stop = 8,           // grey
    TrainProceed = 10,  // bright green: proceed for a train route
    ShuntProceed = 15,  // white: proceed for a shunting route
    // A line track's direction arrow while its direction may not change.
    DirectionFixed = 9,  // blue
    // Magenta: the last block colour a line-entry signal has seen, before it has seen one.
    Unseen = 13,
};

// The palette index of a state, for the drawing operations and the record fields.
constexpr int ColourOf(StateColour c) {
    return static_cast<int>(c);
}

// A record's stored colour field against a state: `t.Get(F::Colour) == StateColour::Free`.
constexpr bool operator==(StateColour c, std::int64_t stored) {
    return static_cast<std::int64_t>(c) == stored;
}

}  // namespace kelvor
