// The status areas of the diagram: the clock field and the score panel.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// Redraws the characters of the clock field that differ from the previous time text.
void DrawClockField(Sim& sim, std::string_view previousTimeText);

// The score panel: points, percentage and MinuteCount.
void DrawScorePanel(Sim& sim);

}  // namespace kelvor
