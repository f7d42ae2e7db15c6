#include "display/element_menus.h"

#include "base/sim.h"

namespace kelvor {

// Until the element menus and the info panel's tabs exist, no menu is ever open, a click
// on the tab bar changes nothing and there is no menu to refresh.
bool ElementMenuOpen(const Sim& sim) {
    (void)sim;
    return false;
}

void RunMenuItem(Sim& sim) {
    (void)sim;
}

void OpenElementMenuAt(Sim& sim, int x, int y, bool alt) {
    (void)sim, (void)x, (void)y, (void)alt;
}

void CloseElementMenu(Sim& sim) {
    (void)sim;
}

void RefreshTurnoutMenu(Sim& sim, int turnout) {
    (void)sim, (void)turnout;
}

void InfoPanelClick(Sim& sim, int x, int y) {
    (void)sim, (void)x, (void)y;
}

}  // namespace kelvor
