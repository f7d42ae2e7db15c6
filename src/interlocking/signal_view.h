// The signal view: a small picture of one signal at the top of the screen (x 320..395,
// y 0..80) with its lamps lit as its aspect code demands; it goes away 300 clock units
// after it was drawn.
#pragma once

namespace kelvor {

struct Sim;

void ShowSignalView(Sim& sim, int signal);
void ShowShuntSignalView(Sim& sim, int shuntSignal);
void ClearSignalView(Sim& sim);
// Draws the view again when it shows that element (kind 1 Signal, 2 ShuntSignal).
void RefreshSignalView(Sim& sim, int kind, int index);

}  // namespace kelvor
