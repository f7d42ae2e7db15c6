/*
 * Computes the sky colour from the real date, the simulated time and the weather, and writes it
 * into the palette. UpdateDaylight stores the day and the season in the display state, gets a
 * phase from approximate sunrise and sunset times, and picks one of 20 table rows by season,
 * weather and phase. DrawWeather changes the weather and runs the same update.
 */
#include "display/daylight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/surface.h"

namespace kelvor {

namespace {

// Components 0..63, as the colours are kept; each is scaled by 4.
struct Sky {
    std::uint8_t r, g, b;
};
constexpr std::array<Sky, 20> kSky = {{
    {6, 6, 18},   {10, 10, 20}, {14, 14, 22}, {19, 19, 26}, {26, 26, 38},  // summer, clear
    {11, 11, 12}, {13, 13, 13}, {16, 16, 16}, {20, 20, 20}, {26, 26, 26},  // summer, dull
    {8, 8, 14},   {11, 11, 16}, {15, 15, 20}, {20, 20, 24}, {24, 24, 34},  // winter, clear
    {12, 12, 10}, {14, 14, 12}, {16, 16, 14}, {18, 18, 16}, {22, 22, 20},  // winter, dull
}};

int Digits(std::string_view text, std::size_t at) {
    if (text.size() < at + 2) return 0;
    const auto d = [&](std::size_t i) { return std::clamp(text[i] - '0', 0, 9); };
    return d(at) * 10 + d(at + 1);
}

}  // namespace

int DayOfYear(int month, int dayOfMonth) {
    // Adds a day for each 31-day month already past and takes 2 off for February: 1 March is 60 +
    // 1, plus 1 for January, minus 2 = 60.
    int d = 30 * (month - 1) + dayOfMonth;
    for (const int after : {1, 3, 5, 7, 8, 10})
        d += month > after ? 1 : 0;
    if (month >= 3) d -= 2;
    return d;
}

bool IsSummerTime(int dayOfYear) {
    return dayOfYear >= 86 && dayOfYear <= 299;
}

int DaylightPhase(int d, int w, std::string_view timeHHMM, bool summerTime) {
    constexpr double pi = std::numbers::pi;
    int t = (Digits(timeHHMM, 0) * 60 + Digits(timeHHMM, 2)) % 1440;
    if (summerTime) t -= 60;
    // The added 1440 handles the hour taken off before 01:00: 00:30 becomes -30 and then 1410.
    t = ((t % 1440) + 1440) % 1440;
    const int e = static_cast<int>(std::lround(128.0 * std::sin(((d + 286) % 366) / 183.0 * pi)));
    const int f = (d + 102) % 366;
    const int g = f >= 183 ? 3 : static_cast<int>(10.0 * std::sin(f / 91.0 * pi) + 2.0);
    const int sunrise = 350 + 10 * w - e - g;
    const int sunset = 1090 - 10 * w + e;
    // Light rises one phase per 18 minutes over the 72 before sunrise, and dusk mirrors this after
    // sunset. Day 171 with weather 1 has e = 128 and g = 3, so sunrise is 229; minute 200 gives
    // (200 - 157) / 18 = 2.
    if (sunrise - 72 < t && t < 720) return std::min(4, (t - (sunrise - 72)) / 18);
    if (720 <= t && t < sunset + 72) return std::min(4, ((sunset + 72) - t) / 18);
    return 0;
}

int DaylightPhase(const Sim& sim, std::string_view timeHHMM, bool summerTime) {
    return DaylightPhase(sim.display.dayOfYear, sim.display.weather, timeHHMM, summerTime);
}

std::uint32_t DaylightColour(int row) {
    const Sky& c = kSky[static_cast<std::size_t>(std::clamp(row, 1, 20) - 1)];
    return (std::uint32_t{c.r} * 4 << 16) | (std::uint32_t{c.g} * 4 << 8) |
           (std::uint32_t{c.b} * 4);
}

void DrawWeather(Sim& sim) {
    sim.display.weather = static_cast<std::uint8_t>(1 + sim.random.Draw(2));
    UpdateDaylight(sim);
}

void UpdateDaylight(Sim& sim) {
    DisplayState& d = sim.display;
    const LocalTime now = sim.platform.Now();
    d.realClock = now;
    d.dayOfYear = DayOfYear(now.month, now.day);
    d.summerTime = IsSummerTime(d.dayOfYear);
    // This overload reads the day and the weather from the display state, so the day has to be
    // stored first.
    d.daylightPhase = static_cast<std::uint8_t>(DaylightPhase(sim, sim.run.TimeHHMM, d.summerTime));
    // Winter, dull, phase 4 gives 1 + 10 + 5 + 4 = 20, the last row.
    const int row = 1 + (d.summerTime ? 0 : 10) + (d.weather == 2 ? 5 : 0) + d.daylightPhase;
    const std::uint32_t rgb = DaylightColour(row);
    sim.surface.palette[11] = Rgb(rgb >> 16, rgb >> 8, rgb);
}

}  // namespace kelvor
