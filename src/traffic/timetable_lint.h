// The data tool's view of an area's timetable and locomotive list: every error the load
// refuses, each with its line, and what the load tells without refusing.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "layout/lint.h"

namespace kelvor {

// Reads "GVD_" + area + ".DAT" and "HDKV" + area + ".TXT" of `dir` as a run does, with the
// stations of the area's topology when it loads. A missing file gives no finding: the area
// then runs without that traffic.
std::vector<LintFinding> LintTimetable(const std::filesystem::path& dir, std::string_view area);

}  // namespace kelvor
