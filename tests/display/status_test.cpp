/*
 * Checks the status corner of the screen: clock, speed bars, frequency dashes, score and corner
 * marks. Apart from the percentage, which is compared as text, the tests set a value in the
 * simulation, draw one part and count its colours in fixed rectangles.
 */
#include "display/status.h"

#include <gtest/gtest.h>

#include "display/display_state.h"
#include "display/surface.h"
#include "display_test_util.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;
using StatusTest = DisplayFixture;

TEST(ScorePercentTest, TwoDecimalsWithAComma) {
    struct Case {
        std::int32_t achieved, possible;
        const char* text;
    };
    // Nothing possible gives 0,00% even when points were achieved, so there is no division by
    // zero. With two million points, scaling by 10000 gives 20,000,000,000, which does not fit in
    // 32 bits.
    for (const Case c : {Case{8537, 10000, "85,37%"}, Case{5, 10000, "0,05%"}, Case{0, 0, "0,00%"},
                         Case{120, 0, "0,00%"}, Case{10, 10, "100,00%"}, Case{1, 3, "33,33%"},
                         Case{2000000, 2000000, "100,00%"}}) {
        EXPECT_EQ(ScorePercentText(c.achieved, c.possible), c.text)
            << c.achieved << "/" << c.possible;
    }
}

TEST_F(StatusTest, SpeedBarsAreBrownUpToTheSpeed) {
    sim.settings[Setting::Speed] = 2;
    DrawSpeedBars(sim);
    // Each bar is 15 pixels wide and three rows high, with one column between bars. At speed 2 the
    // third has colour 7 instead of 6.
    for (const int y : {17, 18, 19}) {
        EXPECT_EQ(CountColour(9, y, 23, y, 6), 15);
        EXPECT_EQ(CountColour(25, y, 39, y, 6), 15);
        EXPECT_EQ(CountColour(41, y, 55, y, 7), 15);
    }
}

TEST_F(StatusTest, FrequencyDashesAreGreenUpToTheFrequency) {
    sim.settings[Setting::ExtraTrainFrequency] = 3;
    DrawFrequencyDashes(sim);
    EXPECT_GT(CountColour(9, 20, 26, 32, 2), 0);  // dashes 1 to 3
    EXPECT_EQ(CountColour(27, 20, 60, 32, 2), 0);
    EXPECT_GT(CountColour(27, 20, 60, 32, 7), 0);  // dashes 4 to 8
}

TEST_F(StatusTest, ChangedClockCharactersAreRedrawnAsAWholeFieldWouldBe) {
    sim.run.TimeText = "08:59:59";
    DrawClockField(sim, "");
    sim.run.TimeText = "09:00:00";
    // Five digits differ between the two times. Their old shapes must be wiped, or the picture
    // would differ from the full drawing made below with an empty previous text.
    DrawClockField(sim, "08:59:59");
    const auto partial = Area(0, 0, 64, 13);

    ClearSurface(sim.surface);
    DrawClockField(sim, "");
    EXPECT_EQ(Area(0, 0, 64, 13), partial);
    EXPECT_GT(CountColour(0, 0, 64, 13, 2), 20);
    EXPECT_EQ(CountColour(0, 14, 64, 20, 2), 0);  // the clock face stays inside its field
}

TEST_F(StatusTest, ScoreFieldShowsPointsPercentageAndMinutes) {
    // Colour 9 stands for old content, and none may remain, so the field has to clear its own
    // background before writing.
    BoxFilled(sim.surface, 0, 30, 61, 60, 9);
    sim.display.score = {8537, 10000};
    sim.run.MinuteCount = 42;
    DrawScore(sim);
    EXPECT_EQ(CountColour(0, 30, 61, 60, 9), 0);
    EXPECT_GT(CountColour(1, 29, 30, 37, 2), 0);
    EXPECT_GT(CountColour(1, 38, 40, 46, 8), 0);
    EXPECT_GT(CountColour(1, 47, 12, 56, 3), 0);
}

TEST_F(StatusTest, CornerMarksAreGrey) {
    DrawCornerMarks(sim);
    EXPECT_EQ(CountColour(1, 25, 5, 25, 8), 5);
    EXPECT_EQ(CountColour(58, 25, 62, 25, 8), 5);
    // Five more pixels down column 60 cross the row above at its middle, (60, 25), making a plus
    // sign.
    EXPECT_EQ(CountColour(60, 23, 60, 27, 8), 5);
    EXPECT_GT(CountColour(1, 15, 6, 24, 8), 0);
    EXPECT_GT(CountColour(58, 14, 63, 23, 8), 0);
}

}  // namespace
}  // namespace kelvor
