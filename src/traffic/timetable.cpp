#include "traffic/timetable.h"

namespace kelvor {

int ComputeTimetableLine(const Timetable& timetable, int hours, int minutes) {
    const int wanted = hours * 100 + minutes;
    for (std::size_t i = 0; i < timetable.lines.size(); ++i) {
        const std::string& line = timetable.lines[i];
        if (line.size() < 10) continue;
        const std::string time = line.substr(6, 4);
        if (time[0] == '9') break;
        int value = 0;
        bool digits = true;
        for (const char c : time) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits && value >= wanted) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace kelvor
