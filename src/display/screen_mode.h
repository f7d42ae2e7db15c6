// The simulator's screen mode and the main window's place on the desktop.
#pragma once

namespace kelvor {

struct Sim;

// Sets WideCapable when the display takes width x height with 16, 24 or 32 bits and the
// area's layout file for that width exists. Never shows a message box.
void ProbeWideMode(Sim& sim, int width, int height);

// Switches the display; sets ModeOk and the colour depth on success, otherwise clears
// ModeOk and, for a request of exactly `screen width` x 600, shows the message box.
void SetScreenMode(Sim& sim, int width, int height);

// Sizes and places the main window for `screen width` x 600.
void FitWindow(Sim& sim);

// The main window at (0, 0), 800 x 600 (as wide as the surface in the wide-screen mode).
void ResetWindow(Sim& sim);

// Gives the desktop its resolution back and minimises the program.
void LeaveToDesktop(Sim& sim);

// Brings the simulator's screen back and redraws it.
void ReturnFromDesktop(Sim& sim);

}  // namespace kelvor
