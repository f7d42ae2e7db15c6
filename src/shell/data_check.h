// The check of the area's data files at program start: the files must be present and
// unaltered, checked against a table of values fixed when the data set was issued.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The data files, numbered as the check numbers them.
enum class DataFile : int {
    Timetable = 1,     // "GVD_.DAT"
    Topology = 2,      // "TOPO.DAT"
    TitlePicture = 3,  // "TITL.JPG"
    Situations = 4,    // "SITU.TXT"
    Supplement = 5,    // "HDKV.TXT"
    WideLayout = 6,    // "SO960_.DAT"
};

// The file's name with the area name put in front of its ".": "TOPO04.DAT" for "04".
std::string DataFileName(DataFile file, std::string_view area);

// The sum of all bytes, each taken modulo 128, halved.
std::uint32_t FileCheckValue(std::span<const char> bytes);

// The check value the program expects of a file of an area; nullopt when the area's data
// set does not issue that file (yet), in which case the check does not examine it.
std::optional<std::uint32_t> ExpectedCheckValue(std::string_view area, DataFile file);

// True when the first command-line argument opens the service mode: it equals the access
// code of the settings, or the number of the current month (no leading zero).
bool ServiceModeRequested(const Sim& sim, int month);

// True when the file exists and its check value is the expected one; in the service mode
// the timetable is padded and accepted, and the situation and supplement files accepted.
bool CheckDataFile(Sim& sim, DataFile file, bool serviceMode);

// The check display and its verdict, once per program start (`CheckDataFiles`). False when
// the program must not start; the wide-screen mode is switched off when only the layout
// file is damaged. Every refused file is listed in sim.driver.dataCheckFailures as its
// path, ": " and the reason, for the front ends to tell.
bool RunDataCheck(Sim& sim);

}  // namespace kelvor
