// The text areas at the bottom of the screen and the train information box: the three
// rolling message lines (bottom right), the status line (bottom left) and their clearing.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Colours and places of the areas; H is half the screen width.
inline constexpr int kMessageTop = 566;
inline constexpr int kMessageBackground = 4;
inline constexpr int kMessageColour = 15;
inline constexpr int kStatusTop = 566;
inline constexpr int kStatusBottom = 587;
inline constexpr int kStatusColour = 3;
// The character that introduces the side text of a kind-1 status text.
inline constexpr char kSideTextMark = '\xA8';

// One message line; the fourth scrolls the first one out.
void ShowMessage(Sim& sim, std::string_view text);
// The message lines as the state keeps them, drawn again (after a full redraw that
// restored a situation).
void RedrawMessages(Sim& sim);
// The message area black, no lines shown.
void ClearMessages(Sim& sim);

void ClearStatusLine(Sim& sim);
// 1: dark blue, 2: charcoal.
void FillStatusLine(Sim& sim, int kind);

// How a status text is laid out in the two rows of the status line.
struct StatusRows {
    std::string row1;
    std::string row2;
    std::string sideText;  // right-aligned in row 2
};
StatusRows SplitStatusText(std::string_view text, int kind);

// Kind 1: information line with an optional side text after "¨"; kind 2: two rows of up to
// 60 characters; kind 3: a short notice. The text goes away 600 clock units later.
void ShowStatusText(Sim& sim, std::string_view text, int kind);

// A shown text as UTF-8, with the pictograms of spec8 (codes 0x7F to 0x85) written as the
// signs they draw: gradients "╱╱" "╲╲" "──", the running directions "←" and "→".
std::string Utf8ShownText(std::string_view cp1250);

// The train information box black, its clearing time "never".
void ClearInfoBox(Sim& sim);
// The box dark blue with its grey frame, ready to be written into.
void FrameInfoBox(Sim& sim);
// A text written into the box in "spec8" at (x, y); the dump lists the box's texts in the
// order they were written (the first fourteen since the box was cleared or framed).
void InfoBoxText(Sim& sim, int x, int y, int colour, std::string_view text);

}  // namespace kelvor
