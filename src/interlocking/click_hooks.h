// The other targets of a click on the surface and of the resting pointer that belong to
// parts of the program not built yet. Each has its final name and signature; the empty
// bodies in click_hooks.cpp go away when the owner defines it.
#pragma once

#include "interlocking/signal_view.h"

namespace kelvor {

struct Sim;

// The signal view of a Signal or ShuntSignal lives in signal_view.h.

// A click on the tab bar of the info panel.
void InfoPanelClick(Sim& sim, int x, int y);

// The element menus: whether one (or a station menu) is open, running the highlighted
// item, opening the menu of the element under a right click (Alt held or not), closing.
bool ElementMenuOpen(const Sim& sim);
void RunMenuItem(Sim& sim);
void OpenElementMenuAt(Sim& sim, int x, int y, bool alt);
void CloseElementMenu(Sim& sim);

// The consent and refusal buttons of a neighbour station's offer.
void ConsentClick(Sim& sim, int x, int y);

}  // namespace kelvor
