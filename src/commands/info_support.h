// Helpers of the information lines over train texts and occupancy texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvor::info {

// The text without any blank.
std::string WithoutBlanks(std::string_view text);
bool IsCapital(char c);
// Positions 44 onward of a train or timetable text: the itinerary.
std::string_view Cells(std::string_view text);
// The index (from 0) of the first cell of `width` characters whose letter is `letter`, -1
// when none.
int FindCell(std::string_view cells, char letter, int width);
// Whether a train number (five characters, right-aligned) begins with "7".
bool BeginsWith7(std::string_view number);
// A track or siding name without its first character, the station letter.
std::string TrackNameWithoutStation(std::string_view name);

// The items of an occupancy text in track order: "@", or seven characters.
std::vector<std::string> OccupancyItems(std::string_view text);

}  // namespace kelvor::info
