// Situation records: the whole state of a run saved to and restored from a file.
//
// A record is the image of the state tables in 24 blocks of a fixed order, every block
// made from the one description of what it holds (the layouts of the records, the tables
// of the run variables), closed by a check line. The check line covers the bytes of the
// blocks and, folded into its constant, the topology, the timetable and the screen mode
// the record was saved with, so that a record never loads into data it does not fit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

struct Sim;

// The extension of the records: the program version 3.38.
inline constexpr std::string_view kRecordExtension = "338";
// The check line: 16 digits, carriage return and line feed.
inline constexpr std::size_t kCheckLineLength = 18;
// The number of blocks before the check line.
inline constexpr int kSituationBlocks = 24;

// "ZAZN/ZAZ_" + area + letter + ".338": the user record of a letter "A".."Z".
std::filesystem::path RecordFile(const Sim& sim, char letter);
// "ZAZN/ZAZ_" + area + "_" + digit + ".338": the periodic record of a minutes digit.
std::filesystem::path PeriodicRecordFile(const Sim& sim, int digit);
// The record's name as messages and the diary give it: "ZAZN/ZAZ_04A.338".
std::string RecordName(const std::filesystem::path& file);

enum class SaveKind { Periodic, Newest };

// Saves the situation as it stands, changing nothing of it. A user record (Newest) goes to
// the first letter without a file, or over the oldest record when all 26 exist; a periodic
// one to the digit of the minutes. The file is written under a temporary name, flushed and
// then renamed, so that a failed or interrupted save leaves the previous record as it was.
// False when nothing was saved (no diary open, or the write failed: then told in the
// message line and the diary).
bool SaveSituation(Sim& sim, SaveKind kind);

// The periodic save of the tick: the record is made as SaveSituation makes it, at once, and
// handed to the Sim's record writer, which writes and renames it in the background; the
// tick does not wait for the file. False when nothing was handed over (no diary open). A
// write that fails is told as SaveSituation tells it, by the next save or the next call of
// ReportFinishedPeriodicSaves.
bool StartPeriodicSave(Sim& sim);
// Tells the periodic saves whose write failed since the last call.
void ReportFinishedPeriodicSaves(Sim& sim);
// Waits until every periodic record handed over is written, then tells the failed ones;
// the end of a run calls it before its diary closes.
void FinishPeriodicSaves(Sim& sim);

// Why a record cannot be loaded.
enum class RecordProblem {
    None,
    Missing,          // no file of that name
    Unreadable,       // the file cannot be read
    Incomplete,       // shorter than its check line, or without one at its end
    OtherData,        // its blocks do not have the sizes of this area's tables
    OtherScreenMode,  // saved in the other screen width
    Damaged,          // its check value differs: changed, or saved with other data files
};

// The reason shown under "SOUBOR ... NELZE NAČÍST." (Windows-1250), empty for None.
std::string RecordProblemText(RecordProblem problem);

// Checks a record's bytes against the area as loaded now, for the screen mode `wide`.
RecordProblem CheckRecord(Sim& sim, std::span<const std::uint8_t> bytes, bool wide);

// The screen mode a record was saved in (true for the wide screen), found from its check
// line before the layout of a run is chosen; nullopt when the record fits neither mode.
std::optional<bool> RecordScreenMode(Sim& sim, char letter);

// Reads the user record of the letter and makes it the current state (the caller redraws
// the diagram in the stored colours). A record that does not fit is refused before any
// state changes, with the file's name and the reason in the message lines, the diary and a
// message box, and the program ends (StopRun, EndProgram). A missing file changes nothing.
RecordProblem LoadSituation(Sim& sim, char letter);
// The full redraw after a restore: every element in the colour its record keeps.
void RedrawRestoredSituation(Sim& sim);

// Blocks 1..24 of the current state, without the check line; and the check line's value
// for these bytes as saved in the screen mode `wide`.
std::vector<std::uint8_t> SituationImage(Sim& sim);
std::uint16_t CheckValue(Sim& sim, std::span<const std::uint8_t> blocks, bool wide);

// Where two images of blocks first differ, in words ("block 7, byte 120: run.SecondMark"),
// empty when they are equal; for the tests and for finding what a restore did not carry.
std::string FirstDifference(Sim& sim, std::span<const std::uint8_t> a,
                            std::span<const std::uint8_t> b);

}  // namespace kelvor
