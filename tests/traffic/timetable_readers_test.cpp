/*
 * Checks the functions that read one timetable line and the clock arithmetic, calling them
 * directly on texts built in memory. Train lines come from TrainLine, whose Text() places fields
 * at one-based positions in a 143-character string. The itinerary tests chain two steps:
 * CompressItinerary turns the written groups into three-byte cells, and TimeAtStation then adds up
 * those cells from a start time.
 */
#include <gtest/gtest.h>

#include <string>

#include "layout/topology_reader.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_test_util.h"
#include "traffic/timetable_text.h"

namespace kelvor {
namespace {

using test::TrainLine;

// Day codes × days: the string lists the days 1..7 on which the code runs.
struct DayCase {
    char code;
    const char* days;  // "1234567" positions: '1' runs, '.' does not
};

TEST(RunsOnDay, FollowsTheTableOfDayCodes) {
    // No train text is passed here, so the table shows the bare meaning of the codes, without the
    // shift for trains just after midnight. Letter case matters: 'E' runs on six days, 'e' on
    // none.
    const DayCase cases[] = {
        {' ', "1111111"}, {'1', "1......"}, {'5', "....1.."}, {'7', "......1"}, {'8', "11111.."},
        {'9', ".....11"}, {'A', "111111."}, {'B', "11111.1"}, {'C', "1.1.1.."}, {'D', ".1.1.1."},
        {'E', ".111111"}, {'I', "1111.11"}, {'M', "....11."}, {'W', "1111..1"}, {'P', "......."},
        {'X', "......."}, {'0', "......."}, {'e', "......."},
    };
    for (const DayCase& c : cases) {
        for (int day = 1; day <= 7; ++day) {
            EXPECT_EQ(RunsOnDay(day, c.code, std::nullopt, 2), c.days[day - 1] == '1')
                << "code '" << c.code << "' day " << day;
        }
    }
}

TEST(RunsOnDay, AnExtraTrainRunsOnlyWhenExtraTrainsCount) {
    for (int day = 1; day <= 7; ++day) {
        // The last argument is not a yes/no flag: 1 lets code 'P' run, while 0 and 2 both keep it
        // out.
        EXPECT_TRUE(RunsOnDay(day, 'P', std::nullopt, 1));
        EXPECT_FALSE(RunsOnDay(day, 'P', std::nullopt, 0));
        EXPECT_FALSE(RunsOnDay(day, 'P', std::nullopt, 2));
    }
}

TEST(RunsOnDay, ATrainOfTheFirstHourAfterMidnightBelongsToTheDayBefore) {
    const std::string early = TrainLine{.number = "1", .time = "0030"}.Text();
    const std::string later = TrainLine{.number = "1", .time = "0130"}.Text();
    // Code "1" (Mondays): at 00:30 on a Tuesday the train of Monday's timetable runs.
    EXPECT_TRUE(RunsOnDay(2, '1', early, 1));
    EXPECT_FALSE(RunsOnDay(1, '1', early, 1));
    EXPECT_TRUE(RunsOnDay(1, '7', early, 1)) << "day 1 follows day 7";
    EXPECT_TRUE(RunsOnDay(1, '1', later, 1));
    EXPECT_FALSE(RunsOnDay(2, '1', later, 1));
}

struct KindCase {
    const char* number;
    const char* kind;
    char mark;  // position 27
    const char* expectedKind;
    int category;
};

TEST(TrainKind, KindAndCategoryOfTheWrittenKind) {
    // Number 24001 turns "Os " and "Mn " into "Sv ", and "Mv " into "MSv", while 2401 leaves "Os "
    // alone; a '>' at position 27 does the same for 1001. The category follows the resulting kind:
    // "Mn " is 7 at 8001 but 3 at 24001.
    const KindCase cases[] = {
        {"101", "Os ", ' ', "Os ", 3},   {"501", "R  ", ' ', "R  ", 2},
        {"121", "EC ", ' ', "EC ", 1},   {"5001", "Rn ", ' ', "Rn ", 5},
        {"8001", "Mn ", ' ', "Mn ", 7},  {"9001", "Lv ", ' ', "Lv ", 8},
        {"4401", "Nex", ' ', "Nex", 4},  {"6001", "Vn ", ' ', "Vn ", 6},
        {"24001", "Os ", ' ', "Sv ", 3}, {"24001", "Mn ", ' ', "Sv ", 3},
        {"24001", "Mv ", ' ', "MSv", 3}, {"2401", "Os ", ' ', "Os ", 3},
        {"1001", "Os ", '>', "Sv ", 3},  {"1001", "MOs", ' ', "MOs", 3},
        {"1001", "Xy ", ' ', "Xy ", 8},  {"1001", "   ", ' ', "   ", 8},
        {"1001", "v  ", ' ', "v  ", 8},  {"1001", "Ex ", ' ', "Ex ", 2},
    };
    for (const KindCase& c : cases) {
        // The mark is a single char without a terminating null, so the view needs its explicit
        // length of 1.
        const std::string text = TrainLine{.number = c.number,
                                           .kind = c.kind,
                                           .extra = std::string_view(&c.mark, 1),
                                           .extraAt = 27}
                                     .Text();
        EXPECT_EQ(TrainKindOf(text), c.expectedKind) << c.number << " " << c.kind;
        EXPECT_EQ(TrainCategoryOf(text), c.category) << c.number << " " << c.kind;
    }
}

TEST(TextToNumber, ALetterInTheTensCountsAsTensOfMinutes) {
    // The letter continues the tens past 9: A is 10 tens, so A5 is 10 × 10 + 5 = 105, and B2 is 11
    // × 10 + 2 = 112.
    EXPECT_EQ(TextToNumber("A5"), 105);
    EXPECT_EQ(TextToNumber("A0"), 100);
    EXPECT_EQ(TextToNumber("B2"), 112);
    EXPECT_EQ(TextToNumber("07"), 7);
    EXPECT_EQ(TextToNumber("  "), 0);
}

TEST(LineNote, TheTextAfterPercentIsTheNoteAndTheRestIsBlank) {
    std::string text = TrainLine{.number = "101",
                                 .time = "0800",
                                 .itinerary = "A0101",
                                 .extra = "%  jede jen v lete  ",
                                 .extraAt = 60}
                           .Text();
    std::string note = "old";
    ApplyLineNote(text, note);
    EXPECT_EQ(note, "jede jen v lete");
    // The note is blanked out, not cut off, so the text keeps its length and fixed positions.
    // Index 48 is the first character after A0101, so the '%' itself must be gone too.
    EXPECT_EQ(text.size(), 143u);
    EXPECT_EQ(text.substr(43, 5), "A0101");
    EXPECT_EQ(text.find_first_not_of(' ', 48), std::string::npos);

    std::string plain = TrainLine{.number = "101"}.Text();
    const std::string before = plain;
    ApplyLineNote(plain, note);
    EXPECT_EQ(note, "") << "every read replaces the note";
    EXPECT_EQ(plain, before);
}

TEST(TrainLineFields, NumberTimeAndTheTrainLineTest) {
    const std::string text = TrainLine{.number = "24001", .time = "9999"}.Text();
    EXPECT_TRUE(IsTrainLine(text));
    EXPECT_EQ(TrainNumberOf(text), 24001);
    EXPECT_EQ(TrainTimeOf(text), "9999");
    EXPECT_FALSE(IsTrainLine("Cislo Cas"));
    // The text fills columns 2 to 144 and 'x' sits in column 145, so both outer characters must
    // drop out.
    EXPECT_EQ(TimetableTextOfLine("#" + text + "x"), text) << "the first column is not read";
}

// ---------------------------------------------------------------------------------------
// Time arithmetic

TEST(TimeArithmetic, MinutesAndTheClockCircle) {
    EXPECT_EQ(ClockMinutes("0000"), 0);
    EXPECT_EQ(ClockMinutes("2359"), 1439);
    EXPECT_EQ(ClockMinutes("1000"), 600);
    EXPECT_EQ(AddMinutes("2355", 10), "0005");
    EXPECT_EQ(AddMinutes("0005", -10), "2355");
    EXPECT_EQ(AddMinutes("1000", 0), "1000");
    EXPECT_EQ(AddMinutes("1000", 1440 * 3 + 1), "1001");
    EXPECT_EQ(MinutesBetween("2350", "0010"), 20);
    EXPECT_EQ(MinutesBetween("0010", "2350"), -20);
    // Differences take the shorter way round the clock, within -719 to 720. Exactly half a day
    // stays positive; 721 minutes becomes 721 - 1440 = -719.
    EXPECT_EQ(MinutesBetween("1000", "2200"), 720);
    EXPECT_EQ(MinutesBetween("1000", "2201"), -719);
    EXPECT_EQ(MinutesBetween("1000", "1000"), 0);
    EXPECT_TRUE(IsClockTime("2359"));
    EXPECT_FALSE(IsClockTime("2400"));
    EXPECT_FALSE(IsClockTime("1260"));
    EXPECT_FALSE(IsClockTime("9999"));
    EXPECT_FALSE(IsClockTime("12:3"));
}

// The cells of a timetable text's itinerary.
std::string Cells(std::string_view itinerary) {
    // The first 43 characters are carried over unchanged, so the cells begin at index 43.
    return CompressItinerary(TrainLine{.number = "1", .itinerary = itinerary}.Text()).substr(43);
}

TEST(CompressItinerary, GroupsBecomeCellsOfThreeBytes) {
    const std::string text =
        TrainLine{.number = "101", .time = "1000", .itinerary = "B05A5C0300X12"}.Text();
    const std::string c = CompressItinerary(text);
    ASSERT_EQ(c.size(), 143u);
    EXPECT_EQ(c.substr(0, 43), text.substr(0, 43));
    // The explicit length of 6 keeps the final zero byte, which would otherwise end the string.
    // The literal is split because a C straight after \x69 would be read as another hex digit.
    EXPECT_EQ(c.substr(43, 6), std::string("B\x05\x69"
                                           "C\x03\x00",
                                           6))
        << "A5 = 105";
    EXPECT_EQ(c.find_first_not_of(' ', 49), std::string::npos) << "a broken group is dropped";
}

struct StationTimeCase {
    const char* start;
    const char* itinerary;
    char station;
    StationTime mode;
    const char* expected;
};

TEST(TimeAtStation, ArrivalAndDepartureAlongTheItinerary) {
    const auto A = StationTime::Arrival;
    const auto D = StationTime::Departure;
    // A cell gives the minutes of run to the station, then the minutes of stop there. Arrival adds
    // the runs up to the station and the earlier stops; departure adds the station's own stop too:
    // 1000 + 5 = 1005, then + 2 = 1007. Passed Z cells count in full, so B is reached after 2 + 3
    // + 4 + 5 + 1 = 15 minutes. An empty result means no time could be given.
    const StationTimeCase cases[] = {
        {"1000", "B0502", 'B', A, "1005"},
        {"1000", "B0502", 'B', D, "1007"},
        // A long stop: B0500 and B0130 stay 1 × 100 + 30 minutes.
        {"1000", "B0500B0130C0300", 'B', A, "1005"},
        {"1000", "B0500B0130C0300", 'B', D, "1215"},
        {"1000", "B0500B0130C0300", 'C', A, "1218"},
        {"1000", "A0000Z0203Z0405B0100", 'B', A, "1015"},  // "Z" cells: passed, never a stop
        {"2350", "B0502C1500", 'C', A, "0012"},            // across midnight
        {"2350", "B0502C1500", 'C', D, "0012"},
        {"1000", "B07A0C0101", 'C', A, "1148"},  // "A0" = 100 minutes
        {"9999", "B0502", 'B', A, ""},
        {"1000", "B0502", 'C', A, ""},
        {"1000", "B0502", '5', A, ""},
        // Run bytes of 66 and 67 equal the codes of "B" and "C": only letters count.
        {"1000", "A6667", 'B', A, ""},
        {"1000", "A6667", 'C', D, ""},
    };
    for (const StationTimeCase& c : cases) {
        EXPECT_EQ(TimeAtStation(c.start, Cells(c.itinerary), c.station, c.mode), c.expected)
            << c.start << " " << c.itinerary << " " << c.station << " " << static_cast<int>(c.mode);
    }
}

}  // namespace
}  // namespace kelvor
