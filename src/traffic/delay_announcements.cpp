#include "traffic/delay_announcements.h"

#include <cstdint>
#include <string>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/messages.h"
#include "traffic/release.h"
#include "traffic/steps.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

constexpr std::int64_t kMinutesPerDay = 1440;
// A delay is told this many minutes before the train's time, and no more once the time is
// an hour past that.
constexpr std::int64_t kAnnounceLead = 10;
constexpr std::int64_t kAnnounceWindow = 60;
// During the first 15 seconds of a run the trains passed already are gone through silently.
constexpr std::int32_t kAnnounceStartClock = 800;

const TimetableIndexEntry* EntryOfLine(const Timetable& tt, std::size_t line) {
    for (const TimetableIndexEntry& e : tt.index) {
        if (e.line == line) return &e;
    }
    return nullptr;
}

bool Delayed(const TimetableIndexEntry* e) {
    return e != nullptr && e->delay > 0 && e->runs != 0;
}

void ShowDelay(Sim& sim, std::string_view text, const TimetableIndexEntry& e) {
    const std::string rest =
        "VL." + Trim(TextPart(text, 1, 5)) + " +" + std::to_string(e.delay) + " MIN.";
    ShowMessage(sim, std::string("ZPOŽDĚNÍ: "_w) + rest);
    WriteDiary(sim, "ZPOZDENI: " + rest);
}

}  // namespace

void AnnounceDelaysAtStart(Sim& sim) {
    Timetable& tt = sim.timetable;
    if (tt.results.firstTrainLine < 0) return;
    const auto end = static_cast<std::size_t>(std::max<std::int64_t>(
        0, std::min<std::int64_t>(tt.results.scheduledEnd,
                                  static_cast<std::int64_t>(tt.file.LineCount()))));
    const std::string& clock = sim.run.TimeHHMM;
    for (auto n = static_cast<std::size_t>(tt.results.firstTrainLine); n < end; ++n) {
        const std::string text = ReadTimetableLine(tt, n);
        if (!IsTrainLine(text)) continue;
        const std::string time(TrainTimeOf(text));
        if (!IsClockTime(time)) continue;
        const int due = MinutesBetween(clock, time);
        if (due < 1 || due > 49) continue;
        const TimetableIndexEntry* e = EntryOfLine(tt, n);
        if (!Delayed(e)) continue;
        const int delayed = MinutesBetween(clock, e->time);
        if (delayed < 1 || delayed > 49) continue;
        if (TrainPresent(sim, TextPart(text, 1, 5))) continue;
        ShowDelay(sim, text, *e);
    }
}

// One line of the scheduled section after the other, each when its time is ten minutes
// ahead. The lines passed without a message are gone through in one step, so that a cursor
// behind the clock catches up at once; one message at most is shown in a step.
void AnnounceDelays(Sim& sim) {
    Timetable& tt = sim.timetable;
    TrafficState& ts = sim.traffic;
    const std::int64_t now = ReleaseMinute(sim);
    const std::int32_t first = tt.results.firstTrainLine;
    const std::int32_t end = std::min<std::int32_t>(tt.results.scheduledEnd,
                                                    static_cast<std::int32_t>(tt.file.LineCount()));
    if (first < 0 || end <= first) return;
    std::int32_t& cursor = tt.results.announcementCursor;
    for (std::int32_t step = 0; step <= end - first; ++step) {
        if (cursor < first) cursor = first;
        if (cursor >= end) {
            cursor = first;
            ++ts.announcementDay;
        }
        const std::string text = ReadTimetableLine(tt, static_cast<std::size_t>(cursor));
        const std::string time(TrainTimeOf(text));
        bool shown = false;
        if (IsTrainLine(text) && IsClockTime(time)) {
            const std::int64_t t =
                ts.announcementDay * kMinutesPerDay + ClockMinutes(time) - kAnnounceLead;
            if (now < t) return;
            const TimetableIndexEntry* e = EntryOfLine(tt, static_cast<std::size_t>(cursor));
            if (now - t < kAnnounceWindow && sim.run.SimClock > kAnnounceStartClock && Delayed(e) &&
                !TrainPresent(sim, TextPart(text, 1, 5))) {
                ShowDelay(sim, text, *e);
                shown = true;
            }
        }
        ++cursor;
        if (shown) return;
    }
}

}  // namespace kelvor
