#include "interlocking/steps.h"

// Steps of parts of this subsystem that are not built yet do nothing.

#include "base/sim.h"
#include "display/element_menus.h"
#include "interlocking/selection.h"

namespace kelvor {

void ExpireSelectionLine(Sim& sim) {
    ExpireSelectionLineStep(sim);
}

// While an element menu is open, the item under the mouse is highlighted at once; the
// pointer beside the items leaves the highlighted item as it is.
void HoverStep(Sim& sim) {
    if (ElementMenuOpen(sim)) HighlightMenuItem(sim, MenuItemAt(sim.mouse.x, sim.mouse.y));
    HoverSelectionStep(sim);
}

}  // namespace kelvor
