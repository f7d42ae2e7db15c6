// The map tabs of the info panel: the map picture (tab 4) and the map table (tab 5).
#pragma once

namespace kelvor {

struct Sim;

// Tab 4 (1) or tab 5 (2) drawn into the panel.
void DrawMapTab(Sim& sim, int which);

}  // namespace kelvor
