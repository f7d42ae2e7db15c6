// The main driver: the whole life of the program after the main window has been shown.
#pragma once

#include "base/pumping.h"

namespace kelvor {

struct Sim;

// The start checks, then one run after another until the program is to end. Called on the
// main window's first activation; a later activation only pumps messages.
void MainDriver(Sim& sim);

// One run: open, wait for Start, load, main loop, close.
void PerformRun(Sim& sim);

// The screen geometry for 800 or 960 pixels; sets the display mode, fits the window, clears
// the surface and centres the settings panel.
void SetGeometry(Sim& sim, bool wide);

}  // namespace kelvor
