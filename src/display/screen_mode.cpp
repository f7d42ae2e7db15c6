/*
 * Switches the display between the simulator's mode and the desktop's, and fits the window and the
 * surface to it. SetScreenMode records in ModeOk whether the mode can be used, and
 * ReturnFromDesktop undoes LeaveToDesktop and then paints everything again. FitWindow belongs
 * before ResetWindow, which relies on the size limits it sets.
 */
#include "display/screen_mode.h"

#include <algorithm>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/surface.h"

namespace kelvor {

namespace {

bool DepthAccepted(int bits) {
    return bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

void ProbeWideMode(Sim& sim, int width, int height) {
    // This is a real switch and is not undone here, so the mode wanted for the run has to be set
    // afterwards.
    const DisplayModeResult result = sim.platform.SwitchDisplayMode(width, height);
    const auto layoutFile = sim.File("SO" + NumberToText(width) + "_" + sim.area + ".DAT");
    sim.run.WideCapable = result.switched && DepthAccepted(result.bitsPerPixel) &&
                          sim.platform.FileExists(layoutFile);
}

void SetScreenMode(Sim& sim, int width, int height) {
    const DisplayModeResult result = sim.platform.SwitchDisplayMode(width, height);
    if (result.switched && DepthAccepted(result.bitsPerPixel)) {
        sim.driver.ModeOk = true;
        sim.driver.colourDepth = result.bitsPerPixel;
        return;
    }
    // A switch that worked but gave another colour depth counts as failed too; colourDepth keeps
    // its earlier value.
    sim.driver.ModeOk = false;
    if (width != sim.driver.ScreenWidth || height != 600) return;
    if (!result.switched) {
        sim.platform.MessageBox("Test grafiky"_w,
                                "Chyba v nastavení obrazovky - nízký počet barev"_w);
    } else {
        sim.platform.MessageBox("Test grafiky"_w, "Chyba v nastavení obrazovky"_w);
    }
}

void FitWindow(Sim& sim) {
    if (sim.surface.width != sim.driver.ScreenWidth) sim.surface.Resize(sim.driver.ScreenWidth);
    sim.platform.FitWindow(sim.driver.ScreenWidth, kSurfaceHeight);
    sim.platform.PumpEvents();
    sim.platform.PumpEvents();
}

// The window is put back at 800 x 600, but FitWindow has fixed its size limits to the
// surface, so in the wide-screen mode it stays 960 wide: a window narrower than the
// surface would show the diagram squeezed and lose the clicks right of x 799.
void ResetWindow(Sim& sim) {
    sim.platform.FitWindow(std::max(800, sim.driver.ScreenWidth), kSurfaceHeight);
}

void LeaveToDesktop(Sim& sim) {
    // The desktop size must already be in sim.driver by now.
    sim.platform.RestoreDisplayMode(sim.driver.DesktopWidth, sim.driver.DesktopHeight);
    sim.platform.Minimise();
}

void ReturnFromDesktop(Sim& sim) {
    if (sim.run.StopRun) return;
    const auto fitScreen = [&] {
        const ScreenSize size = sim.platform.CurrentScreenSize();
        if (size.height != kSurfaceHeight || size.width != sim.driver.ScreenWidth) {
            SetScreenMode(sim, sim.driver.ScreenWidth, kSurfaceHeight);
        }
    };
    fitScreen();
    ResetWindow(sim);
    sim.platform.RestoreFromMinimised();
    sim.platform.PumpEvents();
    // Checked again because the screen size may have changed while the window was restored and its
    // events ran. If it still fits, nothing is switched.
    fitScreen();
    sim.platform.PumpEvents();
    RedrawAll(sim, 1);
}

}  // namespace kelvor
