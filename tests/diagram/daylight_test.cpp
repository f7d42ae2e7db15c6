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

// The sky at dawn, noon, dusk and night of a winter and a summer day. 10 January:
// sunrise 08:03 and sunset 16:01 with weather 1, no summer time. 21 June: sunrise 03:49
// and sunset 20:08 winter time, the clock an hour ahead.
TEST(DiagramDaylight, TheSkyFollowsTheTimeOfDayAndTheSeason) {
    struct Case {
        int month, day, weather, hours, minutes;
        int phase;
        std::uint32_t sky;
    };
    const Case cases[] = {
        {1, 10, 1, 7, 30, 2, Rgb(60, 60, 80)},     // winter dawn: 39 minutes into the 72
        {1, 10, 1, 12, 0, 4, Rgb(96, 96, 136)},    // winter noon
        {1, 10, 1, 16, 50, 1, Rgb(44, 44, 64)},    // winter dusk: 23 minutes of light left
        {1, 10, 1, 22, 0, 0, Rgb(32, 32, 56)},     // winter night
        {1, 10, 2, 22, 0, 0, Rgb(48, 48, 40)},     // winter night, dull
        {1, 10, 1, 6, 51, 0, Rgb(32, 32, 56)},     // 72 minutes before sunrise: still night
        {6, 21, 1, 4, 30, 2, Rgb(56, 56, 88)},     // summer dawn
        {6, 21, 1, 12, 0, 4, Rgb(104, 104, 152)},  // summer noon
        {6, 21, 2, 12, 0, 4, Rgb(104, 104, 104)},  // summer noon, dull
        {6, 21, 1, 22, 0, 1, Rgb(40, 40, 80)},     // summer dusk
        {6, 21, 1, 23, 30, 0, Rgb(24, 24, 72)},    // summer night
    };
    for (const Case& c : cases) {
        HeadlessPlatform platform;
        Sim sim(platform, ".", "04");
        platform.SetClock(2026, c.month, c.day, 1, 9LL * 3600 * 1000);
        sim.display.weather = static_cast<std::uint8_t>(c.weather);
        SetStartTime(sim.run, c.hours, c.minutes);
        UpdateDaylight(sim);
        EXPECT_EQ(sim.display.daylightPhase, c.phase)
            << c.day << "." << c.month << " " << c.hours << ":" << c.minutes;
        EXPECT_EQ(sim.surface.palette[11], c.sky)
            << c.day << "." << c.month << " " << c.hours << ":" << c.minutes;
    }
}

// The weather is drawn once, when the start time is taken from the panel: 1 or 2, and
// the same for the same seed.
TEST(DiagramDaylight, TheWeatherIsOneOrTwo) {
    HeadlessPlatform platform;
    Sim sim(platform, ".", "04");
    bool seen[3] = {};
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        sim.random.Seed(seed);
        DrawWeather(sim);
        ASSERT_TRUE(sim.display.weather == 1 || sim.display.weather == 2);
        seen[sim.display.weather] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2]);
}

}  // namespace
}  // namespace kelvor
