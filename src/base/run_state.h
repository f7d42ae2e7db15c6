// The run state every subsystem reads: the simulation clock, the simulated time of day,
// the pulse flags that pace the tick, the settings vector and the run flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/state_table.h"

namespace kelvor {

// "Never" or "not set" for every clock value of the system.
inline constexpr std::int32_t kNever = 2147483647;

// SimClock at the start of every run; 600 units are one simulated minute.
inline constexpr std::int32_t kRunStartClock = 650;

// The bytes of the settings vector.
enum class Setting : std::size_t {
    DayOfWeek = 0,
    Speed = 1,
    ExtraTrainFrequency = 2,
    RestoreRecord = 3,
    Unused4 = 4,
    Sound = 5,
    SignalDisplay = 6,
    StartFlag = 7,
    RepairWagons = 8,
    PointFailures = 9,
    StationTrackClosures = 10,
    LineTrackClosures = 11,
    WarningMessages = 12,
    SaveAtEnd = 13,
    LevelCrossings = 14,
    RouteChecks = 15,
    HiddenOption = 16,
    LocomotiveFailures = 17,
    MaxMovingPoints = 18,
    WideScreen = 19,
};

// The 20 bytes that the settings panel fills and every subsystem reads.
struct SettingsVector {
    std::array<std::uint8_t, 20> bytes{};

    std::uint8_t& operator[](Setting s) { return bytes[static_cast<std::size_t>(s)]; }
    std::uint8_t operator[](Setting s) const { return bytes[static_cast<std::size_t>(s)]; }
};

// Hour, minute, second and millisecond of the local clock, taken once per main-loop pass.
struct RealTimeSnapshot {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

struct RunState {
    // The clock and the simulated time of day.
    std::int32_t SimClock = kRunStartClock;
    std::int32_t LastAutosave = kRunStartClock;
    std::uint8_t Hours = 0;
    std::uint8_t Minutes = 0;
    std::uint8_t Seconds = 0;
    std::string TimeHHMM;  // hhmm
    std::string TimeText;  // hh:mm:ss; empty until a time is first set
    std::int32_t SecondMark = 0;
    std::uint16_t MinuteCount = 0;
    std::uint8_t NextDay = 1;  // the day of week after the current one
    int TimetableLine = 0;     // first timetable line not earlier than the time of day

    // The start time chosen in the settings panel (SpinEdit4, SpinEdit5).
    int startHour = 0;
    int startMinute = 0;

    // Clock-step memory and pulse flags.
    RealTimeSnapshot realTime;
    std::uint8_t LastHundredths = 0;
    std::uint8_t LastTenths = 0;
    bool TickDue = false;
    bool SecondPulse = false;
    bool SecondArmed = false;
    std::uint8_t BlinkPhase = 0;
    bool BlinkDue = false;
    int BlinkMark = 0;
    bool FastBlinkDue = false;
    int FastBlinkMark = 0;

    // Run flags.
    bool Paused = false;
    bool PanelOpen = false;
    bool StopRun = false;
    bool EndProgram = false;
    bool FirstStart = false;
    bool RestoreRequested = false;
    char RestoreLetter = '@';
    char LatestRecordLetter = '@';
    bool WideCapable = false;
    bool MainActive = false;

    std::int32_t ExtraTrainInterval = 11000;

    // What the command of a key puts in front of its diary lines ("F1-"), while it runs.
    std::string KeyPrefix;
};

// The run variables of these structs (run_state.cpp), for the reset at the start of a run,
// the dump and the image. A member's initializer is its start value; a member added here
// belongs in its table too.
extern const StateTable<SettingsVector> kSettingsVectorTable;
extern const StateTable<RealTimeSnapshot> kRealTimeSnapshotTable;
extern const StateTable<RunState> kRunStateTable;

// Advances the clock and sets the pulse flags from the real-time snapshot; once per pass.
void ClockStep(RunState& run, const SettingsVector& settings);

// Sets Hours, Minutes, Seconds = 0, TimeHHMM and TimeText (hh:mm:00).
void SetStartTime(RunState& run, int hours, int minutes);

// Rebuilds TimeHHMM and TimeText from Hours, Minutes and Seconds.
void RebuildTimeTexts(RunState& run);

// 11000 x 0.82^(f - 1), rounded half up; f = 0 counts as 1.
std::int32_t ComputeExtraTrainInterval(std::uint8_t frequency);

// The day of week that follows the given one (7 is followed by 1).
std::uint8_t DayAfter(std::uint8_t dayOfWeek);

// The initial values of a run (clock, marks, tick memory, stop and restore flags): every
// entry of kRunStateTable that does not survive goes back to its start value.
void ResetRunState(RunState& run);

// The defaults of the settings vector, set before the settings file is read.
void SetSettingsDefaults(SettingsVector& settings, std::uint8_t realDayOfWeek);

// Folds a day of week as SpinEdit1 does: 8 becomes 1, 0 becomes 7.
std::uint8_t FoldDayOfWeek(int day);

}  // namespace kelvor
