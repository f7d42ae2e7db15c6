/*
 * Calculates with times of day on a circle of 1440 minutes and adds up the minutes of an
 * itinerary. HHMM texts become minutes in ClockMinutes, and times go back to text through
 * MinutesToTime, which takes care of midnight. CompressItinerary packs the itinerary groups behind
 * the first 43 characters; TimeAtStation walks such cells and must be given them without those 43.
 * No state is kept between calls.
 */
#include "traffic/time_arithmetic.h"

#include <algorithm>

#include "base/text.h"
#include "layout/topology_reader.h"
#include "traffic/timetable.h"

namespace kelvor {

namespace {

int Digit(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const char c = text[at];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

struct Cell {
    char letter = ' ';
    int run = 0;
    int dwell = 0;
};

Cell CellAt(std::string_view cells, std::size_t i) {
    const auto byte = [&](std::size_t at) {
        return at < cells.size() ? static_cast<unsigned char>(cells[at]) : ' ';
    };
    return {static_cast<char>(byte(3 * i)), byte(3 * i + 1), byte(3 * i + 2)};
}

// Passed cells carry "Z", so two of them in a row stay separate cells.
bool FormsLongStop(const Cell& a, const Cell& b) {
    return a.letter == b.letter && a.letter != 'Z';
}

}  // namespace

int ClockMinutes(std::string_view time) {
    const int hours = Digit(time, 0) * 10 + Digit(time, 1);
    const int minutes = Digit(time, 2) * 10 + Digit(time, 3);
    return (hours * 60 + minutes) % 1440;
}

std::string MinutesToTime(int minutes) {
    // The remainder of a negative number is negative in C++: -5 stays -5, becomes 1435 and gives
    // "2355".
    const int m = ((minutes % 1440) + 1440) % 1440;
    return ZeroPadNumber(m / 60, 2) + ZeroPadNumber(m % 60, 2);
}

std::string AddMinutes(std::string_view time, int minutes) {
    return MinutesToTime(ClockMinutes(time) + minutes % 1440);
}

int MinutesBetween(std::string_view a, std::string_view b) {
    // From 2350 to 0010 this is 20; from 0010 to 2350 it is 1420, which the next line turns into
    // -20.
    const int d = (ClockMinutes(b) - ClockMinutes(a) + 1440) % 1440;
    return d > 720 ? d - 1440 : d;
}

bool IsClockTime(std::string_view time) {
    if (time.size() != 4) return false;
    for (const char c : time) {
        if (c < '0' || c > '9') return false;
    }
    return Digit(time, 0) * 10 + Digit(time, 1) < 24 && Digit(time, 2) < 6;
}

std::string TimeAtStation(std::string_view start, std::string_view cells, char station,
                          StationTime mode) {
    if (start.empty() || start[0] > '2' || station < 'A') return {};
    const std::size_t count = (cells.size() + 2) / 3;
    // Only the letters of the cells count: a run or dwell byte may equal a letter's code.
    bool present = false;
    for (std::size_t i = 0; i < count; ++i)
        present = present || CellAt(cells, i).letter == station;
    if (!present) return {};

    int m = ClockMinutes(start);
    for (std::size_t i = 0; i < count; ++i) {
        const Cell c = CellAt(cells, i);
        // The second cell of a long stop was counted together with the first.
        if (i > 0 && FormsLongStop(CellAt(cells, i - 1), c)) continue;
        const bool here = c.letter == station;
        if (!here || mode == StationTime::Departure) {
            const bool longStop = i + 1 < count && FormsLongStop(c, CellAt(cells, i + 1));
            if (longStop) {
                const Cell n = CellAt(cells, i + 1);
                // With a run of 10 in the first cell and 2 and 30 in the second, this adds 10 +
                // 200 + 30 = 240 minutes.
                m += c.run + n.run * 100 + n.dwell;
            } else {
                m += c.run + c.dwell;
            }
        } else {
            m += c.run;
        }
        // The first stop at the station decides; later cells are not added.
        if (here) break;
    }
    return MinutesToTime(m);
}

std::string CompressItinerary(std::string_view text) {
    std::string out(text.substr(0, std::min<std::size_t>(text.size(), 43)));
    out.resize(43, ' ');
    const std::string itinerary = text.size() > 43 ? Trim(text.substr(43)) : std::string();
    // Group "B1030" becomes "B" and the bytes 10 and 30; an incomplete last group is dropped.
    for (std::size_t g = 0; g + 5 <= itinerary.size(); g += 5) {
        out += itinerary[g];
        for (const std::size_t at : {g + 1, g + 3}) {
            const auto value = std::clamp<std::int64_t>(
                TextToNumber(std::string_view(itinerary).substr(at, 2)), 0, 255);
            out += static_cast<char>(static_cast<unsigned char>(value));
        }
    }
    if (out.size() < kTimetableTextWidth) out.resize(kTimetableTextWidth, ' ');
    return out;
}

}  // namespace kelvor
