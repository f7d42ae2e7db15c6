// The info panel at the top right: its frame, the tab bar and the content of the selected
// tab, and the train event list of its first tab.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// The tabs by their number (the PanelTab records of the layout).
inline constexpr int kTrainEventsTab = 1;
inline constexpr int kSettingsTab = 2;
inline constexpr int kEnteringTrainsTab = 3;
inline constexpr int kMapTab = 4;
inline constexpr int kMapTableTab = 5;
inline constexpr int kHelpTab = 6;

// The panel dark blue with its grey frame, the tab bar with the selected tab open, and the
// content of the selected tab.
void DrawInfoPanel(Sim& sim);
// The content of the selected tab only.
void DrawSelectedTab(Sim& sim);

// The tab whose span on the tab bar holds x (P + offset - 400 < x < P + offset - 400 +
// width), 0 when none.
int TabAt(const Sim& sim, int x);

// ---- The train event list (tab 1) ---------------------------------------------------------
//
// An item is 22 characters: the time (hhmm, characters 1-4), the train number (5-9), the
// event (10-20) and two characters of place (21-22). Marker characters in the event part
// are not shown; the first of each kind chooses a colour:
//   249: the number in white, 250: the number in red, 251: the number in yellow,
//   252: the place in red, 253: a white "*" before the place.
// The list has as many columns as the panel shows (InfoPanelColumns), six items each.

// Adds an item: one whose fifth character is a letter is ignored; a "0" in the eleventh
// place becomes a blank; an item with the first nine characters of one in the list replaces
// it; otherwise, when the last column is full, every item moves up by one (the oldest is
// lost) and the item goes to the first column with room. Redrawn when tab 1 is shown.
void AddTrainEvent(Sim& sim, std::string_view item);
// Deletes item `position` (0..5) of column `column` (0..); a column of the first two left
// with five items takes the first item of the next, and so on along the columns.
void RemoveTrainEvent(Sim& sim, int column, int position);
// Removes every item whose train is no longer in the area, or whose number is `number`
// (five characters as in the item; empty: none). Redrawn when tab 1 is shown.
void PurgeTrainEvents(Sim& sim, std::string_view number);
void DrawTrainEventList(Sim& sim);

}  // namespace kelvor
