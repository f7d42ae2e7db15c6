// The sky colour by date, time of day and weather.
#include <gtest/gtest.h>

#include "base/run_state.h"
#include "base/sim.h"
#include "display/daylight.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

TEST(DiagramDaylight, DayOfYearAndSummerTime) {
    EXPECT_EQ(DayOfYear(1, 1), 1);
    EXPECT_EQ(DayOfYear(3, 1), 60);
    EXPECT_EQ(DayOfYear(6, 21), 172);
    EXPECT_EQ(DayOfYear(12, 31), 365);
    EXPECT_FALSE(IsSummerTime(85));
    EXPECT_TRUE(IsSummerTime(86));
    EXPECT_TRUE(IsSummerTime(299));
    EXPECT_FALSE(IsSummerTime(300));
}

TEST(DiagramDaylight, ThePhaseClimbsBeforeSunriseAndFallsAfterSunset) {
    struct Case {
        int day, weather;
        const char* time;
        bool summer;
        int phase;
    };
    // 21 June, weather 1: sunrise 229, sunset 1208 minutes (winter time).
    const Case cases[] = {
        {172, 1, "1200", true, 4}, {172, 1, "0500", true, 4}, {172, 1, "0400", true, 1},
        {172, 1, "0000", true, 0}, {172, 1, "2330", true, 0}, {172, 1, "2200", true, 1},
        {1, 1, "0000", false, 0},  {1, 2, "0000", false, 0},  {300, 1, "1200", false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaylightPhase(c.day, c.weather, c.time, c.summer), c.phase)
            << c.day << " " << c.time;
}

TEST(DiagramDaylight, UpdateSetsTheSkyEntryOfThePalette) {
    HeadlessPlatform platform;
    Sim sim(platform, ".", "04");
    platform.SetClock(2024, 6, 21, 5, 12LL * 3600 * 1000);
    SetStartTime(sim.run, 12, 0);
    UpdateDaylight(sim);
    EXPECT_EQ(sim.display.dayOfYear, 172);
    EXPECT_TRUE(sim.display.summerTime);
    EXPECT_EQ(sim.surface.palette[11], Rgb(104, 104, 152));
    platform.SetClock(2024, 1, 10, 3, 0);
    sim.display.weather = 2;
    SetStartTime(sim.run, 0, 0);
    UpdateDaylight(sim);
    EXPECT_EQ(sim.surface.palette[11], Rgb(48, 48, 40));
    for (int t = 1; t <= 20; ++t)
        EXPECT_NE(DaylightColour(t), 0u) << t;
    EXPECT_EQ(DaylightColour(16), 0x303028u);
}

}  // namespace
}  // namespace kelvor
