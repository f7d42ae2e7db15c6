// The train lists of the stations ("seznam" + area + letter + ".txt"), made from the
// timetable so that they always agree with it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "layout/track_model.h"

namespace kelvor {

// One list per station under the dispatcher's control that a train of the timetable
// passes (a station that is another's second diagram part shares that one's list): a
// heading, then one line per train with a time of day, in the order of its time at the
// station. Columns: number 1-6, kind 8-10, from 12-14, to 16-18, arrival 20-24 (the
// departure for a train that starts there), departure 27-31, remark from 34. Windows-1250
// text with CR LF.
std::map<char, std::string> BuildStationLists(std::string_view timetable, const TrackModel& area);

}  // namespace kelvor
