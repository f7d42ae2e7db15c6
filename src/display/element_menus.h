// The element menus drawn at the top left of the diagram: a menu of up to ten items for the
// element under a right click, the item under the mouse highlighted, the chosen item run by
// a left click (the actions belong to windows/menu_actions.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Which element a menu is for. Kept apart from the element's code: the codes of different
// kinds overlap (a turnout's 3000 + i is also a line block's object code).
enum class MenuKind : std::uint8_t {
    Closed = 0,
    Signals = 1,  // a Signal (code 1000 + i) or a ShuntSignal (2000 + i)
    Turnouts = 2,
    Stations = 3,
    LineTracks = 5,
    StationTracks = 6,
    TrainSpeed = 7,  // a train, by its train index
    Crossings = 8,
    StandingTrain = 9,  // the train on a station track, by the track's index
    LocalPosts = 10,
};

// The name of the kind as the dump shows it.
std::string_view MenuKindName(MenuKind kind);

// The item table (1..9) a kind of menu shows, 0 for none.
int MenuItemTable(MenuKind kind);

// The static text of item 1..10 of item table 1..9 (seven characters, blank when unused).
std::string_view StaticMenuItem(int table, int item);

// The file of a station's train list: "seznam" + area + letter + ".txt", a station that is
// the second diagram part of another ('@') taking its partner's letter.
std::string StationListFile(const Sim& sim, char letter);

// Whether an element menu is open.
bool ElementMenuOpen(const Sim& sim);
MenuKind OpenMenuKind(const Sim& sim);

// Opens the menu of an element, by its kind and its code (as ElementMenu::code says): the
// box with its title, the items of its table with the element's replacements, the pointer
// on the highlighted item. A menu already open is closed first. An element that the model
// does not hold opens nothing. The point of the click is where the pointer returns when the
// menu closes.
void OpenElementMenu(Sim& sim, MenuKind kind, int code, int clickX, int clickY);
// The box black again, the train information box cleared, the pointer back at the click
// that opened the menu, the element forgotten.
void CloseElementMenu(Sim& sim);

// The ten item boxes of the open menu with the highlighted item brown.
void DrawMenuItems(Sim& sim, int table, int highlighted);

// The item whose box holds the point, 0 when none: the rows of the two columns only, never
// the title row and never beside the menu.
int MenuItemAt(int x, int y);
// The item under the mouse becomes the highlighted one (nothing for 0 or the one already
// highlighted, or while no menu is open).
void HighlightMenuItem(Sim& sim, int item);

// A turnout that has moved: its open menu shows the items of its new position.
void RefreshTurnoutMenu(Sim& sim, int turnout);

// Where the pointer stands on item 1..10 of a menu.
struct MenuPoint {
    int x = 0;
    int y = 0;
};
MenuPoint MenuItemPoint(int item);

}  // namespace kelvor
