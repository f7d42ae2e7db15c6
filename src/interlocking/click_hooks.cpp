/*
 * Gives the click and element menu hooks bodies that ignore their arguments and change nothing,
 * while ElementMenuOpen reports no open menu, so callers carry on without one.
 */
#include "interlocking/click_hooks.h"

#include "shell/sim.h"

namespace kelvor {

void InfoPanelClick(Sim& sim, int x, int y) {
    (void)sim, (void)x, (void)y;
}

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

void ConsentClick(Sim& sim, int x, int y) {
    (void)sim, (void)x, (void)y;
}

}  // namespace kelvor
