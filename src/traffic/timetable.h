// The timetable part of the simulation: the open timetable file, its index of scheduled
// trains with this run's delays, the counts and cursors of the load, and the locomotive
// list.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/state_table.h"

namespace kelvor {

struct Sim;

// Every line of the timetable file is 145 characters and CR LF; line i starts at 147 × i.
inline constexpr std::size_t kTimetableRecord = 147;
inline constexpr std::size_t kTimetableLineWidth = 145;
// Positions 2..144 of a file line: the timetable text that every reader works on.
inline constexpr std::size_t kTimetableTextWidth = 143;
// The index holds at most this many scheduled trains; line numbers are 16-bit.
inline constexpr std::size_t kMaxScheduledLines = 1001;
inline constexpr std::size_t kMaxTimetableLines = 65536;

// The timetable file, open from the load to the end of the run: a line is read again by
// its number whenever a part of the program needs it (from the bytes read at the open).
class TimetableFile {
  public:
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return open_; }
    // The number of lines (records of 147 bytes; a last line without its CR LF counts).
    std::size_t LineCount() const { return lines_; }
    // The 145 characters of line n (without the line end); nullopt outside the file or when
    // it cannot be read.
    std::optional<std::string> Read(std::size_t n) const;
    // The whole file once, for the checks of the load.
    std::optional<std::string> ReadAll();

  private:
    // The file's bytes as they were when it was opened.
    std::string contents_;
    bool open_ = false;
    std::size_t lines_ = 0;
};

// One scheduled train of the timetable with what this run drew for it.
struct TimetableIndexEntry {
    std::int32_t number = 0;  // the train number as an integer
    std::uint16_t line = 0;   // its line of the timetable file, counted from 0
    std::uint8_t delay = 0;   // minutes of delay drawn for this run (0 = on time)
    std::string time;         // HHMM: scheduled time plus delay
    std::uint8_t runs = 0;    // 1 when the train runs in this run
};

// The counts and cursors of the load; kept for the run and saved with a situation.
struct TimetableLoadResults {
    std::int32_t lineCount = 0;
    std::int32_t trainLineCount = 0;
    std::int32_t scheduledCount = 0;   // the number of index entries
    std::int32_t firstTrainLine = -1;  // -1: the file has no train line
    // The first line after the scheduled section (the line count when nothing follows it).
    std::int32_t scheduledEnd = 0;
    std::int32_t firstOnDemandLine = 0;      // first line with "9999" and no entry point; 0 = none
    std::int32_t onDemandEnteringCount = 0;  // lines with "9999" and an entry point
    std::int32_t unscheduledEnteringCount = 0;  // lines after the section with an entry point
    // The index entry (from 0, taken modulo the scheduled count) from which the release of
    // trains continues.
    std::int32_t nextTrainCursor = 0;
    std::int32_t announcementCursor = 0;  // the line from which delay announcements go on
    std::int32_t extraTrainClock = 0;     // SimClock of the last extra train
    std::int32_t unscheduledCursor = 0;   // the line from which on-demand trips are searched
};

// One entry of the locomotive list "HDKV" + area + ".TXT".
struct LocomotiveListEntry {
    std::string time;             // HHMM
    std::string train;            // five characters: a train number, or a destination letter last
    char dayCode = ' ';           // as position 19 of a timetable text
    std::uint16_t track = 0;      // object code of the StationTrack or Siding
    std::uint16_t neighbour = 0;  // NeighbourStation whose box is marked on arrival
    std::uint16_t further = 0;    // read and kept, not used
};
inline constexpr std::size_t kMaxLocomotiveEntries = 200;

// What the loader keeps of every line, so that the minute of the clock finds its line
// without reading the file.
struct TimetableLineSummary {
    bool trainLine = false;
    std::array<char, 4> time{};
};

struct Timetable {
    TimetableFile file;
    std::string fileName;  // "GVD_" + area + ".DAT", for messages
    std::vector<TimetableLineSummary> lines;
    std::vector<TimetableIndexEntry> index;  // sorted by time after the load
    TimetableLoadResults results;
    // The note ("%...") of the line read last; every read replaces it.
    std::string lineNote;
    // Set by the load of a new run, cleared by the driver when the start sequence is over.
    bool loading = false;
    // Why the last load failed (Windows-1250): file, line and reason; empty after a good one.
    std::string loadError;

    std::vector<LocomotiveListEntry> locomotives;
    std::int32_t locomotiveCursor = 0;
};

// What a situation record keeps of the timetable (timetable.cpp): every index entry, the
// load results, and the reader's note and locomotive cursor. The lines and the locomotive
// list come from the files again.
extern const StateTable<TimetableIndexEntry> kTimetableIndexEntryTable;
extern const StateTable<TimetableLoadResults> kTimetableLoadResultsTable;
extern const StateTable<Timetable> kTimetableReaderTable;

// The timetable part of the runner's dump: load results, index and cursors.
void TimetableToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
