#include "base/run_state.h"

#include <cmath>
#include <cstdlib>

#include "base/text.h"

namespace kelvor {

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
    run.SimClock = kRunStartClock;
    run.LastAutosave = kRunStartClock;
    run.SecondMark = 0;
    // Minutes since this run started: after "Nový start" the count must not go on from
    // the previous run.
    run.MinuteCount = 0;
    run.BlinkMark = 0;
    run.FastBlinkMark = 0;
    run.LastTenths = 0;
    run.LastHundredths = 0;
    run.TickDue = false;
    run.SecondArmed = false;
    run.StopRun = false;
    run.EndProgram = false;
    run.RestoreRequested = false;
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
