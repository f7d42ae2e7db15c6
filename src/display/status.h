// The top-left corner of the diagram: the clock field, the speed bars, the frequency
// dashes, the score field and the corner marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The clock field in "Fixedsys", green. With the previous time text of the same length only
// the characters that differ are redrawn; otherwise the whole field is.
void DrawClockField(Sim& sim, std::string_view previousTimeText);

// The share of the possible points as "85,37%": points x 10000 / possible with at least
// three digits and a comma before the last two; 0 when nothing was possible yet.
std::string ScorePercentText(std::int32_t achieved, std::int32_t possible);

// The score field: points, percentage and the minutes since the start of the run.
void DrawScore(Sim& sim);
// The same; the name the clock uses for it.
void DrawScorePanel(Sim& sim);

// Three bars, brown up to the simulation speed, dark grey above it.
void DrawSpeedBars(Sim& sim);
// Eight dashes, green up to the frequency of extra trains, dark grey above it.
void DrawFrequencyDashes(Sim& sim);
void DrawCornerMarks(Sim& sim);

}  // namespace kelvor
