/*
 * Turns the timetable into one text list per listed station. The timetable is first reduced to the
 * texts of train lines with a clock time; each listed station then goes through these texts, keeps
 * those whose itinerary holds its letter, and gets arrival and departure from TimeAtStation.
 * Finished lines are gathered with their time as a sort key, sorted, and joined under the common
 * heading.
 */
#include "station_lists.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_text.h"

namespace kelvor {

namespace {

// Four-digit times compare as text in the order of the day: "0815" comes before "1002".
struct ListLine {
    std::string key;  // HHMM of the train at the station
    std::string text;
};

// A letter without a station gives three blanks, so the columns after it keep their places.
std::string ShortName(const TrackModel& area, char letter) {
    const Station* s = area.FindStation(letter);
    return PadRight(s == nullptr ? std::string() : Trim(s->Text(Station::Field::ShortName)), ' ',
                    3);
}

// "h:mm" in five characters, the hour without its leading zero.
std::string ShownTime(std::string_view hhmm) {
    // A missing time still fills its five columns. Otherwise "0815" becomes " 8:15" and "0005"
    // becomes " 0:05", as just the first zero is blanked.
    if (hhmm.size() < 4) return std::string(5, ' ');
    std::string t = std::string(hhmm.substr(0, 2)) + ":" + std::string(hhmm.substr(2, 2));
    if (t[0] == '0') t[0] = ' ';
    return t;
}

// A blank code gives an empty text, which the caller takes as no remark so far. Codes outside the
// cases and the two ranges below read as not running.
std::string DaysText(char code) {
    switch (code) {
        case ' ':
            return "";
        case '8':
            return "dny 1-5";
        case '9':
            return "dny 6-7";
        case 'A':
            return "dny 1-6";
        case 'B':
            return "mimo 6";
        case 'C':
            return "dny 1,3,5";
        case 'D':
            return "dny 2,4,6";
        case 'M':
            return "dny 5,6";
        case 'W':
            return "dny 1-4,7";
        case 'P':
            return std::string("mimořádný"_w);
        default:
            break;
    }
    if (code >= '1' && code <= '7') return std::string("den ") + code;
    // 'E' to 'I' leave out one day each, counted from 'E' as day 1: 'G' gives '1' + 2, so "mimo
    // 3".
    if (code >= 'E' && code <= 'I')
        return "mimo " + std::string(1, static_cast<char>('1' + code - 'E'));
    return "nejede";
}

// The letters of the itinerary's groups, in order.
std::string ItineraryLetters(std::string_view text) {
    std::string letters;
    // Groups are counted from the first character that Trim leaves after position 43. A text of 43
    // characters or fewer has no letters, so its train gets into no list.
    const std::string itinerary = text.size() > 43 ? Trim(text.substr(43)) : std::string();
    // A group is five characters and its first one is the station. An incomplete last group is
    // dropped: 12 characters give the letters at 0 and 5.
    for (std::size_t g = 0; g + 5 <= itinerary.size(); g += 5)
        letters += itinerary[g];
    return letters;
}

// The stations that have a list: under control, and not the second part of another.
std::vector<char> ListedStations(const TrackModel& area) {
    std::vector<char> letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const Station* s = area.FindStation(letter);
        // A negative XLimit marks a station outside control, and a long name starting with "@"
        // marks a second part; both are passed over.
        if (s == nullptr || s->Get(Station::Field::XLimit) < 0) continue;
        if (s->Text(Station::Field::LongName).starts_with("@")) continue;
        letters.push_back(letter);
    }
    return letters;
}

}  // namespace

std::map<char, std::string> BuildStationLists(std::string_view timetable, const TrackModel& area) {
    std::vector<std::string> texts;
    for (std::size_t at = 0; at < timetable.size();) {
        std::size_t end = timetable.find('\n', at);
        if (end == std::string_view::npos) end = timetable.size();
        std::string line(timetable.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // For a last line without a line feed, `end` is the size of the text, so this steps past
        // it and the loop ends.
        at = end + 1;
        std::string text = TimetableTextOfLine(line);
        std::string note;
        // The test below and the stored copy use the text as it stands after this call; the note
        // itself is not used here.
        ApplyLineNote(text, note);
        if (IsTrainLine(text) && IsClockTime(TrainTimeOf(text))) texts.push_back(text);
    }
    const std::string heading = std::string("  VLAK DR. ZE  DO  PŘÍJ.  ODJ.   POZNÁMKA"_w);
    std::map<char, std::string> lists;
    for (const char letter : ListedStations(area)) {
        std::vector<ListLine> lines;
        for (const std::string& text : texts) {
            const std::string letters = ItineraryLetters(text);
            // The first group with the letter counts, so a train gets one line in a station's list
            // even when its itinerary names the station several times.
            const std::size_t group = letters.find(letter);
            if (group == std::string::npos) continue;
            const std::string cells = CompressItinerary(text).substr(43);
            const std::string time(TrainTimeOf(text));
            const std::string arrival = TimeAtStation(time, cells, letter, StationTime::Arrival);
            const std::string departure =
                TimeAtStation(time, cells, letter, StationTime::Departure);
            // Both conditions are needed: a train with an entry point at position 16 has come from
            // elsewhere, even if this is its first station.
            const bool starts = TextChar(text, 16) == ' ' && group == 0;
            const bool ends = letters.find_first_not_of(letter, group) == std::string::npos;
            std::string remark = DaysText(TextChar(text, 19));
            // Joins remarks with a comma only when there is something before them: "dny 1-5,
            // výchozí", or "výchozí" alone.
            const auto note = [&remark](std::string_view what) {
                if (!remark.empty()) remark += ", ";
                remark += what;
            };
            // At most one of the three remarks is added. The start is tested first, so a starting
            // train with two equal times is not called a passing one.
            if (starts) {
                note(std::string("výchozí"_w));
            } else if (ends) {
                note(std::string("končí"_w));
            } else if (arrival == departure) {
                note(std::string("projíždí"_w));
            }
            // A train without an entry point starts at the first station of its itinerary.
            const char from = TextChar(text, 16) == ' ' ? letters[0] : TextChar(text, 16);
            // The widths add up to the columns: 6+1+3+1+3+1+3+1 = 19 puts the arrival at column
            // 20, and 5+2+5+2 more put the remark at 34.
            std::string line = PadLeft(Trim(std::string(TextField(text, 1, 5))), ' ', 6) + " " +
                               PadRight(TrainKindOf(text), ' ', 3) + " " + ShortName(area, from) +
                               " " + ShortName(area, TextChar(text, 17)) + " " +
                               ShownTime(starts ? departure : arrival) + "  " +
                               (ends ? std::string(5, ' ') : ShownTime(departure)) + "  " + remark;
            // The key is the same time that stands in the arrival column. Trimming takes off the
            // blanks left by an empty remark.
            lines.push_back({starts ? departure : arrival, TrimRight(line)});
        }
        if (lines.empty()) continue;
        // Trains with the same time keep their order from the timetable, which a plain sort would
        // not promise.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const ListLine& a, const ListLine& b) { return a.key < b.key; });
        std::string file = heading + "\r\n";
        for (const ListLine& l : lines)
            file += l.text + "\r\n";
        lists[letter] = file;
    }
    return lists;
}

}  // namespace kelvor
