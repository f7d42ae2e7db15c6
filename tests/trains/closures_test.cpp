// The closures of station and line tracks: the planned closure of a line track announced,
// requested, penalised once when it is not started, and told that it may end once it has
// run; the closures the dispatcher starts on line and station tracks.
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "base/text.h"
#include "display/display_state.h"
#include "layout/track_model.h"
#include "trains/closures.h"
#include "trains/score_fixture.h"
#include "trains/steps.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using LT = LineTrack::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

// Line tracks of the delivered area: A1B the numbered track 1 between Kamenná Lhota and
// Březová, "B D" the single track between Březová and Dubnice.
constexpr int kTrack1 = 5;
constexpr int kSingleTrack = 6;

struct Closures : ::testing::Test, test::ScoredArea {
    Closures() { sim.display.score.achieved = 100; }

    // The clock at the time of day; 08:00:00 is SimClock 650.
    void At(int hours, int minutes, int seconds = 0) {
        const int total = hours * 60 + minutes;
        hours = total / 60;
        minutes = total % 60;
        sim.run.Hours = static_cast<std::uint8_t>(hours);
        sim.run.Minutes = static_cast<std::uint8_t>(minutes);
        sim.run.Seconds = static_cast<std::uint8_t>(seconds);
        RebuildTimeTexts(sim.run);
        sim.run.SimClock = 650 + ((hours - 8) * 3600 + minutes * 60 + seconds) * 10;
    }
    static std::int32_t ClockAt(int hours, int minutes, int seconds = 0) {
        return 650 + ((hours - 8) * 3600 + minutes * 60 + seconds) * 10;
    }
    void Plan(int track, std::int32_t start, int hours) {
        TrainState& t = sim.trains;
        t.closureTrack = static_cast<std::uint16_t>(track);
        t.closureStart = start;
        t.closureDuration = hours * 36000;
        t.closureState = 0;
        t.closureDeadline = kNever;
    }
    // The step once a tenth of a second after the time.
    void StepAt(int hours, int minutes, int seconds = 0) {
        At(hours, minutes, seconds);
        ++sim.run.SimClock;
        ClosureStep(sim);
    }
    std::string Notice(std::size_t i) const {
        const auto& n = sim.display.messages.notices;
        return i < n.size() ? Utf8FromCp1250(n[i]) : std::string();
    }
    int Notices() const { return static_cast<int>(sim.display.messages.noticeCount); }
    LineTrack& Line(int i) { return sim.track.lineTracks[i]; }
    int State(int i) { return static_cast<int>(Line(i).Get(LT::State)); }
    int Penalties() {
        int n = 0;
        for (const std::string& line : Diary())
            n += line.find("NEBYLA ZAHAJENA") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST(LineTrackLabel, NamesTheTrackNumberAndBothStations) {
    test::AreaSim area;
    EXPECT_EQ(LineTrackLabel(area.sim, kTrack1), "1.TR.KOL.KLH-BRE");
    EXPECT_EQ(LineTrackLabel(area.sim, 1), "2.TR.KOL.LIP-KLH");
    EXPECT_EQ(LineTrackLabel(area.sim, kSingleTrack), "TR.KOL.BRE-DUB");
    EXPECT_EQ(LineTrackLabel(area.sim, 99), "");
}

TEST(ClosureTimeText, DropsTheLeadingZeroOfTheHour) {
    EXPECT_EQ(ClosureTimeText("1035"), "10.35");
    EXPECT_EQ(ClosureTimeText("0905"), "9.05");
    EXPECT_EQ(ClosureTimeText("0000"), "0.00");
}

// The announcement comes 23 minutes before the start, with the start as the clock shows
// it then and the duration in hours.
TEST_F(Closures, AnnouncementWritesTheStartAndTheHours) {
    struct Case {
        int hours, minutes, duration;
        const char* text;
    };
    for (const Case& c : {Case{10, 35, 2, "PLÁN: VÝLUKA 1.TR.KOL.KLH-BRE OD 10.35 NA 2 HOD."},
                          Case{9, 5, 4, "PLÁN: VÝLUKA 1.TR.KOL.KLH-BRE OD 9.05 NA 4 HOD."}}) {
        sim.display.messages.noticeCount = 0;
        Plan(kTrack1, ClockAt(c.hours, c.minutes), c.duration);
        // 23 minutes before, to the tenth of a second: not yet.
        At(c.hours, c.minutes - 23);
        ClosureStep(sim);
        EXPECT_EQ(Notices(), 0) << c.text;
        EXPECT_EQ(sim.trains.closureState, 0);
        ++sim.run.SimClock;
        ClosureStep(sim);
        ASSERT_EQ(Notices(), 1) << c.text;
        EXPECT_EQ(Notice(0), std::string(Utf8FromCp1250(sim.run.TimeText)) + " " + c.text);
        EXPECT_EQ(sim.trains.closureState, 1);
    }
}

TEST_F(Closures, ARequestedClosureNotStartedCostsTwentyPointsOnce) {
    Plan(kTrack1, ClockAt(10, 35), 2);
    StepAt(10, 12);
    StepAt(10, 34, 30);
    ASSERT_EQ(sim.trains.closureState, 2);
    EXPECT_EQ(Notice(1).substr(9), "POŽADOVÁNA VÝLUKA 1.TR.KOL.KLH-BRE NA 2 HOD.");
    EXPECT_NE(State(kTrack1) & kLineClosureAsked, 0) << "the dispatcher is asked";
    EXPECT_EQ(sim.trains.closureDeadline, ClockAt(10, 34, 30) + 1 + 12000);

    // 20 minutes to start it: at the deadline nothing yet, a tenth later the penalty.
    At(10, 54, 30);
    ++sim.run.SimClock;
    ClosureStep(sim);
    EXPECT_EQ(sim.display.score.achieved, 100);
    for (int i = 0; i < 50; ++i) {
        ++sim.run.SimClock;
        ClosureStep(sim);
    }
    EXPECT_EQ(sim.display.score.achieved, 80);
    EXPECT_EQ(Penalties(), 1);
    EXPECT_EQ(Utf8FromCp1250(Lines()[0]), "POŽADOVANÁ VÝLUKA 1.TR.KOL.KLH-BRE NEBYLA ZAHÁJENA.");
    const auto diary = Diary();
    ASSERT_FALSE(diary.empty());
    EXPECT_EQ(diary.back().substr(8),
              ">POZADOVANA VYLUKA 1.TR.KOL.KLH-BRE NEBYLA ZAHAJENA (-20 b.).");
    EXPECT_EQ(sim.trains.closureDeadline, kNever);
    // Hours later still the one penalty.
    StepAt(14, 0);
    EXPECT_EQ(Penalties(), 1);
    EXPECT_EQ(sim.display.score.achieved, 80);
}

TEST_F(Closures, AStartedClosureMayEndOnceItHasRunAndCostsNothing) {
    Plan(kTrack1, ClockAt(10, 35), 2);
    StepAt(10, 12);
    StepAt(10, 34, 30);
    // Started at 10:40 as the line track's menu starts it.
    At(10, 40);
    LineTrack& k = Line(kTrack1);
    k.Set(LT::State, (k.Get(LT::State) | kLineClosed) & ~kLineClosureAsked);
    sim.trains.closureState = sim.run.SimClock + sim.trains.closureDuration;
    k.Set(LT::ChangeTime, sim.trains.closureState);
    StepAt(11, 30);
    StepAt(12, 39, 59);
    EXPECT_EQ(Notices(), 2);
    EXPECT_EQ(State(kTrack1) & kLineClosureAsked, 0);
    StepAt(12, 40);
    ASSERT_EQ(Notices(), 3);
    EXPECT_EQ(Notice(2).substr(9), "VÝLUKU 1.TR.KOL.KLH-BRE MOŽNO UKONČIT.");
    EXPECT_NE(State(kTrack1) & kLineClosureAsked, 0);
    EXPECT_EQ(sim.trains.closureState, 2);
    StepAt(13, 30);
    EXPECT_EQ(Notices(), 3) << "told once";
    EXPECT_EQ(sim.display.score.achieved, 100);
    EXPECT_EQ(Penalties(), 0);
}

// Ended by the dispatcher before its time (the auto mode allows it): the closure is over,
// and no notice comes later for a track that is open again.
TEST_F(Closures, AClosureEndedEarlyIsOverWithoutANotice) {
    Plan(kTrack1, ClockAt(10, 35), 2);
    StepAt(10, 12);
    StepAt(10, 34, 30);
    At(10, 40);
    LineTrack& k = Line(kTrack1);
    k.Set(LT::State, (k.Get(LT::State) | kLineClosed) & ~kLineClosureAsked);
    sim.trains.closureState = sim.run.SimClock + sim.trains.closureDuration;
    At(11, 0);
    k.Set(LT::State, k.Get(LT::State) & ~(kLineClosed | kLineClosureAsked));
    sim.trains.lastClosureEnd = sim.run.SimClock;
    StepAt(11, 0);
    EXPECT_EQ(sim.trains.closureState, 2);
    StepAt(12, 41);
    EXPECT_EQ(Notices(), 2);
    EXPECT_EQ(State(kTrack1) & kLineClosureAsked, 0);
    EXPECT_EQ(Penalties(), 0);
}

// A track without a number: the states advance without a word or a penalty, but the end is
// told.
TEST_F(Closures, ATrackWithoutNumberIsAskedSilently) {
    Plan(kSingleTrack, ClockAt(10, 35), 1);
    StepAt(10, 12);
    EXPECT_EQ(sim.trains.closureState, 1);
    StepAt(10, 34, 30);
    EXPECT_EQ(sim.trains.closureState, 2);
    EXPECT_NE(State(kSingleTrack) & kLineClosureAsked, 0);
    StepAt(11, 0);
    EXPECT_EQ(sim.trains.closureDeadline, kNever);
    EXPECT_EQ(Notices(), 0);
    EXPECT_EQ(sim.display.score.achieved, 100);
    EXPECT_EQ(Penalties(), 0);

    LineTrack& k = Line(kSingleTrack);
    k.Set(LT::State, (k.Get(LT::State) | kLineClosed) & ~kLineClosureAsked);
    sim.trains.closureState = sim.run.SimClock + sim.trains.closureDuration;
    StepAt(12, 1);
    ASSERT_EQ(Notices(), 1);
    EXPECT_EQ(Notice(0).substr(9), "VÝLUKU TR.KOL.BRE-DUB MOŽNO UKONČIT.");
}

TEST_F(Closures, AStationTrackClosedAtNoonMayEndAtHalfPastTwelve) {
    sim.settings[Setting::StationTrackClosures] = 2;
    StationTrack& k = sim.track.stationTracks[1];
    ASSERT_EQ(TrimRight(k.Text(ST::Name)), "A1");
    TrackSection& e = sim.track.trackSections[k.Link(2) % 1000];
    // Closed at 12:00 as the station track's menu closes it.
    At(12, 0);
    e.Set(TS::Flags, e.Get(TS::Flags) | kSectionClosed);
    e.Set(TS::Colour, 14);
    k.Set(ST::EntryTime, sim.run.SimClock + 18000);
    StepAt(12, 29, 59);
    EXPECT_EQ(Notices(), 0);
    StepAt(12, 30);
    ASSERT_EQ(Notices(), 1);
    EXPECT_EQ(Notice(0), "12:30:00 VÝLUKU 1.KOL.VE ST.KLH MOŽNO UKONČIT.");
    EXPECT_NE(e.Get(TS::Flags) & kSectionClosureAsked, 0);
    EXPECT_EQ(k.Get(ST::EntryTime), 0);
    StepAt(13, 0);
    EXPECT_EQ(Notices(), 1) << "told once";
}

// In the user mode a closed line track may be ended once its time has passed, unless the
// line's entry lies on the side its direction runs from.
TEST_F(Closures, UserClosuresMayEndOnceTheirTimeHasPassed) {
    sim.settings[Setting::LineTrackClosures] = 2;
    LineTrack& k = Line(kSingleTrack);
    At(10, 0);
    k.Set(LT::State, (k.Get(LT::State) | kLineClosed) & ~kLineClosureAsked);
    k.Set(LT::ChangeTime, sim.run.SimClock + 18000);
    StepAt(10, 29);
    EXPECT_EQ(Notices(), 0);
    StepAt(10, 31);
    ASSERT_EQ(Notices(), 1);
    EXPECT_EQ(Notice(0).substr(9), "VÝLUKU TR.KOL.BRE-DUB MOŽNO UKONČIT.");
    EXPECT_NE(State(kSingleTrack) & kLineClosureAsked, 0);
    StepAt(10, 40);
    EXPECT_EQ(Notices(), 1);

    // F2A has its entry box on the right (0x08 among its data flags): with its direction
    // flag clear it is not told.
    LineTrack& f = Line(1);
    ASSERT_NE(f.Get(LT::Flags) & 0x0A, 0);
    f.Set(LT::State, (f.Get(LT::State) | kLineClosed) & ~(kLineClosureAsked | kLineDirection));
    f.Set(LT::ChangeTime, sim.run.SimClock - 1);
    StepAt(10, 41);
    EXPECT_EQ(Notices(), 1);
}

}  // namespace
}  // namespace kelvor
