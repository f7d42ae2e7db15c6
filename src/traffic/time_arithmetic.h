// Times of day as HHMM texts, and the times at which a train reaches and leaves the stations
// of its itinerary.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

// Minutes after midnight of an HHMM text: (HH × 60 + MM) mod 1440. A character that is not
// a digit counts as 0.
int ClockMinutes(std::string_view time);

// The time m minutes later (m may be negative), on the clock circle, as HHMM.
std::string AddMinutes(std::string_view time, int minutes);

// From a to b on the clock circle: in -719..720, positive when b is later than a.
int MinutesBetween(std::string_view a, std::string_view b);

// A time of the clock circle as HHMM with leading zeros.
std::string MinutesToTime(int minutes);

// True for four digits that form a time of day (hours 00-23, minutes 00-59).
bool IsClockTime(std::string_view time);

enum class StationTime { Arrival = 1, Departure = 2 };

// The time at which a train due at `start` arrives at or leaves `station` by its itinerary
// cells (letter, run minutes, dwell minutes, one byte each; a repeated letter other than
// "Z" makes the two cells one long stop of run × 100 + dwell minutes). Empty when the start
// is no time of day ("9999"), or the station is no letter of the cells.
std::string TimeAtStation(std::string_view start, std::string_view cells, char station,
                          StationTime mode);

// The cell form of a timetable text: positions 1-43 as they are, then the itinerary groups
// Xaabb of positions 44 onward (blanks at both ends removed) as cells of three bytes,
// filled with blanks to 143 characters. A value outside 0..255 is held at the nearer end;
// the load refuses such files, so no train text holds one.
std::string CompressItinerary(std::string_view text);

}  // namespace kelvor
