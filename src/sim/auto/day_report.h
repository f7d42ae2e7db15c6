// The day report of a headless run: what traffic the area had and how it went, gathered by
// watching the train table after every tick and read from the score and the diary at the
// end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;
struct AutoDispatcher;

// What the report remembers of the train in one slot of the table.
struct SeenTrain {
    bool present = false;
    std::string number;
    char sequence = ' ';
    std::int64_t position = 0;
    std::int64_t delay = 0;
    std::int64_t entryDelay = 0;
};

struct DayReport {
    bool started = false;
    std::vector<SeenTrain> slots;  // index = train slot
    int placedAtStart = 0;         // trains in the table when the traffic started
    int released = 0;              // trains that came into the table later
    int leftArea = 0;              // trains gone from a line track out of the area
    int endedInArea = 0;           // trains gone from the table anywhere else
    int delayGainedTotal = 0;      // minutes, over the trains that left with known delays
    int delayGainedLargest = 0;
    std::string delayGainedLargestTrain;
    std::set<std::string> numbersSeen;    // every train number that was in the table
    std::set<std::string> numbersQueued;  // and those waiting at a neighbour station
    // The neighbour stations' pending lists and queues as last read: they change a few
    // times an hour, and are noted anew only then.
    std::vector<std::uint8_t> neighbourQueuesSeen;
    int startMinute = -1;  // minute of the day of the first observation
    std::uint64_t ticks = 0;
    double wallSeconds = 0;
    // The chart of the day written for this run (--graph), empty when none.
    std::string graphFile;
};

// Compares the train table with what the report saw last: new trains are counted as
// released (or as placed at start on the first call), vanished ones as gone. The trains
// queued or pending at the neighbour stations are noted by number.
void ObserveTrains(const Sim& sim, DayReport& report);

// The penalties of the run by cause, from the diary's penalty lines (" (-N b.)") written
// since the last start of the program: the line with its numbers taken out is the cause.
struct PenaltyCause {
    std::string cause;
    int count = 0;
    int points = 0;
};
std::vector<PenaltyCause> PenaltiesFromDiary(const std::filesystem::path& diary);

// The whole report as JSON: the counts above, the timetable and extra trains handed over
// by the release and those that entered from the lines, with the extra-train interval; the
// timetable trains due in the run (from its start to five minutes before its end) that the
// release never handed over, and those that never entered; the trains still waiting and
// where, the penalties by cause, the score and its percentage, the ticks and the wall time.
nlohmann::json DayReportJson(Sim& sim, const DayReport& report, const AutoDispatcher& dispatcher,
                             const std::vector<PenaltyCause>& penalties);

// The report as the runner prints it (UTF-8 lines).
std::string DayReportText(const nlohmann::json& report);

}  // namespace kelvor
