// The delivered day of area 04: the timetable file is made of 147-byte records in the
// order the loader relies on, names only the area's stations along its lines, and holds
// the cases of traffic that the area is built for; the locomotive list names real tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "test_support.h"

namespace kelvor {
namespace {

// Reads the delivered timetable, locomotive list and topology of area 04 and checks them against
// each other, without running the simulator. Timetable cuts the file into Line values, whose
// column accessors the tests use, while Area supplies the stations and tracks that the letters and
// codes must refer to. The first test works on the raw bytes and proves the record grid on which
// the others rely, so its failure should be looked at first. The rest go from order and routes to
// continuation times and to counts of the traffic cases, whose limits have to be revisited when
// the delivered day changes.
const std::filesystem::path kArea = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";

// The topology is parsed once, on first use, and shared read-only by the tests. The expectation
// inside the lambda is therefore reported only in the test that calls this first.
const TrackModel& Area() {
    static const TrackModel model = [] {
        TrackModel m;
        const auto text = ReadWholeFile(kArea / "topo04.dat");
        if (text) {
            EXPECT_FALSE(ReadTopology(*text, "topo04.dat", m).has_value());
        }
        return m;
    }();
    return model;
}

// The timetable texts (positions 1-143 of each record, the note cut off as the loader does).
struct Line {
    // Stays 143 characters long even when a note was cut off, so that every column position
    // remains valid.
    std::string text;
    std::string note;
    // Columns are counted from 1 and both ends are included, as in a description of the record:
    // Pos(7, 10) is substr(6, 4), the four digits of the time.
    std::string Pos(std::size_t from, std::size_t to) const {
        return text.substr(from - 1, to - from + 1);
    }
    char At(std::size_t p) const { return text[p - 1]; }
    // The number is right-aligned in columns 1 to 5, so its last digit is in column 5 however
    // short it is.
    bool IsTrain() const { return At(5) >= '0' && At(5) <= '9'; }
    std::string Time() const { return Pos(7, 10); }
    // Blank for a line that does not enter from outside, such as a continuation or a locomotive
    // trip.
    char Entry() const { return At(16); }
    // Groups of five characters from column 44 on: a station letter, two columns of run and two of
    // stop. Only trailing blanks are removed, so a length that is no multiple of 5 still shows up
    // in the route test.
    std::string Itinerary() const {
        std::string i = text.substr(43);
        while (!i.empty() && i.back() == ' ')
            i.pop_back();
        return i;
    }
};

std::vector<Line> Timetable() {
    const std::string bytes = test::ReadFile(kArea / "GVD_04.DAT");
    std::vector<Line> lines;
    // Stops before an incomplete last record, which is left for the size check of the first test
    // to report.
    for (std::size_t at = 0; at + 147 <= bytes.size(); at += 147) {
        Line l;
        // Skips the blank in front of the 143 columns; the blank and CR LF behind them are dropped
        // too.
        l.text = bytes.substr(at + 1, 143);
        if (const auto pct = l.text.find('%'); pct != std::string::npos) {
            l.note = l.text.substr(pct + 1);
            // Blanks replace the percent sign and the note, so that note text is not taken for
            // itinerary groups.
            l.text = l.text.substr(0, pct) + std::string(143 - pct, ' ');
        }
        lines.push_back(l);
    }
    return lines;
}

int Minutes(const std::string& two) {
    // A letter stands for tens from 10 upwards, which lets two columns hold more than 99: A5 is
    // (65 - 55) * 10 + 5 = 105.
    if (two[0] > '9') return (two[0] - 55) * 10 + (two[1] - '0');
    return std::stoi(two);
}

// The day codes of the timetable, by the days 1-7 on which they run.
bool RunsOn(char code, int day) {
    static const std::map<char, std::string> kDays = {
        {' ', "1234567"}, {'8', "12345"},  {'9', "67"},     {'A', "123456"}, {'B', "123457"},
        {'C', "135"},     {'D', "246"},    {'E', "234567"}, {'F', "134567"}, {'G', "124567"},
        {'H', "123567"},  {'I', "123467"}, {'M', "56"},     {'W', "12347"}};
    // A digit from 1 to 7 is a single day; 8 and 9 are groups of days and come from the table. A
    // code found in neither, such as P, runs on no day.
    if (code >= '1' && code <= '7') return code - '0' == day;
    const auto it = kDays.find(code);
    return it != kDays.end() && it->second.find(static_cast<char>('0' + day)) != std::string::npos;
}

TEST(Timetable04, EveryRecordIs145CharactersAndCrLf) {
    const std::string bytes = test::ReadFile(kArea / "GVD_04.DAT");
    ASSERT_GT(bytes.size(), 100u * 147u);
    ASSERT_EQ(bytes.size() % 147, 0u);
    for (std::size_t at = 0; at < bytes.size(); at += 147) {
        const std::string record = bytes.substr(at, 147);
        EXPECT_EQ(record.substr(145), "\r\n") << "record " << at / 147;
        // A line break inside a record would split it for a reader that goes by lines, even though
        // the 147-byte grid still fits.
        EXPECT_EQ(record.substr(0, 145).find_first_of("\r\n"), std::string::npos) << at / 147;
    }
}

TEST(Timetable04, ScheduledSectionSortedThenTheUnscheduledEnteringTrains) {
    const std::vector<Line> lines = Timetable();
    std::size_t end = 0;
    // The section ends at the first line that has no real time or no entry point.
    while (end < lines.size() && lines[end].Time() != "9999" && lines[end].Entry() != ' ') {
        ASSERT_TRUE(lines[end].IsTrain()) << end;
        if (end > 0) {
            // Times are four digits with leading zeros, so comparing them as text gives the order
            // of the clock. Equal times are allowed.
            EXPECT_LE(lines[end - 1].Time(), lines[end].Time()) << "line " << end + 1;
        }
        ++end;
    }
    EXPECT_GT(end, 100u);
    EXPECT_LE(end, 1001u);
    // the lines that extra trains are drawn from follow the scheduled section directly
    std::size_t entering = end;
    while (entering < lines.size() && lines[entering].Time() == "9999" &&
           lines[entering].Entry() != ' ')
        ++entering;
    EXPECT_GE(entering - end, 5u);
    for (std::size_t i = end; i < lines.size(); ++i) {
        const bool scheduled = lines[i].Time() != "9999" && lines[i].Entry() != ' ';
        EXPECT_FALSE(scheduled) << "a scheduled train after the section, line " << i + 1;
        // Behind the block of unscheduled entering trains no line may have an entry point, so that
        // block cannot be split in two.
        if (i >= entering) {
            EXPECT_EQ(lines[i].Entry(), ' ') << "line " << i + 1;
        }
    }
}

TEST(Timetable04, OnlyTheAreasStationsAlongItsLines) {
    const TrackModel& m = Area();
    std::set<char> letters;
    // Stations are numbered from 1 and lettered from A, so station 6 is F.
    for (std::size_t i = 1; i <= m.stations.Count(); ++i)
        letters.insert(static_cast<char>('A' + i - 1));
    for (const Line& l : Timetable()) {
        ASSERT_TRUE(l.IsTrain()) << l.text;
        const std::string what = l.Pos(1, 5);
        if (l.Entry() != ' ') {
            EXPECT_TRUE(letters.contains(l.Entry())) << what;
        }
        EXPECT_TRUE(letters.contains(l.At(17))) << what;
        EXPECT_TRUE(letters.contains(l.At(18))) << what;
        const std::string it = l.Itinerary();
        ASSERT_FALSE(it.empty()) << what;
        ASSERT_EQ(it.size() % 5, 0u) << what;
        // Starting from the entry point also checks the first hop. For a line without one this is
        // a blank, and the first station has nothing to be joined to.
        char previous = l.Entry();
        for (std::size_t g = 0; g < it.size(); g += 5) {
            const char x = it[g];
            EXPECT_TRUE(letters.contains(x)) << what;
            // The same letter twice in a row is a long stop, not a journey, so no line track is
            // needed.
            if (previous != ' ' && previous != x) {
                EXPECT_NE(LineTrackBetween(m, previous, x), 0) << what << " " << previous << x;
            }
            previous = x;
        }
        EXPECT_EQ(previous, l.At(17)) << what << " ends where its itinerary ends";
        // an entering train enters in the direction of its entry point
        if (l.Entry() != ' ') {
            const Station& e = m.stations[l.Entry() - 'A' + 1];
            if (e.Get(Station::Field::XLimit) < 0) {
                EXPECT_EQ(e.Text(Station::Field::LongName)[0], l.At(23)) << what;
            }
        }
    }
}

// The departure from the end station of a train that continues is the time of its
// continuation line, as the loader checks it.
TEST(Timetable04, ContinuationsLeaveWhenTheirTrainsHaveStood) {
    const std::vector<Line> lines = Timetable();
    int continuing = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        // Compared as text with columns 1 to 5 below, so both numbers must be aligned the same
        // way.
        const std::string cont = lines[j].Pos(39, 43);
        if (cont == "     ") continue;
        ++continuing;
        int m = std::stoi(lines[j].Pos(7, 8)) * 60 + std::stoi(lines[j].Pos(9, 10));
        const std::string it = lines[j].Itinerary();
        for (std::size_t g = 0; g < it.size(); g += 5) {
            // A following group with the same letter carries the long stop. Its four digits are
            // plain minutes: E0900E0130 adds 9 and then 130. The extra step of g keeps that group
            // from being read again as a run.
            const bool longStop = g + 5 < it.size() && it[g + 5] == it[g];
            m += Minutes(it.substr(g + 1, 2));
            if (longStop) {
                m += std::stoi(it.substr(g + 6, 2)) * 100 + std::stoi(it.substr(g + 8, 2));
                g += 5;
            } else {
                m += Minutes(it.substr(g + 3, 2));
            }
        }
        // Wraps past midnight: 1450 minutes give 0010.
        const std::string due = ZeroPadNumber((m / 60) % 24, 2) + ZeroPadNumber(m % 60, 2);
        // Searches only behind the train itself and only lines without an entry point, so a
        // continuation placed before its train counts as not found.
        const auto k =
            std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(j) + 1, lines.end(),
                         [&](const Line& l) { return l.Pos(1, 5) == cont && l.Entry() == ' '; });
        ASSERT_NE(k, lines.end()) << cont;
        EXPECT_EQ(k->Time(), due) << lines[j].Pos(1, 5) << " / " << cont;
        EXPECT_EQ(k->Itinerary()[0], lines[j].At(17)) << cont;
    }
    // Keeps the test from passing on a timetable without continuations.
    EXPECT_GE(continuing, 20);
}

TEST(Timetable04, TheDayHoldsEveryCaseOfTheTraffic) {
    std::map<int, int> runningOn;
    std::set<char> events;
    std::set<char> dayCodes;
    // A train adds to even or odd only if its number agrees with its direction; one that
    // contradicts it is counted in neither.
    int even = 0, odd = 0, halts = 0, extra = 0, trips = 0, longStops = 0, notes = 0, midnight = 0;
    // Freight trains longer than Dubnice's second track takes (57): the timetable's Nex
    // trains fit it, the extra and the unscheduled Nex do not.
    int tooLong = 0;
    int topCategory = 0;
    std::map<int, int> dueBefore;  // hour -> trains due in the two hours before it
    for (const Line& l : Timetable()) {
        const int number = std::stoi(l.Pos(1, 5));
        // even numbers run "S", odd ones "L"
        (l.At(23) == 'S' ? even : odd) += number % 2 == (l.At(23) == 'S' ? 0 : 1) ? 1 : 0;
        halts += l.At(15) == 'z' ? 1 : 0;
        events.insert(l.At(22));
        dayCodes.insert(l.At(19));
        extra += l.At(19) == 'P' ? 1 : 0;
        notes += l.note.empty() ? 0 : 1;
        topCategory += l.Pos(12, 13) == "IC" ? 1 : 0;
        if (number >= 30000 && Minutes(l.Pos(25, 26)) >= 58) ++tooLong;
        if (l.Time() == "9999" && l.Entry() == ' ') {
            EXPECT_EQ(l.At(1), '7') << "a locomotive trip";
            ++trips;
        }
        const std::string it = l.Itinerary();
        int total = 0;
        for (std::size_t g = 0; g < it.size(); g += 5) {
            longStops += g + 5 < it.size() && it[g + 5] == it[g] ? 1 : 0;
            total += Minutes(it.substr(g + 1, 2)) + Minutes(it.substr(g + 3, 2));
        }
        // 9999 is no clock time, so such lines must not reach the sums for midnight, days and
        // hours.
        if (l.Time() == "9999") continue;
        const int start = std::stoi(l.Pos(7, 8)) * 60 + std::stoi(l.Pos(9, 10));
        midnight += start + total >= 1440 ? 1 : 0;
        for (int d = 1; d <= 7; ++d)
            runningOn[d] += l.At(19) != 'P' && RunsOn(l.At(19), d) ? 1 : 0;
        // For 8 the window is minutes 360 to 479, that is 0600 to 0759. Only trains entering the
        // area count.
        for (const int hour : {8, 12, 16}) {
            if (start >= hour * 60 - 120 && start < hour * 60 && l.Entry() != ' ')
                ++dueBefore[hour];
        }
    }
    EXPECT_GT(even, 40);
    EXPECT_GT(odd, 40);
    EXPECT_GT(halts, 40);
    EXPECT_EQ(topCategory, 2);
    for (const char e : {'D', 'b', '!'})
        EXPECT_TRUE(events.contains(e)) << e;
    EXPECT_GE(dayCodes.size(), 8u);
    // Days 1, 5 and 7 must differ in their number of trains, which shows that the day codes have
    // an effect.
    EXPECT_NE(runningOn[1], runningOn[5]);
    EXPECT_NE(runningOn[5], runningOn[7]);
    EXPECT_NE(runningOn[1], runningOn[7]);
    EXPECT_GE(extra, 4);
    EXPECT_GE(trips, 4);
    EXPECT_GE(longStops, 1);
    EXPECT_GE(notes, 1);
    EXPECT_GE(midnight, 1);
    EXPECT_GE(tooLong, 2);
    EXPECT_LE(tooLong, 20);
    for (const int hour : {8, 12, 16})
        EXPECT_GE(dueBefore[hour], 12) << hour;
}

TEST(Timetable04, LocomotiveListNamesTracksOfTheArea) {
    const TrackModel& m = Area();
    const std::string text = test::ReadFile(kArea / "HDKV04.TXT");
    int entries = 0;
    for (const std::string_view line : SplitLines(text)) {
        if (line.size() <= 3 || line[0] != '/') continue;
        ++entries;
        std::vector<std::string> f;
        std::string rest(line.substr(1));
        // Takes the fields off the front one by one. What is left after the last comma is pushed
        // below, so an empty field still counts towards the six.
        for (std::size_t c; (c = rest.find(',')) != std::string::npos; rest.erase(0, c + 1))
            f.push_back(rest.substr(0, c));
        f.push_back(rest);
        ASSERT_EQ(f.size(), 6u) << line;
        EXPECT_EQ(f[0].size(), 4u) << line;
        const int code = std::stoi(f[3]);
        // The thousands tell the kind of track and the rest its number: 5011 is station track 11,
        // 7001 is siding 1.
        const bool onTrack = code / 1000 == 5 && m.stationTracks.Has(code % 1000);
        const bool onSiding = code / 1000 == 7 && m.sidings.Has(code % 1000);
        EXPECT_TRUE(onTrack || onSiding) << line;
        EXPECT_LE(std::stoi(f[4]), static_cast<int>(m.neighbourStations.Count())) << line;
    }
    EXPECT_GE(entries, 5);
    EXPECT_LE(entries, 8);
}

}  // namespace
}  // namespace kelvor
