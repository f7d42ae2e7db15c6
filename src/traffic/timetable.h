// The timetable file of the area.
#pragma once

#include <string>
#include <vector>

namespace kelvor {

struct Sim;

struct Timetable {
    // The lines of "GVD_" + area + ".DAT" in file order, Windows-1250.
    std::vector<std::string> lines;
};

// The first line, counted from 0, whose time (positions 7-10, hhmm) is not earlier than
// hours:minutes; the search stops at the first line whose time begins with "9"
// (unscheduled), and gives 0 when no line qualifies.
int ComputeTimetableLine(const Timetable& timetable, int hours, int minutes);

}  // namespace kelvor
