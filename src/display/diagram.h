// The track diagram: every element of the area drawn from its topology record, in the
// colour of its state.
//
// There is no model of the screen besides the records: the colour an element was last
// drawn in is kept in its record and read back by the interlocking and the train movement,
// so these operations are the one place where an element's colour and the state bits that
// go with it change together. Whoever changes the state of an element draws it anew.
//
// The colours on track and signals are the StateColour values (base/element_state.h).
//
// Record fields the data files give the diagram:
// - TrackSection diagramLine (F7): the first DiagramLine attached to the section, 0 = none.
// - LineBlock diagramLine (F5): the first DiagramLine attached to the block; nextPiece
//   (F6): a further LineBlock drawn together with this one (its second piece), 0 = none.
// - DiagramLine next (F6): the next line of its chain, 0 = the chain ends; colour (F7):
//   the colour the line was last drawn in (the file gives the colour of a free-standing
//   line).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/element_state.h"
#include "layout/track_records.h"

namespace kelvor {

struct Sim;
struct Surface;
struct TrackModel;

// ---- Track sections --------------------------------------------------------------------

// The drawing helpers of the diagram, one pixel wide.
// H: n pixels to the right from (x, y); nothing for n <= 0.
void DrawH(Surface& s, int x, int y, int n, int colour);
// V: n pixels down from (x, y).
void DrawV(Surface& s, int x, int y, int n, int colour);
// Dd / Du: a steep diagonal of n columns, each a two-pixel vertical stroke going down
// (Dd) or up (Du).
void DrawDd(Surface& s, int x, int y, int n, int colour);
void DrawDu(Surface& s, int x, int y, int n, int colour);

// One of the 32 symbols of points, crossings and short slants at (x, y) with the leg
// lengths left and right; a number outside 1..32 draws nothing.
void DrawTrackSymbol(Surface& s, int symbol, int x, int y, int left, int right, int colour);

// The form that a 3-character drawing code selects ('R', 'S', 'D', 'U' with a length, or
// '0' with a symbol number), drawn at (x, y).
void DrawTrackCode(Surface& s, std::string_view code, int x, int y, int left, int right,
                   int colour);

// The symbol number of a section (0 when its code is not a symbol).
int SectionSymbol(const Sim& sim, int section);

// Draws the section in the colour, stores the colour, draws its DiagramLine chain, updates
// the state bits of its flags word (not during a full redraw) and keeps the hold count of
// a level crossing in whose approach it lies.
void DrawTrackSection(Sim& sim, int section, int colour);
inline void DrawTrackSection(Sim& sim, int section, StateColour colour) {
    DrawTrackSection(sim, section, ColourOf(colour));
}

// One DiagramLine and the rest of its chain, each storing the colour.
void DrawDiagramLine(Sim& sim, int line, int colour);

// ---- Signals and turnouts ----------------------------------------------------------------

// +1 when the signal's symbol points right, -1 when it points left.
int SignalSide(const Sim& sim, int signal);

// The signal symbol in the aspect colour (8 stop, 10 train route, 15 shunting route);
// stores the aspect.
void DrawSignal(Sim& sim, int signal, int colour);
inline void DrawSignal(Sim& sim, int signal, StateColour colour) {
    DrawSignal(sim, signal, ColourOf(colour));
}

// The shunting signal's chevron (8 stop, 15 shunting allowed); stores the colour.
void DrawShuntSignal(Sim& sim, int signal, int colour);
inline void DrawShuntSignal(Sim& sim, int signal, StateColour colour) {
    DrawShuntSignal(sim, signal, ColourOf(colour));
}

enum class TurnoutMarkForm {
    First,   // the area is drawn afresh: nothing of an earlier blink is on the screen
    Redraw,  // the mark is drawn over itself: a moving turnout blinks
};

// The position marks of the turnout's one or two switches.
void DrawTurnoutMarks(Sim& sim, int turnout, TurnoutMarkForm form = TurnoutMarkForm::Redraw);

// ---- Station tracks --------------------------------------------------------------------

// The number box of a station track with its train number or placeholder, in the text
// colour and the background colour; stores both (as mapped).
void DrawStationTrackBox(Sim& sim, int track, int textColour, int backgroundColour);
// The number box of a station track cleared to black (x .. x + 30, y - 3 .. y + 5).
void ClearStationTrackBox(Sim& sim, int track);

// The station track's name centred in its 30-pixel line.
void DrawStationTrackName(Sim& sim, int track);

// ---- Line tracks and blocks ------------------------------------------------------------

// The direction arrow of a line track, and of its partner.
void DrawLineTrack(Sim& sim, int lineTrack);
// The column of train labels beside a line track, and beside its partner.
void DrawLineTrackTrains(Sim& sim, int lineTrack, bool erase);
// The first train's label in the colour (teal when a signal onto the line clears, red or
// yellow when the train approaches a signal at stop), and its partner's.
void DrawLineTrackLeader(Sim& sim, int lineTrack, int colour);
// The train whose label beside a line track holds the point (the label's row, 31 pixels
// wide), 0 when none.
int LineTrackTrainAt(const Sim& sim, int x, int y);
// The line track whose arrow lies within 6 pixels of the point (7 across), 0 when none.
int LineTrackArrowAt(const Sim& sim, int x, int y);
// The block's line, its further piece and its DiagramLine chain; stores the colour.
void DrawLineBlock(Sim& sim, int block, int colour);
inline void DrawLineBlock(Sim& sim, int block, StateColour colour) {
    DrawLineBlock(sim, block, ColourOf(colour));
}

// The halt marks of the line, shown or erased by HaltMarksShown.
void DrawHaltMarks(Sim& sim);
// F4: the halt marks on or off, with its diary line.
void ToggleHaltMarks(Sim& sim);

// ---- Route points ----------------------------------------------------------------------

// The small bar of a route point; drawing one in 10 or 15 first hides all of them.
void DrawRoutePoint(Sim& sim, int point, int colour);
// Every route point in black.
void HideAllRoutePoints(Sim& sim);
// The key of the route points: all shown in teal for 300 clock units, or hidden at once
// when they are shown already.
void ShowAllRoutePoints(Sim& sim);
// The timed hiding of the shown route points (the tick step calls it when no route
// selection is under way).
void ExpireShownRoutePoints(Sim& sim);

// ---- Static decorations ----------------------------------------------------------------

void DrawStaticDecorations(Sim& sim);  // tick marks, small boxes, short bars, text labels
void DrawDiagramSymbols(Sim& sim);

// ---- Pieces of the other subsystems that the full redraw shows ---------------------------

// The info panel (display/info_panel.h).
void DrawInfoPanel(Sim& sim);

// A level crossing in the colour; stores it.
void DrawLevelCrossing(Sim& sim, int crossing, int colour);
inline void DrawLevelCrossing(Sim& sim, int crossing, StateColour colour) {
    DrawLevelCrossing(sim, crossing, ColourOf(colour));
}

// The "!" and the lever symbol of a local post, in the colour of its flags.
void DrawLocalPost(Sim& sim, int post);

// The progress bar of service slot 1..3: the share value / full of its width in blue,
// or black with the clear flag.
void DrawServiceSlotBar(Sim& sim, int slot, int value, bool clear);

// What the command stack field of a station shows.
struct StackFieldView {
    std::string headText;   // display text of the head entry
    int headKind = 0;       // kind byte of the head entry (low bits 1..5, kCommandStarted)
    char mode = 'Z';        // 'Z', 'P' or 'K'
    int count = 0;          // filled entries
    bool starMark = false;  // bit 0 of the station's flags byte
};
// The stack field of station `letter` beside its label, from the view.
void DrawStackField(Sim& sim, char letter, const StackFieldView& view);
// The same from the station record.
void DrawStackField(Sim& sim, char letter);
StackFieldView StackFieldOf(const Sim& sim, char letter);

// ---- The whole screen ------------------------------------------------------------------

// The whole screen: variant 0 everything in grey (the first drawing of a run), variant 1
// everything in its current state, with no state bit changed.
void RedrawAll(Sim& sim, int variant);

}  // namespace kelvor
