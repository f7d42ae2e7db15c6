// A click on the tab bar of the info panel.
#pragma once

namespace kelvor {

struct Sim;

// Selects the tab under the click, when it is not the selected one: VOLBY opens the
// settings panel in its running form (closing it selects VLAKY again), NÁPOVĚDA shows the
// help window and then VLAKY with the screen brought back, the others show their content.
void InfoPanelClick(Sim& sim, int x, int y);

}  // namespace kelvor
