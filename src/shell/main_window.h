// The main window's handlers: what a click, a mouse move or a key on the surface does.
// The front ends call these from their own events.
#pragma once

namespace kelvor {

struct Sim;

// Mouse buttons as the selection logic numbers them.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonRight = 2;
inline constexpr int kButtonMiddle = 4;

// A mouse button pressed on the surface at x, y; modifiers as for keys. The regions of the
// screen (shell/click_regions.h) take it in their order.
void CvaklaMys(Sim& sim, int button, int x, int y, int modifiers);
// The click that follows a press.
void PaintBox1Click(Sim& sim);
// The mouse moved over the surface.
void PaintBox1MouseMove(Sim& sim, int x, int y);
// A key went down in the main window: the keyboard commands (shell/key_commands.h).
void CtiKlavesnici(Sim& sim, int virtualKey, int modifiers);

}  // namespace kelvor
