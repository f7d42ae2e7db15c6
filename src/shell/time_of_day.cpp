#include <cctype>

#include "base/sim.h"
#include "base/sound.h"
#include "display/daylight.h"
#include "display/status.h"
#include "shell/tick.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"

namespace kelvor {

void TimeOfDayStep(Sim& sim) {
    RunState& run = sim.run;
    if (run.SimClock < run.SecondMark + 10) return;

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
    // The current clock, not SecondMark + 10: a jump of the clock counts as one second.
    run.SecondMark = run.SimClock;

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
}

}  // namespace kelvor
