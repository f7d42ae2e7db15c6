// The line syntax of the data files and the reader of the topology file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/track_model.h"

namespace kelvor {

// The key table of the scrambled lines, positions 1..19 (element 0 is key position 1).
// The loaders and the data tool share it; every value lies in 1..9.
inline constexpr std::array<std::uint8_t, 19> kScrambleKey = {3, 7, 1, 8, 5, 2, 9, 4, 6, 1,
                                                              7, 3, 8, 2, 5, 9, 4, 6, 2};

// The walk over one pass of a file: the key position starts at 1 and runs on from line
// to line.
struct ScrambleKey {
    int position = 1;
};

// Unscrambles a line that begins with "/" (other lines are left as they are and do not
// move the key); Scramble is its inverse.
void Unscramble(std::string& line, ScrambleKey& key);
void Scramble(std::string& line, ScrambleKey& key);

// The longest scrambled line that the readers accept.
inline constexpr std::size_t kMaxScrambledLine = 255;

// Scrambles (or unscrambles) every line of a file's text that begins with "/", the key
// running on from line to line, keeping every other byte and the line ends. Returns the
// number of a line longer than kMaxScrambledLine instead (then `out` is incomplete).
std::optional<std::uint32_t> TransformScrambledLines(std::string_view contents, bool scramble,
                                                     std::string& out);

// Cuts the next field off the front of the line: up to the first ","; when the line has
// none, up to the first "/"; otherwise the rest. The separator is removed with it, and
// the field is returned without its leading "~" characters.
std::string_view NextField(std::string_view& line);

// The first character of the next field; nullopt when the field is empty.
std::optional<char> NextFieldChar(std::string_view& line);

// The number rule of the data files: a trimmed decimal integer; otherwise a field of two
// characters whose first lies above "9" counts that character as tens ("A5" = 105);
// anything else (and an empty field) is 0.
std::int64_t TextToNumber(std::string_view text);
// True when TextToNumber read the text as a number (not as 0 for want of one).
bool IsNumberText(std::string_view text);

struct CodeParts {
    int kind = 0;
    int index = 0;
};
// Object code to kind and index: 4012 is TrackSection 12.
constexpr CodeParts SplitCode(std::int64_t code) {
    return {static_cast<int>(code / 1000), static_cast<int>(code % 1000)};
}

// The lines of a data file's text: line ends CR LF, LF or CR; a final line end does not
// start another line.
std::vector<std::string_view> SplitLines(std::string_view contents);

// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// The file `name` in `dir`, matched without regard to case when the exact name is absent.
std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name);

// Parses the text of a topology file (both passes) into `model`, then completes the links
// and computes the running times. Any error leaves `model` empty and is returned.
// This is also the fuzz entry point: any bytes give either a model or an error.
std::optional<DataError> ReadTopology(std::string_view contents, std::string_view fileName,
                                      TrackModel& model);

}  // namespace kelvor
