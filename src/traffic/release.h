// The release of timetable trains and extra trains into the area while the run goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvor {

struct Sim;

// The timetable text of the train at the next-train cursor becomes the prepared line (empty
// when the index holds no train).
void PrepareNextLine(Sim& sim);
// The next-train cursor moves to the next index entry, from the last one round to the first
// (the first of the next day); the prepared line is emptied.
void AdvanceNextTrain(Sim& sim);
// Chooses an extra train among the entering lines after the scheduled section whose number
// did not run lately; its line becomes the extra train in hand. False when none is found
// this time.
bool DrawExtraTrain(Sim& sim);

// A train entered the area from a line, straight onto its block or from a neighbour
// station: the diary tells it with its delay, and it counts as a released timetable train
// or, without a scheduled time, as a released extra train.
void NoteTrainEntered(Sim& sim, int train);

// A train without a scheduled time was created: its number joins the recently used extra
// trains, the oldest ones dropping out so that the list never holds every unscheduled line.
void NoteRecentExtraTrain(Sim& sim, std::string_view number);
// Whether the number (five characters) ran lately as an extra train.
bool RecentlyUsed(const Sim& sim, std::string_view number);

// The minute of the clock on the run's running scale: the days passed since the start of
// the release × 1440 + the minute of the day. Follows the clock over midnight.
std::int64_t ReleaseMinute(Sim& sim);

}  // namespace kelvor
