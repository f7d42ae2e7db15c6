// The running direction of the line tracks: its change, and the change put off while
// trains run on a line.
#pragma once

namespace kelvor {

struct Sim;

// The line track's direction turns, unless it turned less than 10 clock units ago: it is
// no longer blocked nor waiting for the change, it is redrawn, and its partner takes the
// same state and change time. False when it did not turn.
bool ReverseLineDirection(Sim& sim, int lineTrack);

// Tick step: a change of direction asked for a line without entry boxes that has trains
// on it is made once no train stands across two of its blocks: the trains run the other
// way from their blocks on, the list of trains is turned, and the cleared signals at its
// ends announce the trains in their new order.
void LineDirectionStep(Sim& sim);

}  // namespace kelvor
