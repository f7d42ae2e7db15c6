// The fields of a timetable text (positions 1-143 of a timetable line) and the rules read
// from them: which days a train runs, its kind and its category.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor {

// Positions from..to of a text, counted from 1; the part that the text holds.
std::string_view TextField(std::string_view text, std::size_t from, std::size_t to);
// Position p, or a blank beyond the text.
char TextChar(std::string_view text, std::size_t p);

// The timetable text of a file line: its characters 2..144, filled with blanks to 143.
std::string TimetableTextOfLine(std::string_view fileLine);

// The line note step: everything after the first "%" (blanks removed at both ends) becomes
// `note`, and the text is cut before the "%" and filled with blanks to 143 characters. A
// text without "%" gives an empty note.
void ApplyLineNote(std::string& text, std::string& note);

// A train line has a digit at position 5.
bool IsTrainLine(std::string_view text);

// Positions 1-5 read as a decimal number.
std::int32_t TrainNumberOf(std::string_view text);

// Positions 7-10, the time HHMM ("9999": no scheduled time).
std::string_view TrainTimeOf(std::string_view text);

// True when a train with the day code runs on day 1..7. "P" runs only when `extra` is 1.
// With a timetable text whose time lies in the first hour after midnight, the day before
// is tested: such a train belongs to the timetable day that has just ended.
bool RunsOnDay(int day, char dayCode, std::optional<std::string_view> text, int extra);

// The kind of a train, three characters: positions 12-14, but "Sv " (or "MSv" for a
// written kind "M" + anything but "n") for a number beginning "24" or a ">" at position 27.
std::string TrainKindOf(std::string_view text);

// The category 1..8 of a train's kind; a kind that the list does not know is 8.
int TrainCategoryOf(std::string_view text);

}  // namespace kelvor
