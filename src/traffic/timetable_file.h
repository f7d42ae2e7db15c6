// The timetable file "GVD_" + area + ".DAT": its checks, the load of a run and the reads of
// its lines by number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "layout/track_model.h"
#include "traffic/timetable.h"

namespace kelvor {

// The timetable file's name for an area.
std::string TimetableFileName(std::string_view area);

// What the checks of a timetable file found. Line numbers count from 0; the data errors
// count from 1, as every data error does.
struct TimetableCheck {
    TimetableLoadResults results;          // the counts of the first pass
    std::vector<std::uint16_t> scheduled;  // the lines of the scheduled section's trains
    std::vector<TimetableLineSummary> lines;
    // Every reason the file is refused; the load accepts only a file without any.
    std::vector<DataError> errors;
    // A train whose direction differs from its entry point's; loading goes on.
    struct EntryDirection {
        std::uint32_t line = 0;
        std::string number;  // without blanks
    };
    std::vector<EntryDirection> entryDirections;
    // A continuation whose time is not the departure of the train it continues: the
    // diary line, and the line of the continuation.
    struct Mismatch {
        std::uint32_t line = 0;
        std::string diaryLine;
    };
    std::vector<Mismatch> mismatches;
    // What the data tool tells beyond the load: lines out of the order of time, lines that
    // are no trains inside the scheduled section, itineraries with a broken last group.
    std::vector<DataError> notes;
};

// Runs the checks of the load over the bytes of a timetable file. The track model gives the
// entry directions and short names of the stations (an empty model skips those checks).
// Any bytes give a result; this is the fuzz entry point.
TimetableCheck CheckTimetable(std::string_view contents, std::string_view fileName,
                              const TrackModel& track);

// Loads the timetable of the run: opens the file (it stays open for the run), checks it,
// tells the wrong entry directions in a message box and the mismatched continuations in the
// diary, places the due trains (unless "situ" + area + ".txt" exists), builds the index with
// this run's delays and extra-train draws, sorts it by time and sets the cursors. With a
// restored situation only the file is opened and checked. A missing file leaves the area
// without timetable traffic. On an error nothing is kept, the reason (file, line, what) is
// in sim.timetable.loadError and the diary, and the result is false.
bool LoadTimetable(Sim& sim);

// Closes the file and forgets the timetable at the end of a run.
void FreeTimetable(Sim& sim);

// The timetable text (positions 1-143) of line n after the line note step, which replaces
// the line note; an empty text outside the file.
std::string ReadTimetableLine(Timetable& timetable, std::size_t n);

// The first train line, from line 0, whose time is not earlier than the hours and minutes
// of a time text "hh:mm..."; 0 when a line with a time beginning "9" comes first or no
// line qualifies.
int TimetableLineAt(const Timetable& timetable, std::string_view timeText);

// The text of the first line from the unscheduled-section cursor on with the number n
// (five characters, blank-filled on the left), a blank entry point, and running today;
// empty when there is none.
std::string FindContinuationLine(Sim& sim, std::string_view number);

// Rewrites the timetable file of the area with every line filled with blanks to 145
// characters, when any line is shorter (through a temporary file renamed into place). False
// when the file cannot be read or written.
bool PadTimetableFile(const std::filesystem::path& dir, std::string_view area);

}  // namespace kelvor
