#include "base/run_state.h"

#include <cmath>
#include <cstdlib>

#include "base/state_table_entries.h"
#include "base/text.h"

namespace kelvor {

namespace {

// The settings vector has defaults of its own (SetSettingsDefaults), set in every run before
// the settings file is read.
constexpr auto kSettingsVectorVars = std::to_array<StateVar<SettingsVector>>({
    Var<&SettingsVector::bytes>("settings", kSurvives),
});

constexpr auto kRealTimeSnapshotVars = std::to_array<StateVar<RealTimeSnapshot>>({
    Var<&RealTimeSnapshot::hour>("hour"),
    Var<&RealTimeSnapshot::minute>("minute"),
    Var<&RealTimeSnapshot::second>("second"),
    Var<&RealTimeSnapshot::millisecond>("millisecond"),
});

// A situation record keeps the clock, the time of day and the tick memory (a restored run
// goes on from the same pass of the clock); not the last periodic save, which a restored
// run counts from its own start, nor the run flags, which belong to the run that is going.
constexpr auto kRunStateVars = std::to_array<StateVar<RunState>>({
    Var<&RunState::SimClock>("SimClock"),
    NotInRecord(Var<&RunState::LastAutosave>("LastAutosave")),
    // The time of day is set from the start panel when it closes (a restored situation
    // brings its own); until then the previous run's time stays.
    Var<&RunState::Hours>("Hours", kSurvives),
    Var<&RunState::Minutes>("Minutes", kSurvives),
    Var<&RunState::Seconds>("Seconds", kSurvives),
    Text<&RunState::TimeHHMM>("TimeHHMM", 4, kSurvives),
    Text<&RunState::TimeText>("TimeText", 8, kSurvives),
    Var<&RunState::SecondMark>("SecondMark"),
    Var<&RunState::MinuteCount>("MinuteCount"),  // counts this run's minutes only
    // Computed again by the driver as every run opens.
    Var<&RunState::NextDay>("NextDay", kSurvives),
    Var<&RunState::TimetableLine>("TimetableLine", kSurvives),
    // Preset from the real clock after every load of the topology.
    Var<&RunState::startHour>("startHour", kSurvives),
    Var<&RunState::startMinute>("startMinute", kSurvives),
    // Taken afresh on every pass of the main loop.
    Group<&RunState::realTime>("realTime", kRealTimeSnapshotTable, kSurvives),
    Var<&RunState::LastHundredths>("LastHundredths"),
    Var<&RunState::LastTenths>("LastTenths"),
    Var<&RunState::TickDue>("TickDue"),
    // The pulse flags are the clock step's own: it sets them on its next pass.
    Var<&RunState::SecondPulse>("SecondPulse", kSurvives),
    Var<&RunState::SecondArmed>("SecondArmed"),
    Var<&RunState::BlinkPhase>("BlinkPhase", kSurvives),
    Var<&RunState::BlinkDue>("BlinkDue", kSurvives),
    Var<&RunState::BlinkMark>("BlinkMark"),
    Var<&RunState::FastBlinkDue>("FastBlinkDue", kSurvives),
    Var<&RunState::FastBlinkMark>("FastBlinkMark"),
    // The end of every run leaves the pause; the panel opens and closes itself.
    NotInRecord(Var<&RunState::Paused>("Paused", kSurvives)),
    NotInRecord(Var<&RunState::PanelOpen>("PanelOpen", kSurvives)),
    NotInRecord(Var<&RunState::StopRun>("StopRun")),
    NotInRecord(Var<&RunState::EndProgram>("EndProgram")),
    // The driver marks the opening of every run itself.
    NotInRecord(Var<&RunState::FirstStart>("FirstStart", kSurvives)),
    NotInRecord(Var<&RunState::RestoreRequested>("RestoreRequested")),
    // Chosen in the start panel; the driver clears both before the main loop.
    NotInRecord(Var<&RunState::RestoreLetter>("RestoreLetter", kSurvives)),
    NotInRecord(Var<&RunState::LatestRecordLetter>("LatestRecordLetter", kSurvives)),
    // Found once when the program starts.
    NotInRecord(Var<&RunState::WideCapable>("WideCapable", kSurvives)),
    NotInRecord(Var<&RunState::MainActive>("MainActive", kSurvives)),
    // Computed after every load of the topology.
    Var<&RunState::ExtraTrainInterval>("ExtraTrainInterval", kSurvives),
    Text<&RunState::KeyPrefix>("KeyPrefix", 60),
});

}  // namespace

constinit const StateTable<SettingsVector> kSettingsVectorTable = kSettingsVectorVars;
constinit const StateTable<RealTimeSnapshot> kRealTimeSnapshotTable = kRealTimeSnapshotVars;
constinit const StateTable<RunState> kRunStateTable = kRunStateVars;

void ClockStep(RunState& run, const SettingsVector& settings) {
    // The clock stands still while paused or while the settings panel is open; the pulse
    // flags keep whatever they were.
    if (run.Paused || run.PanelOpen) return;

    const int ms = run.realTime.millisecond;
    const auto hundredths = static_cast<std::uint8_t>(ms / 10);
    if (hundredths == run.LastHundredths) {
        run.TickDue = false;
    } else {
        run.LastHundredths = hundredths;
        run.TickDue = true;
    }

    const auto tenths = static_cast<std::uint8_t>(ms / 100);
    if (tenths != run.LastTenths) {
        run.SimClock += settings[Setting::Speed];
        if (!run.SecondArmed) run.SecondPulse = false;
        if (tenths == 0 && run.SecondArmed) {
            run.SecondPulse = true;
            run.SecondArmed = false;
        }
        if (tenths != 0) run.SecondArmed = true;
        run.LastTenths = tenths;
    }

    // Hundredths within the real minute; the absolute difference makes the wrap at a new
    // minute fire both blink pulses too.
    const int d = hundredths + 100 * run.realTime.second;
    if (std::abs(d - run.BlinkMark) >= 54) {
        run.BlinkDue = true;
        run.BlinkMark = d;
        run.BlinkPhase = static_cast<std::uint8_t>(1 - run.BlinkPhase);
    } else {
        run.BlinkDue = false;
    }
    if (std::abs(d - run.FastBlinkMark) >= 27) {
        run.FastBlinkDue = true;
        run.FastBlinkMark = d;
    } else {
        run.FastBlinkDue = false;
    }
}

void RebuildTimeTexts(RunState& run) {
    run.TimeHHMM = ZeroPadNumber(run.Hours, 2) + ZeroPadNumber(run.Minutes, 2);
    run.TimeText = ZeroPadNumber(run.Hours, 2) + ":" + ZeroPadNumber(run.Minutes, 2) + ":" +
                   ZeroPadNumber(run.Seconds, 2);
}

void SetStartTime(RunState& run, int hours, int minutes) {
    run.Hours = static_cast<std::uint8_t>(hours == 24 ? 0 : hours);
    run.Minutes = static_cast<std::uint8_t>(minutes == 60 ? 0 : minutes);
    run.Seconds = 0;
    RebuildTimeTexts(run);
}

std::int32_t ComputeExtraTrainInterval(std::uint8_t frequency) {
    const int f = frequency == 0 ? 1 : frequency;
    return static_cast<std::int32_t>(std::floor(11000.0 * std::pow(0.82, f - 1) + 0.5));
}

std::uint8_t DayAfter(std::uint8_t dayOfWeek) {
    return static_cast<std::uint8_t>(dayOfWeek >= 7 ? 1 : dayOfWeek + 1);
}

std::uint8_t FoldDayOfWeek(int day) {
    if (day >= 8) return 1;
    if (day <= 0) return 7;
    return static_cast<std::uint8_t>(day);
}

void ResetRunState(RunState& run) {
    ResetGroup(kRunStateTable, run);
}

void SetSettingsDefaults(SettingsVector& settings, std::uint8_t realDayOfWeek) {
    settings.bytes.fill(0);
    settings[Setting::DayOfWeek] = FoldDayOfWeek(realDayOfWeek);
    settings[Setting::Speed] = 1;
    settings[Setting::ExtraTrainFrequency] = 3;
    settings[Setting::PointFailures] = 1;
    settings[Setting::WarningMessages] = 1;
    settings[Setting::LevelCrossings] = 1;
    settings[Setting::MaxMovingPoints] = 5;
}

}  // namespace kelvor
