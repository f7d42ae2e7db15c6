// The day of an area: its timetable and its locomotive list, built from one readable source
// and checked against the area's track model.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "layout/track_model.h"

namespace kelvor {

// A fault of the day's source; the text names the source file and line.
struct DayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DayFiles {
    std::string timetable;    // GVD_nn.DAT: lines of 145 characters and CR LF, Windows-1250
    std::string locomotives;  // HDKVnn.TXT: one "/" line per locomotive, CR LF
};

// Builds both files from the source text (UTF-8); `name` is the source's name in messages.
// Throws DayError on the first fault.
DayFiles BuildDay(std::string_view source, const std::string& name, const TrackModel& area);

}  // namespace kelvor
