#include "display/map_tabs.h"

#include "base/sim.h"

namespace kelvor {

// The map picture and the map table are not drawn yet: both tabs show the empty panel.
void DrawMapTab(Sim& sim, int which) {
    (void)sim, (void)which;
}

}  // namespace kelvor
