/*
 * Passes the window's events on: positions go into sim.mouse, presses to the screen regions, keys
 * to KeyCommand. A press takes effect at once; the click that follows it only clears TickDue.
 */
#include "shell/main_window.h"

#include "base/modifiers.h"
#include "base/sim.h"
#include "shell/click_regions.h"
#include "shell/driver.h"
#include "shell/key_commands.h"
#include "shell/settings_panel.h"

namespace kelvor {

void CvaklaMys(Sim& sim, int button, int x, int y, int modifiers) {
    sim.mouse.lastClickX = x;
    sim.mouse.lastClickY = y;
    // Ctrl with the left button stands for the middle button on a two-button mouse.
    if (button == kButtonLeft && (modifiers & kCtrl) != 0) button = kButtonMiddle;
    // While either panel flag is set the press reaches no region, though its position is already
    // stored.
    if (!sim.panel.shown && !sim.panel.renumberShown) {
        DispatchClick(sim, ScreenRegions(), {button, x, y, modifiers});
    }
    sim.platform.Sleep(10);
    PumpMessages(sim);
    sim.run.TickDue = false;
}

void PaintBox1Click(Sim& sim) {
    sim.run.TickDue = false;
}

void PaintBox1MouseMove(Sim& sim, int x, int y) {
    sim.mouse.x = x;
    sim.mouse.y = y;
}

void CtiKlavesnici(Sim& sim, int virtualKey, int modifiers) {
    KeyCommand(sim, virtualKey, modifiers);
}

}  // namespace kelvor
