// The sky colour of the diagram (palette entry 11), following the time of day, the season
// and the weather.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvor {

struct Sim;

// The day of the year as the daylight counts it (30-day months with corrections, no leap
// years): 1 March is 60, 31 December 365.
int DayOfYear(int month, int dayOfMonth);
// Summer time runs from day 86 to day 299.
bool IsSummerTime(int dayOfYear);

// 0 (night) to 4 (full day) for the time hhmm on that day with that weather (1 or 2).
int DaylightPhase(int dayOfYear, int weather, std::string_view timeHHMM, bool summerTime);
// The same for the run's day of the year and weather.
int DaylightPhase(const Sim& sim, std::string_view timeHHMM, bool summerTime);

// The sky colour, row t (1..20) of the table, as 0xRRGGBB.
std::uint32_t DaylightColour(int row);

// The weather of the run, 1 (clear) or 2 (dull), drawn at random when the start time is
// taken from the panel; the sky follows it at once.
void DrawWeather(Sim& sim);

// Reads the local date, works out the phase for the simulated time and sets palette
// entry 11; nothing is redrawn.
void UpdateDaylight(Sim& sim);

}  // namespace kelvor
