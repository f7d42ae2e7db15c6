/*
 * Loads timetables and locomotive lists from a small fixture area and checks what the loader, the
 * line readers, the next-train cursors and the lint report make of them. Most tests copy the
 * fixture into a temporary directory, change one or more of its files there and load again, so the
 * topology is loaded first and the timetable after it. Lines are fixed records, which lets a test
 * damage a field by its byte offset. A refused file must leave an empty index and an error naming
 * its line. Two fuzz tests at the end of the loader's part put random edits through the same
 * calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/diary_file.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/locomotives.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_lint.h"
#include "traffic/timetable_test_util.h"
#include "traffic/timetable_text.h"

namespace kelvor {
namespace {

using test::TrainLine;

std::filesystem::path Mini() {
    return std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini";
}

// The raw bytes with their CR LF ends, so that line n (from 0) starts at n * 147: 145 characters
// of text and two of line end.
std::string FixtureTimetable() {
    return test::ReadFile(Mini() / "GVD_99.DAT");
}

// The fixture area 99 with its timetable and locomotive list, loaded to 08:00 of a Monday.
class TimetableLoad : public ::testing::Test {
  protected:
    // The files must be in the directory before LoadTopology, which reads the area from there. The
    // fixed seed makes the drawn delays the same in every run of a test.
    void SetUp() override {
        test::CopyDataFiles(Mini(), dir.path());
        ASSERT_TRUE(LoadTopology(sim)) << sim.track.loadError;
        sim.settings[Setting::DayOfWeek] = 1;
        sim.settings[Setting::ExtraTrainFrequency] = 0;
        SetStartTime(sim.run, 8, 0);
        sim.random.Seed(1);
    }

    // This only changes the file on disk. A test sees the new contents after its next
    // LoadTimetable.
    void WriteTimetable(const std::string& contents) {
        test::WriteFile(dir / "GVD_99.DAT", contents);
    }
    // The fixture with line n (from 0) replaced by a text.
    void ReplaceLine(std::size_t n, const std::string& text) {
        std::string contents = FixtureTimetable();
        contents.replace(n * kTimetableRecord, kTimetableRecord, test::FileLine(text));
        WriteTimetable(contents);
    }
    // The index is ordered by the delayed time, so its order can change with the seed. Sorting by
    // line lets a test compare the set of lines alone.
    std::vector<std::int32_t> IndexLines() const {
        std::vector<std::int32_t> lines;
        for (const TimetableIndexEntry& e : sim.timetable.index)
            lines.push_back(e.line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The order of these members matters: sim is built from platform and dir, so both must be
    // declared above it. They are destroyed in reverse, sim first.
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "99"};
};

TEST_F(TimetableLoad, ThePassesCountTheSectionsOfTheFile) {
    ASSERT_TRUE(LoadTimetable(sim)) << Utf8FromCp1250(sim.timetable.loadError);
    const TimetableLoadResults& r = sim.timetable.results;
    EXPECT_EQ(r.lineCount, 9);
    EXPECT_EQ(r.trainLineCount, 8) << "the heading line is no train";
    EXPECT_EQ(r.firstTrainLine, 1);
    EXPECT_EQ(r.scheduledCount, 4);
    EXPECT_EQ(r.scheduledEnd, 5) << "the continuation 1101 ends the scheduled section";
    EXPECT_EQ(r.firstOnDemandLine, 7);
    EXPECT_EQ(r.onDemandEnteringCount, 1);
    EXPECT_EQ(r.unscheduledEnteringCount, 1);
    EXPECT_EQ(r.unscheduledCursor, 5);
    EXPECT_EQ(r.announcementCursor, 0);
    // The clock of extra trains starts one whole interval below zero, not at zero.
    EXPECT_EQ(r.extraTrainClock, -sim.run.ExtraTrainInterval);
    EXPECT_TRUE(sim.timetable.loading);
    // One entry per scheduled train, by its own line: the heading shifts nothing.
    EXPECT_EQ(IndexLines(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    for (const TimetableIndexEntry& e : sim.timetable.index) {
        const std::string text = ReadTimetableLine(sim.timetable, e.line);
        EXPECT_EQ(e.number, TrainNumberOf(text));
        // The time in the index already has the delay added, while the text of the line keeps the
        // planned time. A train planned for 08:10 with a delay of 5 stands in the index at 08:15.
        EXPECT_EQ(e.time, AddMinutes(TrainTimeOf(text), e.delay));
    }
    // The next-train cursor is a position in this order, so an unsorted index would make it point
    // past trains still to come.
    EXPECT_TRUE(std::is_sorted(sim.timetable.index.begin(), sim.timetable.index.end(),
                               [](const TimetableIndexEntry& a, const TimetableIndexEntry& b) {
                                   return a.time < b.time;
                               }));
    EXPECT_EQ(TimetableLineAt(sim.timetable, "08:10:00"), 2);
    EXPECT_EQ(TimetableLineAt(sim.timetable, "08:00:00"), 1);
    EXPECT_EQ(TimetableLineAt(sim.timetable, "08:50:00"), 0) << "the scheduled section ends";
}

// A wrong entry direction is a warning to the player and no load error: there is one message box,
// LoadTimetable still returns true, and train 1203 keeps its place among the four entries.
TEST_F(TimetableLoad, AWrongEntryDirectionIsToldAndLoadingGoesOn) {
    ASSERT_TRUE(LoadTimetable(sim));
    // Entry point D is entered in direction "L"; train 1203 comes as an "S" train.
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    // The whole text is compared, so the line break must stay "\n\r", in that order.
    EXPECT_EQ(platform.messageBoxes[0].text,
              std::string("Chyba definice vstup. směru"_w) + "\n\ru vlaku 1203");
    EXPECT_EQ(sim.timetable.index.size(), 4u);
}

TEST_F(TimetableLoad, AContinuationAtAnotherTimeIsWrittenInTheDiary) {
    const TimetableCheck check = CheckTimetable(FixtureTimetable(), "GVD_99.DAT", sim.track);
    // 101 leaves B at 08:14 and 1101 is due then; 1203 leaves A at 08:22, 1205 is due 09:00.
    ASSERT_EQ(check.mismatches.size(), 1u);
    EXPECT_EQ(check.mismatches[0].line, 8u);
    EXPECT_EQ(check.mismatches[0].diaryLine,
              "Nesoulad odjezdovych casu vlaku 1203/1205 a 1205 ze stanice ABC. Radky v GVD: 3, 9");

    // The diary has to be open before the load that writes to it. It is closed before the file is
    // read, so the test doesn't depend on when the text reaches the disk.
    OpenDiary(sim);
    ASSERT_TRUE(LoadTimetable(sim));
    CloseDiary(sim);
    EXPECT_NE(test::ReadFile(dir / "denik.txt").find(check.mismatches[0].diaryLine),
              std::string::npos);
}

// ReadTimetableLine returns the text without the first column of the file's line and leaves the
// note in lineNote as a side effect. Each read replaces that note, so it belongs to the line read
// last and is empty when that line has none.
TEST_F(TimetableLoad, LinesAreReadAgainByNumberWithTheirNotes) {
    ASSERT_TRUE(LoadTimetable(sim));
    Timetable& tt = sim.timetable;
    const std::string first = ReadTimetableLine(tt, 1);
    // A train number fills columns 1 to 5 and is aligned to the right, so 101 has two blanks
    // before it.
    EXPECT_EQ(TextField(first, 1, 5), "  101");
    EXPECT_EQ(tt.lineNote, "vlak s poznamkou");
    const std::string third = ReadTimetableLine(tt, 3);  // its first column holds "x"
    EXPECT_EQ(TextField(third, 1, 10), "  105 0830");
    EXPECT_EQ(tt.lineNote, "");
    // The nine lines are 0 to 8, which makes 9 the first number past the end.
    EXPECT_EQ(ReadTimetableLine(tt, 9), "") << "beyond the file";
}

// Only the 145 characters of text decide whether a last line counts. With all 145 present and no
// CR LF it is a third line; with 144 it is dropped and two lines remain.
TEST(TimetableFileLines, ALastLineCountsWhenItsTextIsWholeWithOrWithoutItsLineEnd) {
    const std::string line(kTimetableLineWidth, 'a');
    const std::string last(kTimetableLineWidth, 'z');
    struct Case {
        std::string tail;
        std::size_t lines;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"", 2, "two whole records"},
        {last + "\r\n", 3, "three whole records"},
        {last, 3, "a last line without its line end"},
        {last.substr(0, kTimetableLineWidth - 1), 2, "a last line cut short"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir.path() / "GVD_99.DAT", line + "\r\n" + line + "\r\n" + c.tail);
        TimetableFile file;
        ASSERT_TRUE(file.Open(dir.path() / "GVD_99.DAT")) << c.what;
        EXPECT_EQ(file.LineCount(), c.lines) << c.what;
        EXPECT_EQ(file.Read(1), line) << c.what;
        // Lines are read from 0, so the last is LineCount() - 1. It is the line of "z" only where
        // the tail made a third line.
        EXPECT_EQ(file.Read(c.lines - 1), c.lines == 3 ? last : line) << c.what;
        EXPECT_FALSE(file.Read(c.lines).has_value()) << c.what << ": beyond the last line";
    }
}

// The file is rewritten while it is open, and both Read and ReadAll must still give the old
// contents. Otherwise an edit made during a run could move lines away from the numbers the index
// holds.
TEST(TimetableFileLines, TheRunReadsTheFileAsItWasOpenedUntilItIsClosed) {
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / "GVD_99.DAT";
    const std::string before(kTimetableLineWidth, 'b');
    test::WriteFile(path, before + "\r\n");
    TimetableFile file;
    EXPECT_FALSE(file.Open(dir.path() / "GVD_98.DAT")) << "no such file";
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(path));
    test::WriteFile(path, std::string(kTimetableLineWidth, 'c') + "\r\n");
    EXPECT_EQ(file.Read(0), before);
    EXPECT_EQ(file.ReadAll(), before + "\r\n");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Read(0).has_value());
    // A closed file behaves as an empty one: no lines, and a read gives no value instead of
    // failing.
    EXPECT_EQ(file.LineCount(), 0u);
}

// The search takes a number with or without its leading blank and gives back the text of the line,
// or an empty string. A train that enters from outside is no continuation, so 101 is not found
// although its line exists.
TEST_F(TimetableLoad, AContinuationIsFoundFromTheUnscheduledCursorOn) {
    ASSERT_TRUE(LoadTimetable(sim));
    // 1101 stands on the very line at which the scheduled section ends.
    EXPECT_EQ(TextField(FindContinuationLine(sim, " 1101"), 1, 10), " 1101 0814");
    EXPECT_EQ(TextField(FindContinuationLine(sim, "1205"), 1, 5), " 1205");
    EXPECT_EQ(TextField(FindContinuationLine(sim, "7003"), 1, 5), " 7003");
    EXPECT_EQ(FindContinuationLine(sim, "101"), "") << "it enters from outside";
    EXPECT_EQ(FindContinuationLine(sim, "7001"), "");
    // The day is looked at during the search and not only at load: the same loaded file gives 1205
    // on Monday and nothing once the setting is 5.
    sim.settings[Setting::DayOfWeek] = 5;  // code "W": not on Fridays
    EXPECT_EQ(FindContinuationLine(sim, "1205"), "");
}

// The bounds come from the expected counts. Of 1400 runs, 2 in 14 give 200 runs of train 105, and
// 1 in 10 gives 140 delays of train 1203. The margins of 50 and 45 are about four standard
// deviations (13 and 11), and the seeds 1 to 1400 make the result repeatable.
TEST_F(TimetableLoad, DelaysAndExtraTrainsAreDrawnOncePerRun) {
    int extraRuns = 0;
    int delayed = 0;
    constexpr int kRuns = 1400;
    for (int seed = 1; seed <= kRuns; ++seed) {
        sim.random.Seed(static_cast<std::uint32_t>(seed));
        ASSERT_TRUE(LoadTimetable(sim));
        for (const TimetableIndexEntry& e : sim.timetable.index) {
            // A delay is either none at all or 4 to 20 minutes; values of 1 to 3 must not appear.
            EXPECT_TRUE(e.delay == 0 || (e.delay >= 4 && e.delay <= 20)) << int{e.delay};
            if (e.number == 105) {
                extraRuns += e.runs;
                EXPECT_EQ(e.delay, 0) << "an extra train is not delayed";
            }
            if (e.number == 1203) delayed += e.delay > 0 ? 1 : 0;
        }
    }
    // An extra train with setting 0 runs with probability 2/14; one in ten trains is late.
    EXPECT_NEAR(extraRuns, kRuns * 2 / 14, 50);
    EXPECT_NEAR(delayed, kRuns / 10, 45);
}

// The four other numbers must stay on time under every seed, while 101 shows that delays are drawn
// at all in this file. At one in ten, about 30 of the 300 runs should delay it, so a count of zero
// would mean the draw is gone.
TEST_F(TimetableLoad, OnlyTrainsOfTheirNumberRangesAreDelayed) {
    std::vector<std::string> texts;
    for (const char* number : {"10001", "11999", "70000", "39001", "101"})
        texts.push_back(TrainLine{.number = number, .time = "0900", .entry = 'A'}.Text());
    test::WriteTimetable(dir.path(), "99", texts);
    int late101 = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        sim.random.Seed(static_cast<std::uint32_t>(seed));
        ASSERT_TRUE(LoadTimetable(sim));
        EXPECT_EQ(sim.timetable.results.scheduledEnd, 5) << "the file ends the section";
        ASSERT_EQ(sim.timetable.index.size(), 5u) << "a file of scheduled trains alone";
        for (const TimetableIndexEntry& e : sim.timetable.index) {
            if (e.number != 101) {
                EXPECT_EQ(e.delay, 0) << e.number;
            }
            late101 += e.number == 101 && e.delay > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(late101, 0);
}

// Many seeds are tried for each start time, because delays change both the times and the order of
// the entries. The expected cursor is worked out from the index of that very load.
TEST_F(TimetableLoad, TheNextTrainCursorIsTheFirstEntryOfTheRestOfTheDay) {
    struct Case {
        int hour, minute;
    };
    for (const Case c : {Case{7, 0}, Case{8, 16}, Case{8, 31}, Case{8, 44}, Case{23, 50}}) {
        for (int seed = 1; seed <= 40; ++seed) {
            SetStartTime(sim.run, c.hour, c.minute);
            sim.random.Seed(static_cast<std::uint32_t>(seed));
            ASSERT_TRUE(LoadTimetable(sim));
            const auto& index = sim.timetable.index;
            const int now = c.hour * 60 + c.minute;
            const auto first = std::find_if(index.begin(), index.end(), [&](const auto& e) {
                // A train due one minute before the start still counts as to come. At 8:16 the
                // clock is 496 minutes and the limit 495, so an entry at 08:15 is taken and one at
                // 08:14 is passed over.
                return ClockMinutes(e.time) >= now - 1;
            });
            // None left today: the release goes on with the first train after midnight.
            const auto expected = first == index.end() ? 0 : first - index.begin();
            EXPECT_EQ(sim.timetable.results.nextTrainCursor, expected)
                << c.hour << ":" << c.minute << " seed " << seed;
        }
    }
    // Three minutes before midnight the train due at 23:58 is next, though its time + 25
    // minutes is past midnight. (Numbers 10000-11999 are never delayed.)
    test::WriteTimetable(dir.path(), "99",
                         {TrainLine{.number = "10001", .time = "2300", .entry = 'A'}.Text(),
                          TrainLine{.number = "10003", .time = "2358", .entry = 'A'}.Text()});
    SetStartTime(sim.run, 23, 57);
    ASSERT_TRUE(LoadTimetable(sim));
    ASSERT_EQ(sim.timetable.index.size(), 2u);
    EXPECT_EQ(sim.timetable.results.nextTrainCursor, 1);
}

TEST_F(TimetableLoad, AnAreaWithoutATimetableHasNoTimetableTraffic) {
    std::filesystem::remove(dir / "GVD_99.DAT");
    ASSERT_TRUE(LoadTimetable(sim));
    EXPECT_TRUE(sim.timetable.index.empty());
    EXPECT_EQ(sim.timetable.results.lineCount, 0);
    EXPECT_EQ(TimetableLineAt(sim.timetable, "08:00:00"), 0);
    EXPECT_EQ(ReadTimetableLine(sim.timetable, 0), "");
    EXPECT_EQ(FindContinuationLine(sim, "1101"), "");
}

// A damaged fixture: the line replaced, the line named in the message, the words of the
// reason.
struct Damage {
    const char* what;
    std::size_t line;  // from 0
    std::string text;
    std::size_t reportedLine;  // from 1
    const char* words;         // UTF-8
};

TEST_F(TimetableLoad, EveryLoadErrorNamesFileLineAndReasonAndKeepsNothing) {
    const std::string fixture = FixtureTimetable();
    // Cuts the 145 characters of line n out of its record, without the CR LF, and turns them into
    // the text form that the loader's columns refer to.
    const auto line = [&](std::size_t n) {
        return TimetableTextOfLine(fixture.substr(n * 147, 145));
    };
    // Column p counts from 1, as in TextField, hence p - 1. The number stands at column 1, the
    // time at 7 and the itinerary at 44.
    const auto with = [&](std::size_t n, std::size_t p, std::string_view v) {
        std::string t = line(n);
        t.replace(p - 1, v.size(), v);
        return t;
    };
    // An itinerary group takes five characters: a station letter, two for the run and two for the
    // dwell. The second group thus starts at column 49, and "AZ900" there gives station A, run Z9
    // and dwell 00. The reported line is one more than the replaced one, since messages count from
    // 1.
    const Damage cases[] = {
        {"number", 2, with(2, 1, "12a03"), 3, "číslo vlaku (12a03) není číslo"},
        {"time", 2, with(2, 7, "2460"), 3, "čas vlaku (2460)"},
        {"time with a colon", 2, with(2, 7, "8:15"), 3, "není čas HHMM ani 9999"},
        {"empty itinerary", 2, with(2, 44, std::string(100, ' ')), 3, "nemá itinerář"},
        {"station letter", 2, with(2, 44, "d0400"), 3, "skupina 1 itineráře: (d)"},
        {"run above 255", 2, with(2, 49, "AZ900"), 3, "skupina 2 itineráře: doba (Z9)"},
        {"dwell not a number", 2, with(2, 44, "D04.."), 3, "doba (..) mimo rozsah"},
        {"scheduled after the end", 6, with(6, 7, "1000"), 7, "za koncem pravidelné části"},
    };
    for (const Damage& c : cases) {
        ReplaceLine(c.line, c.text);
        sim.timetable.index.push_back({});  // anything left from before must go
        EXPECT_FALSE(LoadTimetable(sim)) << c.what;
        const std::string message = Utf8FromCp1250(sim.timetable.loadError);
        EXPECT_NE(message.find("GVD_99.DAT, řádek " + std::to_string(c.reportedLine) + ":"),
                  std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << c.what << ": " << message;
        EXPECT_TRUE(sim.timetable.index.empty()) << c.what;
        EXPECT_EQ(sim.timetable.results.lineCount, 0) << c.what;
        EXPECT_EQ(ReadTimetableLine(sim.timetable, 1), "") << c.what << ": the file is closed";
    }
}

TEST_F(TimetableLoad, LinesMustBeOfTheFixedWidth) {
    std::string lf = FixtureTimetable();
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
        lf.erase(at, 1);
    std::string shortLine = FixtureTimetable();
    shortLine.erase(3 * 147 + 100, 1);
    std::string noLastEnd = FixtureTimetable();
    noLastEnd.resize(noLastEnd.size() - 2);
    std::string brokenLast = FixtureTimetable();
    brokenLast.resize(brokenLast.size() - 50);
    struct Case {
        const char* what;
        std::string contents;
        std::size_t line;  // 0: accepted
    };
    const Case cases[] = {{"LF line ends", lf, 1},
                          {"a short line", shortLine, 4},
                          {"the last line without its CR LF", noLastEnd, 0},
                          {"a cut last line", brokenLast, 9}};
    for (const Case& c : cases) {
        WriteTimetable(c.contents);
        const bool loaded = LoadTimetable(sim);
        EXPECT_EQ(loaded, c.line == 0) << c.what;
        if (c.line != 0) {
            EXPECT_NE(Utf8FromCp1250(sim.timetable.loadError)
                          .find("řádek " + std::to_string(c.line) + ": řádek nemá přesně 145"),
                      std::string::npos)
                << c.what << ": " << Utf8FromCp1250(sim.timetable.loadError);
        } else {
            EXPECT_EQ(sim.timetable.results.lineCount, 9);
            EXPECT_EQ(TextField(ReadTimetableLine(sim.timetable, 8), 1, 5), " 1205");
        }
    }
}

// Both limits are tried on each side: 1001 scheduled trains load and 1002 do not, 65536 lines load
// and 65537 do not. The message names the first line beyond the limit, counted from 1.
TEST_F(TimetableLoad, AFileBeyondTheFormatsLimitsIsRefused) {
    std::vector<std::string> texts;
    for (int i = 0; i < 1002; ++i) {
        texts.push_back(
            TrainLine{.number = std::to_string(1000 + i), .time = "0800", .entry = 'A'}.Text());
    }
    test::WriteTimetable(dir.path(), "99", texts);
    EXPECT_FALSE(LoadTimetable(sim));
    EXPECT_NE(
        Utf8FromCp1250(sim.timetable.loadError).find("řádek 1002: víc než 1001 pravidelných vlaků"),
        std::string::npos)
        << Utf8FromCp1250(sim.timetable.loadError);

    texts.pop_back();
    test::WriteTimetable(dir.path(), "99", texts);
    ASSERT_TRUE(LoadTimetable(sim)) << "1001 scheduled trains are the most the index holds";
    EXPECT_EQ(sim.timetable.index.size(), 1001u);

    // 65537 lines: line numbers are 16-bit.
    std::string big = FixtureTimetable();
    const std::string blank = test::FileLine(std::string(143, ' '));
    big.reserve(65537 * 147);
    // The fixture is a whole number of records, so adding blank ones reaches the size exactly.
    // Blank lines count towards the limit but are no error, as the last load of this test shows.
    while (big.size() < 65537 * 147)
        big += blank;
    WriteTimetable(big);
    EXPECT_FALSE(LoadTimetable(sim));
    EXPECT_NE(Utf8FromCp1250(sim.timetable.loadError).find("řádek 65537: soubor má víc než 65536"),
              std::string::npos);
    big.resize(65536 * 147);
    WriteTimetable(big);
    EXPECT_TRUE(LoadTimetable(sim));
}

// With RestoreRequested set, the load draws no trains and shows no message, even for the wrong
// direction of 1203. It still opens the file for later reads and refuses bad contents, as the time
// 2500 shows.
TEST_F(TimetableLoad, ARestoredSituationOnlyOpensAndChecksTheFile) {
    sim.run.RestoreRequested = true;
    ASSERT_TRUE(LoadTimetable(sim));
    EXPECT_TRUE(sim.timetable.index.empty()) << "the index comes from the situation";
    EXPECT_FALSE(sim.timetable.loading);
    EXPECT_TRUE(platform.messageBoxes.empty());
    EXPECT_EQ(TextField(ReadTimetableLine(sim.timetable, 1), 1, 5), "  101");
    ReplaceLine(2, TrainLine{.number = "1203", .time = "2500", .entry = 'D'}.Text());
    EXPECT_FALSE(LoadTimetable(sim));
}

TEST_F(TimetableLoad, TheServiceModePadsShortLines) {
    std::string lines;
    for (std::size_t n = 0; n < 9; ++n) {
        std::string l = FixtureTimetable().substr(n * 147, 145);
        lines += (n % 2 == 0 ? TrimRight(l) : l) + "\n";
    }
    WriteTimetable(lines);
    EXPECT_FALSE(LoadTimetable(sim));
    ASSERT_TRUE(PadTimetableFile(dir.path(), "99"));
    EXPECT_EQ(test::ReadFile(dir / "GVD_99.DAT"), FixtureTimetable());
    EXPECT_TRUE(LoadTimetable(sim));
    // Padding a file of full width also succeeds, so the call may be repeated. No temporary file
    // may stay behind.
    EXPECT_TRUE(PadTimetableFile(dir.path(), "99")) << "nothing to pad";
    EXPECT_FALSE(std::filesystem::exists(dir / "GVD_99.tmp"));
    EXPECT_FALSE(PadTimetableFile(dir.path(), "98")) << "no file";
}

TEST_F(TimetableLoad, TheDumpHasTheIndexAndTheCursor) {
    ASSERT_TRUE(LoadTimetable(sim));
    nlohmann::json out;
    TimetableToJson(sim, out);
    EXPECT_EQ(out["file"], "GVD_99.DAT");
    EXPECT_EQ(out["cursor"], sim.timetable.results.nextTrainCursor);
    EXPECT_EQ(out["results"]["scheduledEnd"], 5);
    ASSERT_EQ(out["index"].size(), 4u);
    const TimetableIndexEntry& e = sim.timetable.index[0];
    EXPECT_EQ(out["index"][0]["number"], e.number);
    EXPECT_EQ(out["index"][0]["line"], e.line);
    EXPECT_EQ(out["index"][0]["delay"], e.delay);
    EXPECT_EQ(out["index"][0]["time"], e.time);
    EXPECT_EQ(out["index"][0]["runs"], e.runs);
    EXPECT_EQ(out["locomotiveCount"], 0) << "the list is loaded of its own";
}

// ---------------------------------------------------------------------------------------
// The locomotive list

TEST_F(TimetableLoad, TheLocomotiveListKeepsItsSlashLinesInFileOrder) {
    ASSERT_TRUE(LoadLocomotiveList(sim)) << Utf8FromCp1250(sim.timetable.loadError);
    const auto& list = sim.timetable.locomotives;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].time, "0805");
    EXPECT_EQ(list[0].train, "  101");
    EXPECT_EQ(list[0].dayCode, ' ');
    EXPECT_EQ(list[0].track, 5001);
    EXPECT_EQ(list[0].neighbour, 1);
    EXPECT_EQ(list[1].train, "    B") << "a destination letter";
    EXPECT_EQ(list[1].dayCode, '8');
    EXPECT_EQ(list[2].dayCode, '2') << "a leading ~ is dropped";
    EXPECT_EQ(list[2].track, 7001);
    EXPECT_EQ(list[2].further, 7);
}

// The cursor is the first entry after the clock; one due at this very minute counts as passed. The
// first entry is at 08:05, so 8:05 already gives 1. At 23:00 all three are passed and the cursor
// goes back to 0 for the next day.
TEST_F(TimetableLoad, TheLocomotiveCursorComesUpToTheClock) {
    ASSERT_TRUE(LoadLocomotiveList(sim));
    struct Case {
        int hour, minute, cursor;
    };
    for (const Case c :
         {Case{7, 0, 0}, Case{8, 5, 1}, Case{8, 30, 1}, Case{9, 0, 2}, Case{23, 0, 0}}) {
        SetStartTime(sim.run, c.hour, c.minute);
        CatchUpLocomotives(sim);
        EXPECT_EQ(sim.timetable.locomotiveCursor, c.cursor) << c.hour << ":" << c.minute;
    }
    std::filesystem::remove(dir / "HDKV99.TXT");
    ASSERT_TRUE(LoadLocomotiveList(sim)) << "a missing list is an empty list";
    EXPECT_TRUE(sim.timetable.locomotives.empty());
    CatchUpLocomotives(sim);
    EXPECT_EQ(sim.timetable.locomotiveCursor, 0);
}

TEST(LocomotiveList, EveryErrorNamesItsLine) {
    struct Case {
        const char* line;
        const char* words;
    };
    const Case cases[] = {
        {"/2505,101,,5001,1,0", "čas (2505)"},
        {"/0805,123456,,5001,1,0", "nemá 1 až 5 znaků"},
        {"/0805,,,5001,1,0", "nemá 1 až 5 znaků"},
        {"/0805,101,AB,5001,1,0", "kód dnů (AB)"},
        {"/0805,101,,50x1,1,0", "kolej (50x1)"},
        {"/0805,101,,5001,70000,0", "sousední stanice (70000)"},
    };
    for (const Case& c : cases) {
        const auto check = ReadLocomotiveList(
            std::string("hlava\r\n/0700,1,,5001,0,0\r\n") + c.line + "\r\n", "HDKV99.TXT");
        ASSERT_EQ(check.errors.size(), 1u) << c.line;
        EXPECT_EQ(check.errors[0].line, 3u) << c.line;
        EXPECT_NE(Utf8FromCp1250(check.errors[0].reason).find(c.words), std::string::npos)
            << Utf8FromCp1250(check.errors[0].reason);
        EXPECT_TRUE(check.entries.empty()) << "nothing of a refused list";
    }
    std::string many;
    for (int i = 0; i < 201; ++i)
        many += "/0800,1,,5001,0,0\n";
    const auto tooMany = ReadLocomotiveList(many, "HDKV99.TXT");
    ASSERT_EQ(tooMany.errors.size(), 1u);
    EXPECT_EQ(tooMany.errors[0].line, 201u);
}

// ---------------------------------------------------------------------------------------
// Fuzz

TEST_F(TimetableLoad, MutatedCopiesOfTheFixtureLoadOrFailCleanly) {
    const std::string original = FixtureTimetable();
    std::mt19937 rng(20261222);
    int loaded = 0;
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            // The start of the record that holds byte at. Byte 300, for instance, gives 300 / 147
            // = 2 and a start of 294. After an insertion or erasure this is still a multiple of
            // 147, though the line itself may have moved.
            const std::size_t record = (at / 147) * 147;
            switch (rng() % 8) {
                case 0:
                    text[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    text[at] = " 0123456789ABDZ%9PWL>"[rng() % 21];
                    break;
                case 2:
                    text.erase(at, 1 + rng() % 3);
                    break;
                case 3:
                    text.insert(at, 1, "\r\n 9A"[rng() % 5]);
                    break;
                case 4:  // a whole line again
                    if (record + 147 <= text.size()) text.insert(record, text.substr(record, 147));
                    break;
                case 5:  // a whole line less
                    if (record + 147 <= text.size()) text.erase(record, 147);
                    break;
                case 6:  // the time of a line
                    // The time takes bytes 7 to 10 of the record. The size is checked first
                    // because the last record may have been cut short, and replace throws when it
                    // starts beyond the end.
                    if (record + 12 <= text.size())
                        text.replace(record + 7, 4, rng() % 2 ? "9999" : "0001");
                    break;
                default:  // the entry point
                    if (record + 17 <= text.size()) text[record + 16] = "  DAZ"[rng() % 5];
                    break;
            }
        }
        WriteTimetable(text);
        sim.random.Seed(static_cast<std::uint32_t>(round));
        if (LoadTimetable(sim)) {
            ++loaded;
            const Timetable& tt = sim.timetable;
            // These are the rules other code may rely on after a load: one entry per scheduled
            // line, lines inside the scheduled section, real clock times even with a delay added,
            // and a cursor that points into the index or is 0 when it is empty.
            ASSERT_EQ(tt.index.size(), static_cast<std::size_t>(tt.results.scheduledCount));
            ASSERT_LE(tt.index.size(), kMaxScheduledLines);
            for (const TimetableIndexEntry& e : tt.index) {
                ASSERT_LT(e.line, tt.results.scheduledEnd);
                ASSERT_TRUE(IsClockTime(e.time)) << e.time;
            }
            ASSERT_GE(tt.results.nextTrainCursor, 0);
            ASSERT_LE(tt.results.nextTrainCursor, std::max(0, tt.results.scheduledCount - 1));
            // The results don't matter here. The two calls only have to get through a changed file
            // without failing.
            TimetableLineAt(sim.timetable, "08:00:00");
            FindContinuationLine(sim, "1101");
        } else {
            ++refused;
            EXPECT_TRUE(sim.timetable.index.empty());
            EXPECT_NE(sim.timetable.loadError.find("GVD_99.DAT"), std::string::npos);
        }
    }
    // Both outcomes must come up often. If nearly all rounds went one way, the checks of the other
    // branch would prove little.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

TEST(LocomotiveListFuzz, AnyBytesGiveEntriesOrErrors) {
    const std::string original = test::ReadFile(Mini() / "HDKV99.TXT");
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text = original;
        for (int e = 0; e < 3; ++e) {
            // The edits only overwrite bytes, so the text keeps its length and the remainder is
            // never taken by zero.
            const std::size_t at = rng() % text.size();
            text[at] = rng() % 2 ? static_cast<char>(rng() % 256) : ",/~\n0A"[rng() % 6];
        }
        const auto check = ReadLocomotiveList(text, "HDKV99.TXT");
        // Entries and errors exclude each other. Both may be empty, for instance when no slash
        // line is left.
        EXPECT_TRUE(check.errors.empty() || check.entries.empty());
        for (const LocomotiveListEntry& e : check.entries) {
            EXPECT_TRUE(IsClockTime(e.time));
            EXPECT_EQ(e.train.size(), 5u);
        }
    }
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// The data tool's findings of the fixture area's timetable, one line replaced.
class TimetableLint : public ::testing::Test {
  protected:
    void SetUp() override { test::CopyDataFiles(Mini(), dir.path()); }
    std::vector<LintFinding> Findings() { return LintTimetable(dir.path(), "99"); }
    // Looks for a finding by its line (from 1), its severity and a part of its reason. The reasons
    // are in code page 1250 and the expected words in UTF-8, so the reason is converted before the
    // search.
    bool Has(const std::vector<LintFinding>& findings, std::uint32_t line, bool fatal,
             std::string_view words) {
        return std::any_of(findings.begin(), findings.end(), [&](const LintFinding& f) {
            return f.where.line == line && f.fatal == fatal &&
                   Utf8FromCp1250(f.where.reason).find(words) != std::string::npos;
        });
    }
    // Joins all messages for the output of a failed check, so it shows what was found instead.
    static std::string All(const std::vector<LintFinding>& findings) {
        std::string all;
        for (const LintFinding& f : findings)
            all += Utf8FromCp1250(f.Message()) + "\n";
        return all;
    }
    test::TempDir dir;
};

// The lint tells as findings what the load tells in a message box and in the diary. Neither is
// fatal, in line with a load that succeeds.
TEST_F(TimetableLint, TheFixtureToldWhatTheLoadTells) {
    const auto findings = Findings();
    EXPECT_EQ(findings.size(), 2u) << All(findings);
    EXPECT_TRUE(Has(findings, 3, false, "vlak 1203 vjíždí jiným směrem")) << All(findings);
    EXPECT_TRUE(Has(findings, 9, false, "Nesoulad odjezdovych casu vlaku 1203/1205"))
        << All(findings);
    EXPECT_EQ(findings[0].Message().substr(0, 13), "GVD_99.DAT:3:");
}

// The load stops at a reason to refuse the file, while the lint goes on and must list all the
// errors of both files in one pass. The replacements have the length of what they replace, so the
// offsets of later lines stay right.
TEST_F(TimetableLint, EveryErrorIsReportedWithItsLine) {
    std::string gvd = FixtureTimetable();
    gvd.replace(2 * 147 + 7, 4, "2500");    // line 3: the time
    gvd.replace(3 * 147 + 44, 5, "d0600");  // line 4: the station letter
    gvd.replace(4 * 147 + 1, 5, "2x001");   // line 5: the number
    gvd.replace(6 * 147 + 7, 4, "1000");    // line 7: scheduled after the end
    gvd.replace(1 * 147 + 7, 4, "0900");    // line 4 (08:30) comes out of the order of time
    gvd[7 * 147 + 19] = 'x';                // line 8: a day code of no day
    test::WriteFile(dir / "GVD_99.DAT", gvd);
    // The time 9999 is allowed in a timetable but not in the locomotive list, so the second line
    // must be a fatal finding.
    test::WriteFile(dir / "HDKV99.TXT", "/0805,101,,5001,1,0\r\n/9999,101,,5001,1,0\r\n");
    const auto findings = Findings();
    EXPECT_TRUE(Has(findings, 3, true, "čas vlaku (2500)")) << All(findings);
    EXPECT_TRUE(Has(findings, 4, true, "není písmeno stanice")) << All(findings);
    EXPECT_TRUE(Has(findings, 5, true, "číslo vlaku (2x001)")) << All(findings);
    EXPECT_TRUE(Has(findings, 7, true, "za koncem pravidelné části")) << All(findings);
    EXPECT_TRUE(Has(findings, 4, false, "je dřív než čas předchozího vlaku 0900")) << All(findings);
    EXPECT_TRUE(Has(findings, 8, false, "kód dnů (x) nezná žádný den")) << All(findings);
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const LintFinding& f) {
        return f.where.file == "HDKV99.TXT" && f.where.line == 2 && f.fatal;
    })) << All(findings);
}

// Both files are optional, so their absence is no finding.
TEST_F(TimetableLint, AnAreaWithoutTimetableHasNoFindings) {
    std::filesystem::remove(dir / "GVD_99.DAT");
    std::filesystem::remove(dir / "HDKV99.TXT");
    EXPECT_TRUE(Findings().empty());
}

}  // namespace
}  // namespace kelvor
