// The selection of routes with the mouse: a click on the start signal, clicks on further
// signals of the same station at which the route is cut into sections, and a click on the
// end (a signal, a track or a line track). Every section is searched when its end is
// clicked; a complete selection goes onto the station's command stack.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;

// Click types as the selection numbers them (the main window's button numbers).
inline constexpr int kClickLeft = 1;
inline constexpr int kClickRight = 2;
inline constexpr int kClickMiddle = 4;

// The route selection's part of a click on the surface. True when the click belonged to
// the selection (also when the run is being ended and no click counts); false for a first
// click that selected no signal, which the other targets of the screen may take.
bool RouteClick(Sim& sim, int type, int x, int y);

// The first click: true when a usable signal under it starts the selection.
bool StartSelection(Sim& sim, int type, int x, int y);
// Appends the element at the current step; false when it was not taken.
bool AppendSignal(Sim& sim, int type);
// Forgets the whole selection (drawing is the callers' business).
void CancelSelection(Sim& sim);
// The selection line at the bottom left, shown with the selection text or black.
void ShowSelectionLine(Sim& sim, bool shown);
// The frame around a selected signal (selection code), drawn or erased.
void HighlightSignal(Sim& sim, int selectionCode, bool on);

// Hit tests: the first Signal / ShuntSignal / RoutePoint in index order at the point,
// 0 when none.
int SignalAt(const Sim& sim, int x, int y);
int ShuntSignalAt(const Sim& sim, int x, int y);
int RoutePointAt(const Sim& sim, int x, int y);

// The end element that a left click at the point would give the selection in progress,
// as its object code; 0 when no selection is in progress or the click would take a signal
// or a route point instead, or hits no end element.
int SelectionEndAt(const Sim& sim, int x, int y);

// The selection state for the dump.
void SelectionToJson(const Sim& sim, nlohmann::json& out);

// Tick parts: the timed clearing of the selection line (and of shown route points), and
// the element under the resting pointer shown without a click.
void ExpireSelectionLineStep(Sim& sim);
void HoverSelectionStep(Sim& sim);

}  // namespace kelvor
