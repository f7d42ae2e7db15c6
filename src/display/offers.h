// The offer boxes of the neighbour stations: the train a neighbour station wants to send,
// with the fields "A" (consent) and "N" (refusal) and the blinking "?" of a request.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/run_state.h"
#include "layout/track_records.h"

namespace kelvor {

struct Sim;

// What the box is drawn from: the fields of a neighbour station that the train movement
// keeps (its position, the first train of its queue, the state flags and the timer) and
// whether that train is ready to be offered.
struct NeighbourOffer {
    int x = 0;
    int y = 0;
    std::string train;  // timetable text: number 1-5, letter 16, 'o' at 32 for a special run
    std::uint16_t flags = 0;
    std::int32_t timer = kNever;
    bool readyToOffer = false;
};

// Draws one offer box and moves its flags on; true when a request has just lit up and
// asks for the dispatcher's attention.
bool DrawNeighbourOffer(Sim& sim, NeighbourOffer& offer);

// The offer box at (x, y) cleared to black.
void ClearNeighbourOfferBox(Sim& sim, int x, int y);

// DrawNeighbourOffer for every station; sound 4 when at least one asked for attention.
void DrawNeighbourOffers(Sim& sim, std::span<NeighbourOffer> offers);

// The blink phase of the request: (ticks of the run div speed setting) mod 2.
int OfferBlinkPhase(const Sim& sim);

}  // namespace kelvor
