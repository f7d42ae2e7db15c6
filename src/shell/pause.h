// The pause of the simulation: the clock stands still and the message lines say so.
#pragma once

namespace kelvor {

struct Sim;

// Switches the pause on or off. Pausing finishes the turnout movements that would end
// within the next 500 clock units and shows the pause message; resuming clears the message
// lines and redraws the whole diagram.
void TogglePause(Sim& sim);

}  // namespace kelvor
