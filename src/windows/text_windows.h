// The two auxiliary windows of read-only text: the train list of a station (its list file,
// from the station menu) and the help (the layout's help lines, from the info panel).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The station's list file shown over the whole screen, scrolled so that the trains of the
// last 20 minutes and later are at the top; the caption names the station. Nothing when
// the file cannot be read.
void ShowStationList(Sim& sim, char letter);

// The help window with every help line of the layout, under a blank first line.
void ShowHelp(Sim& sim);

// The line a train list is scrolled to at the time of day `hhmm`: the first line after the
// heading whose time (characters 20, 21, 23 and 24, a blank 20 read as "0") is not earlier
// than 20 minutes before; 0 up to 02:00, or when no line has such a time. A line too
// short to hold a time is passed over.
int StationListTopLine(std::span<const std::string> lines, std::string_view hhmm);

}  // namespace kelvor
