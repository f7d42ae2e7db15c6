// Trains offered by neighbour stations: what the rest of the program asks of them.
#pragma once

namespace kelvor {

struct Sim;

// A click on the consent and refusal buttons of a neighbour station's offer.
void ConsentClick(Sim& sim, int x, int y);

}  // namespace kelvor
