// Which element a right click opens a menu for: the hit areas of the diagram's elements.
#pragma once

#include "display/element_menus.h"

namespace kelvor {

struct Sim;

// The element under a right click, as a menu kind and the menu's code; Closed when none.
//
// In this order: a Signal or ShuntSignal (not with Alt, which is the turnouts' key); with
// Alt a turnout, within 5 pixels of the position of one of its switches' sections; a level
// crossing (its own hit box, as for the hover); a local post, on its lever (x - 3 .. x + 5,
// y - 18 .. y + 2, open); a train's label beside a line track (the train speed menu); a
// line track's arrow (7 pixels across, 6 up and down); a station track's number box (as
// the key commands point at it: x - 1 .. x + 25, y - 3 .. y + 6, open), the train on it
// with Shift; a station's label.
struct MenuTarget {
    MenuKind kind = MenuKind::Closed;
    int code = 0;
};
MenuTarget ElementMenuTargetAt(const Sim& sim, int x, int y, int modifiers);

// The turnout under the point, 0 when none.
int TurnoutAt(const Sim& sim, int x, int y);
// The local post whose lever holds the point, 0 when none.
int LocalPostAt(const Sim& sim, int x, int y);
// The station track whose number box holds the point, 0 when none.
int StationTrackBoxAt(const Sim& sim, int x, int y);

// Opens the menu of the element under a right click (nothing when there is none).
void OpenElementMenuAt(Sim& sim, int x, int y, int modifiers);

}  // namespace kelvor
