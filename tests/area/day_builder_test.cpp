// The area builder's day: a train statement becomes its fixed-column timetable record, and a
// source that would make a timetable the program cannot run on stops the build with the
// source's file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/text.h"
#include "day_builder.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

// Checks BuildDay on short sources written in the tests: the timetable and locomotive text it
// returns for statements it accepts, and the full message of the DayError it throws for the
// others. Both tests hand it the delivered topology of area 04, because the station letters, line
// tracks and sidings in the sources have to exist there. That model is read on first use and then
// shared as const, so one test cannot change it for the other.
const TrackModel& Area() {
    static const TrackModel model = [] {
        TrackModel m;
        const auto text =
            ReadWholeFile(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / "topo04.dat");
        if (text) {
            EXPECT_FALSE(ReadTopology(*text, "topo04.dat", m).has_value());
        }
        return m;
    }();
    return model;
}

// Builds the 147 bytes of a record: a blank, 143 columns, a blank and CR LF. The text may have at
// most 143 bytes, as the padding is an unsigned difference. A note must already be in CP1250, one
// byte to a letter; UTF-8 bytes would shorten the padding.
std::string Record(const std::string& text) {
    return " " + text + std::string(143 - text.size(), ' ') + " \r\n";
}

TEST(DayBuilder, ATrainBecomesItsRecordWithALongStopAndANote) {
    const DayFiles day = BuildDay(
        "# a comment\n"
        "train 3602 0405 Os S F>H top=28 len=12 halts : A5/1 B10/2 D10/1 E9/130 H4\n"
        "train 55101 0716 Pn L H>F days=8 top=25 len=55 banker=D note=\"těžký\" : E5 D10/7 B10/4 "
        "A9 F6\n"
        "loco 0440 55101 8 DL_ 0\n"
        "loco 0530 F - B9 1\n",
        "day.txt", Area());
    // The stop of 130 minutes at E becomes a second group of the same letter: E0900 holds the run
    // of 9, E0130 the stop in four digits. The word halts sets the z in column 15, banker=D the D
    // in column 22.
    EXPECT_EQ(day.timetable,
              Record(" 3602 0405 Os zFHH 28 S 12   T             A0501B1002D1001E0900E0130H0400") +
                  Record("55101 0716 Pn  HFF825DL 55                 E0500D1007B1004A0900F0600%" +
                         Cp1250FromUtf8("těžký")));
    // DL_ becomes 5011, which is 5000 plus the station track number, and B9 becomes 7001, which is
    // 7000 plus the siding number. The dash given for the day code turns into a blank field.
    EXPECT_EQ(day.locomotives, "/0440,55101,8,5011,0,0\r\n/0530,F, ,7001,1,0\r\n");
}

TEST(DayBuilder, RefusesWhatTheProgramCannotRunOn) {
    struct Case {
        const char* source;
        const char* message;
    };
    const std::string good = "train 3602 0405 Os S F>H top=28 len=12 : A5/1 B10/2 D10/1 E9/1 H4\n";
    // A and B alternate and the last of the 21 stops is A, so the route and its end are valid and
    // only the length is refused: 21 groups of 5 columns need 105, while columns 44 to 143 hold
    // 100.
    std::string tooMany = "train 3602 0405 Os S F>A top=28 len=12 :";
    for (int i = 0; i < 21; ++i)
        tooMany += i % 2 == 0 ? " A5" : " B5";
    const Case cases[] = {
        {"train 123456 0405 Os S F>H top=28 len=12 : A5 B10 D10 E9 H4\n",
         "day.txt:1: the number 123456 does not fit its 5 columns"},
        {"train 3602 0405 Osxx S F>H top=28 len=12 : A5 B10 D10 E9 H4\n",
         "day.txt:1: the kind Osxx does not fit its 3 columns"},
        {"train 3602 0405 Os S F>H top=28 len=12 : A5 B10 D10 E9 H400\n",
         "day.txt:1: the run 400 does not fit its 2 columns"},
        {"train 3602 0405 Os S F>H top=28 len=12 : A5 B10 X10 E9 H4\n",
         "day.txt:1: unknown station letter in the itinerary X"},
        {"train 3602 0405 Os S F>Q top=28 len=12 : A5 B10 D10 E9 H4\n",
         "day.txt:1: unknown station letter of the end Q"},
        {"train 3602 0405 Os S F>H top=28 len=12 : A5 D10 E9 H4\n",
         "day.txt:1: no line track joins A and D"},
        {"train 3602 0405 Os S F>H top=28 len=12 : B10 D10 E9 H4\n",
         "day.txt:1: no line track joins F and B"},
        {"train 3603 0405 Os L F>A top=28 len=12 : A5\n",
         "day.txt:1: trains enter at F in the direction S"},
        {"train 3602 0405 Os S F>H top=28 len=12 : A5 B10 D10 E9\n",
         "day.txt:1: the itinerary ends at E, not at H"},
        {"\ntrain 3604 0505 Os S F>H top=28 len=12 : A5 B10 D10 E9 H4\n"
         "train 3602 0405 Os S F>H top=28 len=12 : A5 B10 D10 E9 H4\n",
         "day.txt:3: the scheduled section is not sorted: 0405 after 0505"},
        {"train 72000 - Lv S F>D top=28 len=2 : A4 B7 D7\n"
         "train 3602 0405 Os S F>H top=28 len=12 : A5 B10 D10 E9 H4\n",
         "day.txt:2: a scheduled train after the end of the scheduled section"},
        {"train 3901 0440 Os L G>A top=28 len=12 cont=3902 : A10/15\n"
         "train 3902 0500 Os S ->G top=28 len=12 : A0 G10\n",
         "day.txt:2: train 3902 continues 3901 from A at 0505, not at 0500"},
        {"train 3901 0440 Os L G>A top=28 len=12 cont=3902 : A10/15\n",
         "day.txt:1: no continuation line 3902 follows"},
        {tooMany.c_str(), "day.txt:1: the itinerary needs 105 of its 100 columns"},
        {"loco 0440 55101 8 X99 0\n", "day.txt:1: no station track or siding X99"},
    };
    // A control: the plain train must pass, otherwise the refusals below could come from something
    // all the sources share.
    ASSERT_NO_THROW(BuildDay(good, "day.txt", Area()));
    for (const Case& c : cases) {
        try {
            BuildDay(c.source, "day.txt", Area());
            // Without this a source that is wrongly accepted would pass unnoticed, since the
            // comparison runs only in the handler.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const DayError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.source;
        }
    }
}

}  // namespace
}  // namespace kelvor
