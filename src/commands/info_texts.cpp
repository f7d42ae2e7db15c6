// The small texts the information lines share: station names, times, speeds, the delay,
// the list of stops and the descriptions of locomotives.
#include <algorithm>
#include <cctype>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "commands/info_support.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "trains/train_table.h"

namespace kelvor {

using info::Cells;

namespace info {

// Drops blanks inside the text as well as around it, so "A B " becomes "AB"; other white space
// stays.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// Offset 43 is position 44 counted from 1. The result is a view into `text`, so the text must
// outlive it; a text of 43 characters or fewer gives an empty view.
std::string_view Cells(std::string_view text) {
    return text.size() > 43 ? text.substr(43) : std::string_view();
}

// Looks only at the first character of each cell, so the same letter elsewhere in a cell is no
// match. With cells of 3, a "B" at offset 3 gives index 1. The width must be above 0, or the loop
// would not advance.
int FindCell(std::string_view cells, char letter, int cellWidth) {
    for (std::size_t p = 0; p < cells.size(); p += static_cast<std::size_t>(cellWidth)) {
        if (cells[p] == letter) return static_cast<int>(p / static_cast<std::size_t>(cellWidth));
    }
    return -1;
}

// The number is right-aligned, so its leading blanks go first: "  712" counts as beginning with
// "7". A blank number does not.
bool BeginsWith7(std::string_view number) {
    const std::string n = TrimLeft(number);
    return !n.empty() && n[0] == '7';
}

std::string TrackNameWithoutStation(std::string_view name) {
    return name.size() > 1 ? std::string(name.substr(1)) : std::string();
}

// The first character alone decides the length: "*=71234@" splits into "*=71234" and "@". A text
// that ends inside an item gives a shorter last item, but no item is empty, so callers may read
// its first character.
std::vector<std::string> OccupancyItems(std::string_view text) {
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = text[at] == '@' ? 1 : 7;
        items.emplace_back(text.substr(at, length));
        at += length;
    }
    return items;
}

}  // namespace info

// A station without a record or with a blank short name is shown by its letter. Anything but a
// capital gives an empty text.
std::string StationName(const Sim& sim, char letter) {
    if (!info::IsCapital(letter)) return {};
    if (const Station* s = sim.track.FindStation(letter)) {
        std::string name = info::WithoutBlanks(s->Text(Station::Field::ShortName));
        if (!name.empty()) return name;
    }
    return std::string(1, letter);
}

// Only one leading zero of the hours goes: "0745" gives "7.45" and "0005" gives "0.05". Callers
// take the empty result as "no time to show" and leave out the time with its punctuation.
std::string DottedTime(std::string_view hhmm) {
    if (!IsClockTime(hhmm)) return {};
    std::string hours(hhmm.substr(0, 2));
    if (hours[0] == '0') hours.erase(0, 1);
    return hours + "." + std::string(hhmm.substr(2, 2));
}

// Integer arithmetic throughout: 22 m/s gives 792 + 50 = 842, then 8, then 80 km/h. The division
// must come before the last multiplication, as it does the rounding.
int SpeedInTensOfKmh(int metresPerSecond) {
    // m/s × 3.6 rounded to whole tens of km/h: × 0.36 rounded, × 10.
    return (metresPerSecond * 36 + 50) / 100 * 10;
}

// A station's place in the table gives its letter, 1 for "A" to 26 for "Z", hence the limit of 26.
// When several stations carry the same flag, the first in table order is kept.
ViaStations ViaStationsOf(const Sim& sim) {
    ViaStations via;
    const auto& stations = sim.track.stations;
    for (std::size_t i = 1; i <= stations.Count() && i <= 26; ++i) {
        const auto flags = stations[static_cast<std::int64_t>(i)].Get(Station::Field::Flags);
        const char letter = static_cast<char>('A' + i - 1);
        if (via.first == 0 && (flags & kStationFlagV) != 0) via.first = letter;
        if (via.second == 0 && (flags & kStationFlagX) != 0) via.second = letter;
    }
    return via;
}

// Only a delay above zero gets a "+" put in front. An unknown train and an unknown delay both give
// an empty text, while a delay of 0 is still shown.
std::string DelayText(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return {};
    const auto delay = r->Get(TrainRecord::Field::Delay);
    if (delay == kUnknownDelay) return {};
    return (delay > 0 ? "+" : "") + NumberToText(delay);
}

std::string StopList(const Sim& sim, std::string_view trainText) {
    const std::string kind = TextPart(trainText, 12, 14);
    if (TextAt(trainText, 15) == 'z' && kind.find("Os") != std::string::npos)
        return std::string("VŠUDE"_w);
    const std::string_view cells = Cells(trainText);
    // The cells up to the first one beyond "Z" or blank; the last of them is where the
    // train ends.
    std::size_t count = 0;
    // The cast makes bytes above 127 compare as beyond "Z"; as a signed char they would be
    // negative and pass the test. "Z" itself does not end the count.
    while (3 * count < cells.size() && cells[3 * count] != ' ' &&
           static_cast<unsigned char>(cells[3 * count]) <= 'Z') {
        ++count;
    }
    std::string out;
    char previous = 0;
    // Written as `i + 1 < count` so that the last cell, the end of the train, is left out and a
    // count of 0 does not wrap around. Cells A, B, C, C, D with no dwell at B list A and C.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const char letter = cells[3 * i];
        // The second cell of a long stop is the same stop.
        const bool longStopHalf = letter == previous && letter != 'Z';
        previous = letter;
        // The third character of a cell is taken as a number, so a pass is the byte 0 and not the
        // digit "0".
        const auto dwell = static_cast<unsigned char>(cells[3 * i + 2]);
        if (longStopHalf || dwell == 0 || letter >= 'Z' || letter < 'A') continue;
        if (!out.empty()) out += ',';
        out += StationName(sim, letter);
    }
    // "0" stands for a train that stops nowhere on the way.
    return out.empty() ? "0" : out;
}

namespace {

// The first train line of the timetable for which `take` returns true, read as every reader
// reads it. Asking for information leaves the note of the line read last as it was.
template <typename Take>
void FirstTrainLine(Sim& sim, Take take) {
    const std::string note = sim.timetable.lineNote;
    const std::size_t lines = sim.timetable.file.LineCount();
    for (std::size_t n = 0; n < lines; ++n) {
        const std::string text = ReadTimetableLine(sim.timetable, n);
        // Leaves the loop instead of the function, so that the note is put back below. `take`
        // hands its result over through the variables it captures.
        if (IsTrainLine(text) && take(text)) break;
    }
    sim.timetable.lineNote = note;
}

}  // namespace

std::string LocomotiveRoute(Sim& sim, std::string_view number) {
    // A blank number would equal the blank positions 39 to 43 of a train line and so find a train
    // that has no such number there.
    if (Trim(number).empty()) return {};
    std::string route;
    FirstTrainLine(sim, [&](const std::string& text) {
        // Compared with its blanks, so the caller must pass all five characters, right-aligned as
        // in the timetable.
        if (TextPart(text, 1, 5) != number && TextPart(text, 39, 43) != number) return false;
        // Position 17 names the start when it is filled; otherwise the first cell of the
        // itinerary, at position 44, does.
        const char from = TextAt(text, 17) != ' ' ? TextAt(text, 17) : TextAt(text, 44);
        route = StationName(sim, from) + "-" + StationName(sim, TextAt(text, 18));
        if (route.size() > 20) route.resize(20);
        return true;
    });
    return route;
}

LocomotiveLeaving LocomotiveDeparture(Sim& sim, std::string_view number) {
    LocomotiveLeaving out;
    if (number.size() < 5 || !std::isdigit(static_cast<unsigned char>(number[4]))) return out;
    FirstTrainLine(sim, [&](const std::string& text) {
        // Position 7 is the first digit of the time, and no clock hour begins with "9"; such a
        // line is passed over.
        if (TextAt(text, 7) == '9') return false;
        std::string continuation = TextPart(text, 39, 43);
        // A trip that continues as the train whose locomotive it is has no continuation.
        if (info::BeginsWith7(TextPart(text, 1, 5)) && continuation == TextPart(text, 31, 35))
            continuation = std::string(5, ' ');
        const bool entry = TextAt(text, 16) != ' ';
        // With position 16 filled, the line is found by its continuation and timed at the station
        // in position 17. With it blank, the line is found by its own number and timed at its
        // first cell.
        const bool matches =
            (entry && continuation == number) || (!entry && TextPart(text, 1, 5) == number);
        if (!matches) return false;
        // Kept in a variable of its own because `cells` points into it until the time is worked
        // out.
        const std::string compressed = CompressItinerary(text);
        const std::string_view cells = Cells(compressed);
        const char at = entry ? TextAt(text, 17) : TextAt(text, 44);
        out.time =
            DottedTime(TimeAtStation(TextPart(text, 7, 10), cells, at, StationTime::Departure));
        out.flag = TextAt(text, 18);
        return true;
    });
    return out;
}

// Returns the first match in table order. A track counts only while its end section exists and has
// colour 12; the marks of the others are not looked at.
std::string StandingLocomotivePlace(const Sim& sim, std::string_view number) {
    const auto& tracks = sim.track.stationTracks;
    for (std::size_t i = 1; i <= tracks.Count(); ++i) {
        const StationTrack& k = tracks[static_cast<std::int64_t>(i)];
        const TrackSection* s = sim.track.trackSections.Find(SplitCode(k.Link(2)).index);
        if (s == nullptr || s->Get(TrackSection::Field::Colour) != 12) continue;
        // A locomotive item, announced to leave or not, of that number.
        const auto items = info::OccupancyItems(k.Text(StationTrack::Field::Marks));
        // The second character of the item is skipped and not compared, so both forms of a
        // locomotive item match. The rest must equal the number with its blanks.
        const bool standing = std::any_of(items.begin(), items.end(), [&](const std::string& it) {
            return it[0] == '*' && std::string_view(it).substr(2) == number;
        });
        if (!standing) continue;
        const std::string name = k.Text(StationTrack::Field::Name);
        // A track "A3" reads "Z 3K " followed by the name of station A.
        return "Z " + info::TrackNameWithoutStation(name) + "K " +
               StationName(sim, name.empty() ? ' ' : name[0]);
    }
    return {};
}

std::string LocomotiveDesignation(const Sim& sim, std::string_view item) {
    const std::string number = TextPart(item, 3, 7);
    // These two stand for no real number and are shown as they are; "OPER." must not pass through
    // the handling of the last character below.
    if (number == "?????" || number == "OPER.") return "*" + number;
    // "*" and the number without the "=" and its blanks.
    std::string out = "*" + info::WithoutBlanks(number);
    const char last = TextAt(number, 5);
    // A letter in the fifth place names a station. Only "*" and the first character of the number
    // are kept: "71  B" becomes "*7 " and the name of station B.
    if (last >= 'A' && last <= 'Y') {
        out = out.substr(0, 2) + " " + StationName(sim, last);
    }
    return out;
}

}  // namespace kelvor
