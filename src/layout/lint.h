// The checks of the data tool: everything the loader refuses, and beyond it what a data
// author needs to know (dangling and one-way links, signals off the track, elements that
// nothing places on the surface, names used twice in a station).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "layout/track_model.h"

namespace kelvor {

// One finding; texts in Windows-1250.
struct LintFinding {
    DataError where;     // file, line, record kind and index, and what is wrong
    bool fatal = false;  // the loader refuses the file

    // "topo04.dat:12: 1 (Signal) 5: <what>"
    std::string Message() const;
};

// The checks that go beyond the loader, over a loaded model.
std::vector<LintFinding> LintTrackModel(const TrackModel& model);

// Loads the area of `dir` as the program does (topology, then the wide-screen layout file
// on a copy when it exists) and returns every finding, the loader's refusal first.
std::vector<LintFinding> LintArea(const std::filesystem::path& dir, std::string_view area);

}  // namespace kelvor
