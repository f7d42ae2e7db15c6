// Timetable lines for the tests, built from their fields.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace kelvor::test {

// The fields of one train line of a timetable text, at their positions.
struct TrainLine {
    std::string_view number;               // 1-5, right-aligned
    std::string_view time = "9999";        // 7-10
    std::string_view kind = "Os ";         // 12-14
    char entry = ' ';                      // 16
    char end = ' ';                        // 17
    char day = ' ';                        // 19
    char direction = 'L';                  // 23
    std::string_view length = "10";        // 25-26
    std::string_view continuation = "";    // 39-43, right-aligned
    std::string_view itinerary = "A0101";  // 44 onward
    std::string_view extra = "";           // put at position `extraAt`
    std::size_t extraAt = 0;

    std::string Text() const {
        std::string t(143, ' ');
        const auto put = [&t](std::size_t p, std::string_view v) { t.replace(p - 1, v.size(), v); };
        put(6 - number.size(), number);
        put(7, time);
        put(12, kind);
        t[15] = entry;
        t[16] = end;
        t[18] = day;
        t[22] = direction;
        put(25, length);
        if (!continuation.empty()) put(44 - continuation.size(), continuation);
        put(44, itinerary);
        if (extraAt != 0) put(extraAt, extra);
        return t.substr(0, 143);
    }
};

// A file line of a timetable text: an unused first column, the text, an unused last
// column, CR LF.
inline std::string FileLine(std::string_view text, char first = ' ') {
    std::string line(1, first);
    line += text;
    line.resize(145, ' ');
    return line + "\r\n";
}

inline std::string TimetableFileOf(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts)
        out += FileLine(t);
    return out;
}

inline void WriteTimetable(const std::filesystem::path& dir, const std::string& area,
                           const std::vector<std::string>& texts) {
    WriteFile(dir / ("GVD_" + area + ".DAT"), TimetableFileOf(texts));
}

}  // namespace kelvor::test
