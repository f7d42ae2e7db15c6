/*
 * Cuts the fixed columns out of a timetable line and derives from them the running days, kind and
 * category of a train. A file line first becomes a text of fixed width, the line note is then
 * split off, and the other functions read the result by positions counted from 1. They share no
 * state, and a text that is too short gives empty fields or blanks.
 */
#include "traffic/timetable_text.h"

#include "base/text.h"
#include "layout/topology_reader.h"
#include "traffic/timetable.h"

namespace kelvor {

std::string_view TextField(std::string_view text, std::size_t from, std::size_t to) {
    // A start beyond the text would make substr throw, and an end before the start would wrap the
    // unsigned length. An end beyond the text is cut by substr: positions 7 to 10 of eight
    // characters give two. The result points into the caller's text and must not outlive it.
    if (from < 1 || from > text.size() || to < from) return {};
    return text.substr(from - 1, to - from + 1);
}

char TextChar(std::string_view text, std::size_t p) {
    return p >= 1 && p <= text.size() ? text[p - 1] : ' ';
}

std::string TimetableTextOfLine(std::string_view fileLine) {
    std::string text(TextField(fileLine, 2, 1 + kTimetableTextWidth));
    text.resize(kTimetableTextWidth, ' ');
    return text;
}

void ApplyLineNote(std::string& text, std::string& note) {
    const std::size_t at = text.find('%');
    if (at == std::string::npos) {
        note.clear();
        return;
    }
    // The note has to be copied out before the cut destroys it.
    note = Trim(std::string_view(text).substr(at + 1));
    // Two steps are needed: the first drops the "%" and the note, the second adds the blanks.
    // Resizing straight to the full width would leave the note in the text.
    text.resize(at);
    text.resize(kTimetableTextWidth, ' ');
}

bool IsTrainLine(std::string_view text) {
    const char c = TextChar(text, 5);
    return c >= '0' && c <= '9';
}

std::int32_t TrainNumberOf(std::string_view text) {
    return static_cast<std::int32_t>(TextToNumber(TextField(text, 1, 5)));
}

std::string_view TrainTimeOf(std::string_view text) {
    return TextField(text, 7, 10);
}

namespace {

bool CodeRunsOn(int day, char code, int extra) {
    switch (code) {
        case ' ':
            return true;
        case '8':
            return day >= 1 && day <= 5;
        case '9':
            return day == 6 || day == 7;
        case 'A':
            return day >= 1 && day <= 6;
        case 'B':
            return day != 6;
        case 'C':
            return day == 1 || day == 3 || day == 5;
        case 'D':
            return day == 2 || day == 4 || day == 6;
        case 'E':
        case 'F':
        case 'G':
        case 'H':
        case 'I':
            // These codes leave out one day each, from 1 for "E" to 5 for "I"; "G" gives 3.
            return day != code - 'E' + 1;
        case 'M':
            return day == 5 || day == 6;
        case 'W':
            return (day >= 1 && day <= 4) || day == 7;
        case 'P':
            return extra == 1;
        default:
            return code >= '1' && code <= '7' && day == code - '0';
    }
}

}  // namespace

bool RunsOnDay(int day, char dayCode, std::optional<std::string_view> text, int extra) {
    // Day 1 goes back to 7; a train at 0015 on day 3 is tested against day 2.
    if (text && TextField(*text, 7, 8) == "00") day = day <= 1 ? 7 : day - 1;
    return CodeRunsOn(day, dayCode, extra);
}

namespace {

// A written kind "M" + anything but "n" is a kind of its own behind an "M".
bool MarkedKind(std::string_view kind) {
    return !kind.empty() && kind[0] == 'M' && TextChar(kind, 2) != 'n';
}

}  // namespace

std::string TrainKindOf(std::string_view text) {
    std::string kind(TextField(text, 12, 14));
    kind.resize(3, ' ');
    if (TextField(text, 1, 2) == "24" || TextChar(text, 27) == '>')
        return MarkedKind(kind) ? "MSv" : "Sv ";
    return kind;
}

int TrainCategoryOf(std::string_view text) {
    static constexpr std::string_view kList =
        "1SC 1EN 1EC 1IC 2Ex 2R  2Sp 3Os 3Sv 4Nex5Rn 6Vn 7Pn 7Mn 7Pv 8Lv ";
    std::string kind = TrainKindOf(text);
    // The "M" is dropped so that "MOs" is looked up as "Os", category 3, while "Mn" stays whole
    // because the list has it.
    if (MarkedKind(kind)) kind.erase(0, 1);
    std::string plain;
    for (const char c : kind) {
        if (c != ' ') plain += c;
    }
    if (plain.empty()) return 8;
    const std::size_t at = kList.find(plain);
    // The category is the digit in front of the match; a match elsewhere (a kind like "v"
    // inside "Sv") is no kind of the list.
    if (at == std::string_view::npos || at == 0) return 8;
    // For "R  " the blanks are gone, "R" is found in "2R", and the digit before it gives 2.
    const char digit = kList[at - 1];
    return digit >= '1' && digit <= '8' ? digit - '0' : 8;
}

}  // namespace kelvor
