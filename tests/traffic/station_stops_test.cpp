// Trains standing at the stations of the delivered area: the stop, its dwell and departure
// time, the countdown on the number box, the platform and missing-route penalties, the end
// station with its continuation, and passing trains.
#include "traffic/station_stops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/diary.h"
#include "base/run_state.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/interlocking_test_util.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_test_util.h"
#include "trains/station_stops.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

const std::filesystem::path& DataDir() {
    static const std::filesystem::path dir = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    return dir;
}

// ---------------------------------------------------------------------------------------
// The dwell read from a train's text

TEST(MinimumDwell, ShortStandsStayLongerOnesAreCut) {
    struct Case {
        int dwell;
        char crew;
        const char* number;
        int minimum;
    };
    const Case cases[] = {
        {0, ' ', " 3602", 0},   {1, ' ', " 3602", 1},   {2, ' ', " 3602", 2},
        {3, ' ', " 3602", 2},   {4, ' ', " 3602", 2},   {5, ' ', " 3602", 4},
        {12, ' ', " 3602", 4},  {20, ' ', " 3602", 4},  {21, ' ', " 3602", 15},
        {30, ' ', " 3602", 20}, {70, ' ', " 3602", 20}, {70, ' ', "41100", 30},
        {40, ' ', "41100", 25}, {1, 'o', " 3602", 10},  {0, 'o', "41100", 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinimumDwell(c.dwell, c.crew, c.number), c.minimum)
            << c.dwell << " " << c.crew << " " << c.number;
    }
}

// The cell form of a timetable line with the extra characters put at their positions.
std::string Cells(test::TrainLine line, std::string_view at30to43 = "") {
    std::string text = line.Text();
    text.replace(29, at30to43.size(), at30to43);
    return CompressItinerary(text);
}

TEST(DwellOf, ReadsTheCellsAndKeepsFreightTrainsGoing) {
    struct Case {
        const char* what;
        std::string text;
        char station;
        int dwell;
    };
    const std::vector<Case> cases = {
        {"a stop", Cells({.number = "3602", .itinerary = "A0501B1002D1001"}), 'B', 2},
        {"a pass", Cells({.number = "3602", .itinerary = "A0501B1000D1001"}), 'B', 0},
        {"not on the way", Cells({.number = "3602", .itinerary = "A0501B1002"}), 'E', 0},
        {"a long stop", Cells({.number = "3612", .itinerary = "A0501E1200E0130"}), 'E', 130},
        {"a freight train", Cells({.number = "41100", .itinerary = "A0600B0908"}), 'B', 0},
        {"a manipulation train", Cells({.number = "83101", .itinerary = "A0709B1116"}), 'B', 16},
        {"a crew change", Cells({.number = "41100", .itinerary = "A0600B0908"}, "        o"), 'B',
         10},
        {"a technical inspection",
         Cells({.number = "55104", .itinerary = "A0600B0926", .extra = "b", .extraAt = 22}), 'B',
         26},
        {"a turn at the end station",
         Cells({.number = "3999", .end = 'B', .direction = 'S', .itinerary = "A0501B1001"},
               "       L"),
         'B', 4},
        {"no turn at the end station",
         Cells({.number = "3999", .end = 'B', .direction = 'S', .itinerary = "A0501B1001"}), 'B',
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DwellOfText(c.text, c.station), c.dwell) << c.what;
}

// ---------------------------------------------------------------------------------------
// Trains on the tracks of the delivered area, stepped by the program's own tick

struct StopArea {
    test::AreaSim area;
    Sim& sim = area.sim;
    test::TempDir dir;

    StopArea() {
        sim.run.SimClock = 4000;  // past the first minutes without the missing-route check
        sim.settings[Setting::DayOfWeek] = 3;
        EXPECT_TRUE(sim.timetable.file.Open(DataDir() / "GVD_04.DAT"));
        sim.timetable.results.lineCount = static_cast<std::int32_t>(sim.timetable.file.LineCount());
        sim.diary.file.open(dir / "denik.txt", std::ios::binary);
        sim.diary.DiaryOpen = true;
    }

    void At(int hours, int minutes) {
        SetStartTime(sim.run, hours, minutes);
        sim.run.SecondMark = static_cast<std::uint32_t>(sim.run.SimClock);
    }
    // Ticks until the time of day has reached hh:mm.
    void Until(int hours, int minutes) {
        const std::string wanted = ZeroPadNumber(hours, 2) + ZeroPadNumber(minutes, 2);
        for (int i = 0; i < 200000 && sim.run.TimeHHMM != wanted; ++i)
            area.Tick();
        ASSERT_EQ(sim.run.TimeHHMM, wanted);
    }

    int Track(std::string_view name) {
        for (std::size_t i = 1; i <= sim.track.stationTracks.Count(); ++i) {
            if (sim.track.stationTracks[static_cast<std::int64_t>(i)].Text(ST::Name) == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no track " << name;
        return 0;
    }
    StationTrack& T(std::string_view name) { return sim.track.stationTracks[Track(name)]; }
    TrackSection& End(std::string_view name) {
        return sim.track.trackSections[IndexOf(T(name).Link(2))];
    }
    TrainRecord& Train(int t) { return sim.trains.table[t]; }
    std::string Text(int t) { return Train(t).Text(TF::Text); }

    // The train of the timetable text runs into the track over a route, as the route
    // running leaves it: the track records it, the end section is occupied and held for
    // the route, the train is ready ("T") since it left its last place.
    int RunInText(const std::string& timetableText, std::string_view track) {
        const int t = AllocateTrain(sim, timetableText);
        EXPECT_GT(t, 0);
        StationTrack& s = T(track);
        s.Set(ST::Train, t);
        s.Set(ST::ExpectedTrain, t);
        s.SetText(ST::Marks, "@");
        s.Set(ST::EntryTime, sim.run.SimClock);
        s.Set(ST::RunInTime, 100);
        const int e = IndexOf(s.Link(2));
        DrawTrackSection(sim, e, StateColour::Occupied);
        TrackSection& section = sim.track.trackSections[e];
        section.Set(TS::Flags, section.Get(TS::Flags) | kSectionTrainRoute);
        DrawStationTrackBox(sim, Track(track), 12, 0);
        std::string text = Text(t);
        text[train_text::kState - 1] = 'T';
        Train(t).SetText(TF::Text, text);
        return t;
    }
    int RunIn(std::string_view number, std::string_view track) {
        return RunInText(test::DeliveredTrainText(number), track);
    }
    // Long enough for the stand to be declared (entry + run-in + 20 s).
    void Stand() { area.Ticks(400); }

    std::string Diary() {
        sim.diary.file.flush();
        return test::ReadFile(dir / "denik.txt");
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

struct Stops : ::testing::Test, StopArea {};

// A late train keeps its shortest stand but never leaves before its time; an early one
// leaves at its time.
TEST(StationStops, ALateTrainDepartsAtTheLaterOfItsTimeAndItsShortestStand) {
    struct Case {
        const char* number;
        const char* track;
        int hours, minutes;  // when it runs in
        const char* departure;
        int delay;
    };
    const Case cases[] = {
        {"3602", "A1", 4, 15, "0416", 5},   // dwell 1: now + 1 is after 04:11
        {"3602", "A1", 4, 8, "0411", -2},   // early: its time
        {"3612", "B1", 9, 26, "0933", 5},   // dwell 12, stand 4: 09:30 is before 09:33
        {"3612", "B1", 9, 32, "0936", 11},  // 09:36 is after 09:33
    };
    for (const Case& c : cases) {
        StopArea a;
        SCOPED_TRACE(c.number + std::string(" ") + c.track);
        a.At(c.hours, c.minutes);
        const int t = a.RunIn(c.number, c.track);
        a.Stand();
        EXPECT_EQ(a.T(c.track).Text(ST::DepartureText), c.departure);
        EXPECT_EQ(a.Train(t).Get(TF::Delay), c.delay);
        EXPECT_EQ(TextAt(a.Text(t), train_text::kState), 'F') << "the stop is handled";
        EXPECT_NE(a.Train(t).Get(TF::Flags) & kTrainStopOver, 0u);
        EXPECT_NE(a.Train(t).Get(TF::StopState) & kStopHandled, 0u);
    }
}

// The last three minutes show on the number box; at the departure time the train waits
// for its route.
TEST_F(Stops, TheCountdownColoursTheBoxAndTheTrainBecomesReady) {
    At(9, 21);
    const int t = RunIn("3612", "B1");
    Stand();
    ASSERT_EQ(T("B1").Text(ST::DepartureText), "0933");
    struct Minute {
        int minutes;
        const char* state;
        int background;
    };
    const Minute minutes[] = {
        {29, "FZ", 19}, {30, "F3", 16}, {31, "F2", 8}, {32, "F1", 14}, {33, "T ", 0}};
    for (const Minute& m : minutes) {
        Until(9, m.minutes);
        area.Ticks(3);
        SCOPED_TRACE(m.minutes);
        EXPECT_EQ(TextPart(Text(t), train_text::kState, 29), m.state);
        EXPECT_EQ(T("B1").Get(ST::Colour2), m.background);
    }
    area.Ticks(1200);
    EXPECT_EQ(TextPart(Text(t), train_text::kState, 29), "T ") << "it stays ready";
}

// A passenger train that stops on a track without platform in a station that requires
// one loses twice its penalty weight, told once in the message line and the diary.
TEST_F(Stops, APassengerTrainOnATrackWithoutPlatformIsPenalised) {
    for (const char* font : {"spec8.fon", "spec5.fon", "vga850.fon", "8514fix.fon"})
        ASSERT_TRUE(LoadFontFile(sim.display.fonts, DataDir() / font)) << font;
    At(9, 29);
    const int t = RunIn("540", "BP_");
    const int points = static_cast<int>(Train(t).Get(TF::Points));
    ASSERT_EQ(points, 20);
    Stand();
    EXPECT_EQ(Train(t).Get(TF::Points), points - 6) << "an IC weighs 3";
    EXPECT_EQ(sim.display.messageLines, 1);
    const std::string diary = Diary();
    EXPECT_EQ(Count(diary, "09:29:"), 1) << diary;
    EXPECT_EQ(Count(diary, ">VL.540 VJEL VE ST.BRE NA KOLEJ BEZ NASTUPISTE. (-6 b.)\r\n"), 1)
        << diary;

    HeadlessPlatform otherPlatform;
    Sim other(otherPlatform, dir.path(), "04");
    other.display.fonts = sim.display.fonts;
    ShowMessage(other, "VL.540 VJEL NA KOLEJ BEZ NÁSTUPIŠTĚ."_w);
    for (int y = kMessageTop; y < 600; ++y) {
        for (int x = 400; x < 800; ++x)
            ASSERT_EQ(sim.surface.At(x, y), other.surface.At(x, y)) << x << "," << y;
    }

    area.Ticks(3000);
    EXPECT_EQ(Train(t).Get(TF::Points), points - 6) << "once";
}

TEST_F(Stops, WhereNoPlatformIsMissedNothingIsCharged) {
    struct Case {
        const char* number;
        const char* track;
        int hours, minutes;
    };
    const Case cases[] = {
        {"3602", "EL1", 4, 34},   // Hradečná requires no platform
        {"3602", "A1", 4, 10},    // a platform
        {"41100", "BP_", 4, 40},  // a freight train needs none
    };
    for (const Case& c : cases) {
        At(c.hours, c.minutes);
        const int t = RunIn(c.number, c.track);
        const auto points = Train(t).Get(TF::Points);
        Stand();
        EXPECT_EQ(Train(t).Get(TF::Points), points) << c.number << " " << c.track;
    }
    EXPECT_EQ(Count(Diary(), "NASTUPISTE"), 0);
}

// A train standing up to the end of the track further from the building blocks the
// platform of the track before it; a short one, or one nearer the building, does not.
TEST(StationStops, APlatformFilledBeyondTheTrackIsBlocked) {
    struct Case {
        const char* other;
        int length;
        bool blocked;
    };
    const Case cases[] = {{"A2", 55, true}, {"A2", 12, false}, {"A3", 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other + std::string(" ") + std::to_string(c.length));
        StopArea a;
        DrawTrackSection(a.sim, IndexOf(a.T(c.other).Link(2)), StateColour::Occupied);
        a.T(c.other).Set(ST::OccupiedLength, c.length);
        EXPECT_EQ(PlatformBlocked(a.sim, a.Track("A1")), c.blocked);
        a.At(4, 10);
        const int t = a.RunIn("3602", "A1");
        a.Stand();
        EXPECT_EQ(a.Train(t).Get(TF::Points), c.blocked ? 11 : 15);
        EXPECT_EQ(
            StopArea::Count(a.Diary(), ">VE ST.KLH OBSAZENE NASTUPISTE U VL.3602. (-4 b.)\r\n"),
            c.blocked ? 1 : 0)
            << a.Diary();
    }
}

// A train that ends at its end station continues under its new number: the delay it gained
// is charged once, its points are booked once, and the continuation starts with the bonus
// of its category, departing at its time.
TEST_F(Stops, ATerminatingTrainContinuesUnderItsNewNumberBookedOnce) {
    At(4, 53);
    const int t = RunIn("3901", "A3");
    Train(t).Set(TF::Delay, 0);
    Train(t).Set(TF::EntryDelay, 0);
    Stand();
    const std::string text = Text(t);
    EXPECT_EQ(Trim(TextPart(text, 1, 5)), "3902");
    EXPECT_EQ(TextAt(text, train_text::kDirection), 'S');
    EXPECT_EQ(TextAt(text, train_text::kEntry), 'A');
    EXPECT_EQ(TextAt(text, train_text::kEnd), 'G');
    EXPECT_EQ(TextPart(text, train_text::kState, 29), "FZ");
    EXPECT_EQ(TextPart(text, train_text::kItinerary, 46), std::string("A\0\0", 3));
    EXPECT_EQ(Train(t).Get(TF::Points), 15) << "a fresh account";
    EXPECT_EQ(Train(t).Get(TF::EntryDelay), 3);
    EXPECT_EQ(sim.display.score.achieved, 12) << "3901 brought 15 less 3 for its delay";
    EXPECT_EQ(sim.display.score.possible, 15);
    const std::string diary = Diary();
    EXPECT_EQ(Count(diary, "ZVYSILO ZPOZDENI"), 1) << diary;
    EXPECT_EQ(Count(diary, "U VL.3901 SE V OBLASTI ZVYSILO ZPOZDENI O 3 MIN. (-3 b.)"), 1);
    EXPECT_EQ(T("A3").Text(ST::DepartureText), "0505");
    EXPECT_EQ(T("A3").Get(ST::Train), t);

    Until(5, 5);
    area.Ticks(3);
    EXPECT_EQ(TextPart(Text(t), train_text::kState, 29), "T ");
    EXPECT_EQ(sim.display.score.achieved, 12) << "nothing booked again";
}

// A train that turns at its end station leaves its locomotive standing at its head: the
// engine waits for the train under its number, the train has no engine and is shorter.
TEST_F(Stops, AtItsEndStationATurningTrainLeavesItsLocomotive) {
    At(4, 5);
    const int t = RunInText(test::TrainLine{.number = "3999",
                                            .time = "0400",
                                            .kind = "Os ",
                                            .entry = 'F',
                                            .end = 'A',
                                            .direction = 'S',
                                            .length = "12",
                                            .itinerary = "A0505",
                                            .extra = "L",
                                            .extraAt = 37}
                                .Text(),
                            "A1");
    Stand();
    EXPECT_EQ(T("A1").Text(ST::Marks), "@*= 3999") << "the engine stands ahead of an S train";
    const std::string text = Text(t);
    EXPECT_EQ(TextPart(text, train_text::kState, 29), "FO");
    EXPECT_EQ(TextAt(text, train_text::kDirection), 'L');
    EXPECT_EQ(TextAt(text, train_text::kTurn), ' ');
    EXPECT_EQ(TextPart(text, train_text::kLength, 26), "10");
    EXPECT_EQ(TextAt(text, train_text::kEntry), 'A');
    EXPECT_EQ(TextAt(text, train_text::kEnd), ' ');
    EXPECT_EQ(Train(t).Get(TF::TractionUnits), 0);
    EXPECT_EQ(sim.display.score.possible, 15) << "booked at its end station";
}

// The evening freight 51100 turns at Hradečná into its continuation 51101, whose line
// brings the direction "L" and no turn: the engine is left at the head of the arrival, the
// continuation keeps its direction.
TEST_F(Stops, ATurningTrainTakesTheDirectionOfItsContinuation) {
    At(22, 15);
    const int t = RunIn("51100", "E1");
    Stand();
    EXPECT_EQ(T("E1").Text(ST::Marks), "@*=51101");
    const std::string text = Text(t);
    EXPECT_EQ(TextPart(text, 1, 5), "51101");
    EXPECT_EQ(TextAt(text, train_text::kDirection), 'L');
    EXPECT_EQ(TextAt(text, train_text::kTurn), ' ');
    EXPECT_EQ(TextPart(text, train_text::kState, 29), "FO");
    EXPECT_EQ(Train(t).Get(TF::TractionUnits), 0);
}

// A train that brought a second locomotive (its own engine stays behind under the number of
// the engine's next train) leaves both engines at its head and says so in a notice and in
// the train information box.
TEST_F(Stops, ADoubleHeadedTrainLeavesBothEnginesAndTellsIt) {
    At(4, 5);
    std::string line = test::TrainLine{.number = "3999",
                                       .time = "0400",
                                       .kind = "Os ",
                                       .entry = 'F',
                                       .end = 'A',
                                       .direction = 'S',
                                       .length = "12",
                                       .continuation = "77777",
                                       .itinerary = "A0505"}
                           .Text();
    line[18 - 1] = 'B';                // the check station lies beyond the end station
    line.replace(31 - 1, 5, "71234");  // the engine that brought it
    line[37 - 1] = 'L';
    const int t = RunInText(line, "A1");
    Stand();
    EXPECT_EQ(T("A1").Text(ST::Marks), "@*=77777*=71234");
    EXPECT_EQ(TextPart(Text(t), 1, 5), "77777");
    EXPECT_EQ(TextPart(Text(t), train_text::kState, 29), "FO");
    const std::string told(std::string_view("DO ST.KLH NA KOL.1 DOJEL VLAK S PŘÍPŘEŽÍ."_w));
    EXPECT_EQ(sim.display.messages.noticeCount, 1u);
    EXPECT_EQ(sim.display.messages.notices[0].substr(9), told);
    const auto& box = sim.display.messages.infoBox;
    EXPECT_EQ(box[0], "DO ST.KLH NA KOL.1");
    EXPECT_EQ(box[1], "DOJEL VLAK S");
    EXPECT_EQ(box[2], std::string_view("PŘÍPŘEŽÍ."_w));
    EXPECT_GT(sim.display.infoBoxClearTime, sim.run.SimClock) << "shown for a minute";
    EXPECT_LE(sim.display.infoBoxClearTime, sim.run.SimClock + 600);
}

// A freight train has no stop where its timetable shows a stand; standing at a signal
// without route it is not penalised.
TEST_F(Stops, APassingFreightTrainNeverStops) {
    const struct {
        const char* track;
        int hours, minutes;
    } places[] = {{"A1", 4, 31}, {"B1", 4, 40}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.track);
        At(p.hours, p.minutes);
        const int t = RunIn("41100", p.track);
        const auto points = Train(t).Get(TF::Points);
        Stand();
        area.Ticks(2000);
        EXPECT_EQ(TextPart(Text(t), train_text::kState, 29), "T ");
        EXPECT_EQ(Train(t).Get(TF::Flags) & kTrainStopOver, 0u);
        EXPECT_EQ(Train(t).Get(TF::StopState) & kStopHandled, 0u);
        EXPECT_EQ(Trim(T(p.track).Text(ST::DepartureText)), "");
        EXPECT_EQ(Train(t).Get(TF::Points), points);
        EXPECT_EQ(T(p.track).Get(ST::Flags) & kTrackRoutePenalty, 0u);
    }
}

// A passenger train that passes the station and waits at its exit signal at stop loses
// its penalty weight once.
TEST_F(Stops, APassingPassengerTrainWithoutRouteIsPenalisedOnce) {
    At(4, 6);
    const int t = RunInText(test::TrainLine{.number = "3999",
                                            .time = "0400",
                                            .kind = "Os ",
                                            .entry = 'F',
                                            .end = 'H',
                                            .direction = 'S',
                                            .length = "12",
                                            .itinerary = "A0500B1002"}
                                .Text(),
                            "A1");
    Stand();
    area.Ticks(3000);
    EXPECT_EQ(Train(t).Get(TF::Points), 13);
    EXPECT_NE(T("A1").Get(ST::Flags) & kTrackRoutePenalty, 0u);
    EXPECT_EQ(Count(Diary(), ">ST.KLH,NAV.S1 NA STUJ PRO VL.3999. (-2 b.)\r\n"), 1) << Diary();
}

// A train without a time that starts here stands its dwell, not the hours that "9999"
// would make of a clock time.
TEST_F(Stops, ATrainWithoutATimeStandsItsDwell) {
    At(3, 0);
    const int t = RunInText(test::TrainLine{.number = "83999",
                                            .time = "9999",
                                            .kind = "Mn ",
                                            .entry = 'A',
                                            .end = 'H',
                                            .direction = 'S',
                                            .itinerary = "A0010B1000"}
                                .Text(),
                            "A1");
    std::string text = Text(t);
    text[train_text::kEntry - 1] = ' ';  // it starts here
    Train(t).SetText(TF::Text, text);
    Stand();
    EXPECT_EQ(T("A1").Text(ST::DepartureText), "0310");
    EXPECT_EQ(Train(t).Get(TF::Delay), kUnknownDelay);
}

// A shunting movement that reaches its track becomes a shunting group of seven characters
// that may move again after a time growing with its length.
TEST(StationStops, AShuntingMovementBecomesAGroupOnItsTrack) {
    struct Case {
        const char* length;
        const char* item;
        int minutes;
    };
    const Case cases[] = {{"40", "+=L__38", 21}, {"10", "+=L__08", 12}, {"30", "+=L__28", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        StopArea a;
        a.At(6, 0);
        std::string text = test::TrainLine{.number = "POSUN",
                                           .kind = "   ",
                                           .entry = 'A',
                                           .end = 'A',
                                           .direction = 'L',
                                           .length = c.length,
                                           .itinerary = "A0000"}
                               .Text();
        text[17] = 'A';  // position 18: the track is the movement's destination
        text[36] = 'L';  // its engine at the "L" end
        const int t = a.RunInText(text, "A2");
        a.Stand();
        const StationTrack& s = a.T("A2");
        EXPECT_EQ(s.Text(ST::Marks), c.item);
        EXPECT_EQ(s.Get(ST::Train), 0);
        EXPECT_TRUE(SlotFree(a.Train(t)));
        EXPECT_EQ(s.Text(ST::DepartureText), AddMinutes(s.Text(ST::ArrivalText), c.minutes));
        const auto clock = a.sim.run.SimClock;
        EXPECT_GT(s.Get(ST::ReadyTime), clock + (c.minutes - 1) * 600);
        EXPECT_LE(s.Get(ST::ReadyTime), clock + c.minutes * 600);
        EXPECT_EQ(a.End("A2").Get(TS::Colour), 12);
    }
}

// Long after the stand the end section is let go by the route that brought the train,
// once: the occupied length drops by 2 and stays.
TEST_F(Stops, TheEndSectionIsLetGoOnce) {
    At(4, 10);
    RunIn("3602", "A1");
    Stand();
    const auto length = End("A1").Get(TS::Length);
    EXPECT_EQ(T("A1").Get(ST::OccupiedLength), length);
    area.Ticks(2500);
    EXPECT_EQ(End("A1").Get(TS::Flags) & kSectionTrainRoute, 0u);
    EXPECT_EQ(T("A1").Get(ST::OccupiedLength), length - 2);
    area.Ticks(3000);
    EXPECT_EQ(T("A1").Get(ST::OccupiedLength), length - 2);
    // What the route setting reads of it.
    EXPECT_EQ(sim.ask.OccupiedLength(sim, 5000 + Track("A1")), length - 2);
    EXPECT_EQ(sim.ask.OccupiedLength(sim, T("A1").Link(2)), 0) << "a section has none";
}

// A train leaving a station takes the delay of its departure there; the delay it entered
// with is set once, never below 0; a train without a time keeps what it has.
TEST_F(Stops, TheDepartureSetsTheDelay) {
    struct Case {
        const char* number;
        int hours, minutes;
        int entryBefore;
        int delay, entry;
    };
    const Case cases[] = {
        {"3602", 4, 14, kUnknownDelay, 3, 3},                           // due to leave A at 04:11
        {"3602", 4, 9, kUnknownDelay, -2, 0},                           // early
        {"3602", 4, 20, 4, 9, 4},                                       // the entry delay stays
        {"73000", 4, 20, kUnknownDelay, kUnknownDelay, kUnknownDelay},  // "9999"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number + std::string(" ") + std::to_string(c.minutes));
        At(c.hours, c.minutes);
        const int t = AllocateTrain(sim, test::DeliveredTrainText(c.number));
        ASSERT_GT(t, 0);
        Train(t).Set(TF::EntryDelay, c.entryBefore);
        DepartureDelayUpdate(sim, t, 'A');
        EXPECT_EQ(Train(t).Get(TF::Delay), c.delay);
        EXPECT_EQ(Train(t).Get(TF::EntryDelay), c.entry);
        ClearTrainSlot(sim, t);
    }
}

TEST_F(Stops, MarkPassedAndLocomotiveInUse) {
    At(4, 10);
    const int t = RunIn("3602", "A1");
    MarkPassed(sim, t, 'D');
    const std::string cells = Text(t).substr(train_text::kItinerary - 1, 15);
    EXPECT_EQ(cells[0], 'Z');
    EXPECT_EQ(cells[3], 'Z');
    EXPECT_EQ(cells[6], 'D');
    EXPECT_EQ(cells[9], 'E');
    T("A5").SetText(ST::Marks, "*=41100");
    EXPECT_TRUE(LocomotiveInUse(sim, "41100"));
    EXPECT_FALSE(LocomotiveInUse(sim, "41101"));
    EXPECT_FALSE(LocomotiveInUse(sim, "     "));
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// The numbers (characters 5-9) of the items of the train event list, in order.
std::vector<std::string> ListedNumbers(const Sim& sim) {
    std::vector<std::string> numbers;
    for (const std::string& column : sim.display.trainEvents) {
        for (std::size_t at = 0; at + 22 <= column.size(); at += 22)
            numbers.push_back(Trim(column.substr(at + 4, 5)));
    }
    return numbers;
}

// The arrival writes the train's item with the delay it arrived with; the departure of a
// train marked with a small letter at position 38 takes it out of the list again.
TEST_F(Stops, TheArrivalListsTheTrainAndAMarkedDepartureTakesItOut) {
    sim.driver.InfoPanelColumns = 3;
    At(9, 32);
    const int t = RunIn("3612", "B1");
    Stand();
    ASSERT_EQ(ListedNumbers(sim), std::vector<std::string>{"3612"});
    EXPECT_EQ(sim.display.trainEvents[0].substr(9, 7), " 11 Os ") << "arrived 11 minutes late";
    std::string text = Text(t);
    text[train_text::kCrewMark - 1] = 'o';
    Train(t).SetText(TF::Text, text);
    Until(9, 36);
    area.Ticks(3);
    EXPECT_EQ(TextAt(Text(t), train_text::kState), 'T');
    EXPECT_EQ(TextAt(Text(t), train_text::kCrewMark), ' ');
    EXPECT_TRUE(ListedNumbers(sim).empty());
}

// A train that continues under a new number keeps one item, under that number: the item
// of the number it ended with goes with the next purge.
TEST_F(Stops, AContinuationRefreshesTheItemInsteadOfDoublingIt) {
    sim.driver.InfoPanelColumns = 3;
    At(4, 53);
    RunIn("3901", "A3");
    Stand();
    area.Ticks(20);
    EXPECT_EQ(ListedNumbers(sim), std::vector<std::string>{"3902"});
}

}  // namespace
}  // namespace kelvor
