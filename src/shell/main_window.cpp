#include "shell/main_window.h"

#include "base/sim.h"
#include "interlocking/selection.h"
#include "shell/driver.h"
#include "shell/keys.h"
#include "shell/settings_panel.h"

namespace kelvor {

void CvaklaMys(Sim& sim, int button, int x, int y, int modifiers) {
    sim.mouse.lastClickX = x;
    sim.mouse.lastClickY = y;
    // Ctrl with the left button stands for the middle button on a two-button mouse.
    if (button == kButtonLeft && (modifiers & kCtrl) != 0) button = kButtonMiddle;
    if (!sim.panel.shown && !sim.panel.renumberShown) {
        RouteClick(sim, button, x, y, modifiers);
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

void KeyCommand(Sim& sim, int virtualKey, int modifiers) {
    // Space lets the data check at start run on without its pauses.
    if (virtualKey == vk::Space && modifiers == 0) {
        sim.driver.CheckWaitActive = false;
        return;
    }
    // The end of the program: Alt+F4 ends after saving as set, Shift+F10 without saving.
    if (virtualKey == vk::F1 + 3 && modifiers == kAlt) {
        sim.run.StopRun = true;
        sim.run.EndProgram = true;
    } else if (virtualKey == vk::F1 + 9 && modifiers == kShift) {
        sim.settings[Setting::SaveAtEnd] = 0;
        sim.run.StopRun = true;
        sim.run.EndProgram = true;
    }
}

}  // namespace kelvor
