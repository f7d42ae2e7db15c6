// The element menus drawn on the diagram and the tab bar of the info panel: what the rest
// of the program asks of them.
#pragma once

namespace kelvor {

struct Sim;

// Whether an element menu (or a station menu) is open.
bool ElementMenuOpen(const Sim& sim);
// Runs the highlighted item of the open menu.
void RunMenuItem(Sim& sim);
// Opens the menu of the element under a right click (Alt held or not).
void OpenElementMenuAt(Sim& sim, int x, int y, bool alt);
void CloseElementMenu(Sim& sim);
// The menu showing the turnout is refreshed after it moved.
void RefreshTurnoutMenu(Sim& sim, int turnout);

// A click on the tab bar of the info panel.
void InfoPanelClick(Sim& sim, int x, int y);

}  // namespace kelvor
