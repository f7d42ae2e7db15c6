/*
 * Paints the readouts in the top-left corner of the surface at fixed pixel positions, taking their
 * values from the run, the score and the settings in Sim. The functions keep no state of their
 * own, so a changed value shows only after the next call. Clock and score black out their area
 * before writing, while bars, dashes and corner marks are painted over in place.
 */
#include "display/status.h"

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"

namespace kelvor {

namespace {

constexpr int kClockColour = 2;
constexpr int kClockCell = 8;  // pixels a character of the clock face
constexpr int kClockFieldRight = 64;
constexpr int kClockFieldBottom = 13;

}  // namespace

void DrawClockField(Sim& sim, std::string_view previousTimeText) {
    const std::string& now = sim.run.TimeText;
    const bool whole = previousTimeText.size() != now.size();
    if (whole) BoxFilled(sim.surface, 0, 0, kClockFieldRight, kClockFieldBottom, 0);
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Equal lengths make the index into the previous text valid. A changed character at index
        // 3 wipes and redraws only x 24 to 31.
        if (!whole && previousTimeText[i] == now[i]) continue;
        const int x = kClockCell * static_cast<int>(i);
        if (!whole) BoxFilled(sim.surface, x, 0, x + kClockCell - 1, kClockFieldBottom, 0);
        TextAt(sim, x, 1, kClockColour, false, kFaceFixedsys, std::string_view(now).substr(i, 1));
    }
}

std::string ScorePercentText(std::int32_t achieved, std::int32_t possible) {
    // Widening before the multiplication keeps large scores from overflowing 32 bits. With 1 of
    // 400 points the value is 25, padded to "025" and shown as "0,25%"; further decimals are cut,
    // not rounded.
    const long long value = possible == 0 ? 0 : static_cast<long long>(achieved) * 10000 / possible;
    const std::string digits = ZeroPadNumber(value, 3);
    return digits.substr(0, digits.size() - 2) + "," + digits.substr(digits.size() - 2) + "%";
}

void DrawScore(Sim& sim) {
    const Score& score = sim.display.score;
    BoxFilled(sim.surface, 0, 30, 61, 60, 0);
    TextAt(sim, 1, 29, 2, false, kFaceSpec8, NumberToText(score.achieved));
    TextAt(sim, 1, 38, 8, false, kFaceSpec8, ScorePercentText(score.achieved, score.possible));
    TextAt(sim, 1, 47, 3, false, kFaceSpec8, NumberToText(sim.run.MinuteCount));
}

void DrawScorePanel(Sim& sim) {
    DrawScore(sim);
}

void DrawSpeedBars(Sim& sim) {
    const int speed = sim.settings[Setting::Speed];
    for (int i = 1; i <= 3; ++i) {
        for (int y = 17; y <= 19; ++y) {
            // Each bar is 15 pixels wide with one pixel between neighbours: 9 to 23, 25 to 39, 41
            // to 55.
            LineAt(sim.surface, 9 + 16 * (i - 1), y, 23 + 16 * (i - 1), y, speed >= i ? 6 : 7);
        }
    }
}

void DrawFrequencyDashes(Sim& sim) {
    const int frequency = sim.settings[Setting::ExtraTrainFrequency];
    for (int i = 1; i <= 8; ++i) {
        for (int y = 20; y <= 22; ++y) {
            TextAt(sim, 6 * i + 3, y, frequency >= i ? 2 : 7, false, kFaceSpec8, "-");
        }
    }
}

void DrawCornerMarks(Sim& sim) {
    LineAt(sim.surface, 1, 25, 5, 25, 8);
    LineAt(sim.surface, 58, 25, 62, 25, 8);
    LineAt(sim.surface, 60, 23, 60, 27, 8);
    TextAt(sim, 1, 15, 8, false, kFaceSpec8, "{");
    TextAt(sim, 58, 14, 8, false, kFaceSpec8, "}");
}

}  // namespace kelvor
