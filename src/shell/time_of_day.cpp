#include <cctype>
#include <cstdint>

#include "base/sim.h"
#include "base/sound.h"
#include "display/daylight.h"
#include "display/status.h"
#include "shell/tick.h"
#include "traffic/station_stops.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"

namespace kelvor {

namespace {
constexpr std::int32_t kUnitsPerSecond = 10;
}  // namespace

void TimeOfDayStep(Sim& sim) {
    RunState& run = sim.run;
    if (run.SimClock < static_cast<std::int64_t>(run.SecondMark) + kUnitsPerSecond) return;

    bool minuteCompleted = false;
    if (run.Seconds == 59) {
        run.Seconds = 0;
        run.Minutes += 1;
        minuteCompleted = true;
        UpdateDaylight(sim);
        PlaySound(sim, Sound::Minute);
        run.MinuteCount += 1;
        if (run.MinuteCount == 0) run.MinuteCount = 1;  // never reads 0 after the first minute
        DrawScorePanel(sim);
    } else {
        run.Seconds += 1;
    }
    if (run.Minutes >= 60) {
        run.Minutes = 0;
        if (run.Hours >= 23) {
            run.Hours = 0;
            sim.settings[Setting::DayOfWeek] = DayAfter(sim.settings[Setting::DayOfWeek]);
            run.NextDay = DayAfter(sim.settings[Setting::DayOfWeek]);
        } else {
            run.Hours += 1;
        }
    }
    // At a steady speed the mark moves on by exactly one second, so that what the clock
    // gained beyond the second is carried into the next one; otherwise, at speed 3 (the
    // clock reading 650, 653, ..., 662), every second would take 12 units. A jump of the
    // clock by more than a second beyond the mark (a restored situation, the start of a
    // run) counts as one second only, and the mark follows the clock.
    const bool jump =
        static_cast<std::int64_t>(run.SimClock) - run.SecondMark >= 2 * kUnitsPerSecond;
    run.SecondMark = jump ? run.SimClock : run.SecondMark + kUnitsPerSecond;

    const std::string previous = run.TimeText;
    RebuildTimeTexts(run);
    if (run.TimeText != previous) {
        DrawClockField(sim, previous);
        sim.platform.SetWindowTitle("KELVOR  " + run.TimeText);
        const bool firstTime =
            previous.empty() || !std::isdigit(static_cast<unsigned char>(previous[0]));
        if (firstTime || minuteCompleted) {
            run.TimetableLine = TimetableLineAt(sim.timetable, run.TimeText);
        }
    }
    // With the new minute's TimeHHMM: the trains standing past their departure are late by
    // one more minute.
    if (minuteCompleted) StandingDelayStep(sim);
}

}  // namespace kelvor
