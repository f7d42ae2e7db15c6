// kelvor-sim: the headless runner. It drives the same code the window does, with a virtual
// clock that advances in steps of 10 ms, so a run with a given seed repeats exactly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvor {

struct Sim;

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitDataNotLoaded = 3;
inline constexpr int kExitInvariantBroken = 4;

struct RunnerDate {
    int year = 2026;
    int month = 1;
    int day = 5;
};

// "YYYY-MM-DD" of a real calendar day; false for anything else.
bool ParseRunnerDate(const std::string& text, RunnerDate& date);
// 1 = Monday .. 7 = Sunday.
int DayOfWeekOf(const RunnerDate& date);

struct RunnerOptions {
    std::optional<std::filesystem::path> dir;
    std::string area = "04";
    std::optional<std::uint32_t> seed;
    std::optional<int> day;
    // The computer's date the run sees (the season of the daylight, the screenshots'
    // names); without it a fixed winter Monday.
    std::optional<RunnerDate> date;
    std::optional<std::pair<int, int>> start;
    std::vector<std::pair<std::string, int>> sets;
    std::optional<std::filesystem::path> script;
    std::optional<int> untilSecondOfDay;
    std::optional<std::uint64_t> ticks;
    std::optional<std::filesystem::path> dump;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> graph;  // the chart of the day, .svg or .png
    bool noDataCheck = false;
    bool autoDispatch = false;  // the automatic dispatcher works the desk from the start
    bool check = false;         // the rules of the state are checked after every tick
    std::optional<std::filesystem::path> report;
    // The user record to continue from ('A'..'Z', or '@' for the latest one).
    std::optional<char> restore;
    // A caller's own step after every tick, before the check (for programs that embed the
    // runner; the command line has no way to set it).
    std::function<void(Sim&)> afterTick;
    // A caller's own step once the report, the check and the automatic dispatcher have had
    // their look after a tick: what lies between it and the next `afterTick` is the tick.
    std::function<void(Sim&)> afterDesk;
    std::optional<std::string> serviceArgument;  // the service mode's code, as kelvor's argument
    std::optional<std::string> serviceAccessCode;
    bool help = false;
};

// Parses the command line; false with the reason in error.
bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions& options,
                          std::string& error);

// The text of --help.
std::string RunnerUsage();

// Runs the simulator as the options say; returns the exit status. Diagnostics go to
// standard error.
int RunSimulator(const RunnerOptions& options);

int RunnerMain(int argc, char** argv);

}  // namespace kelvor
