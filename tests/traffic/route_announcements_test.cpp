// On the delivered area, stepped by the program's own tick: cleared signals show the aspects
// of their routes and follow the signal beyond; the train waiting at a signal is announced
// at the end of its route and along the chain of cleared routes, and taken back when a
// route is cancelled; a shunting group is announced on the track its route leads to; the
// line-entry signal at the border clears for the train announced behind it.
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "base/sim.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/signal_indications.h"
#include "trains/train_state.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

// The area's elements these tests use.
constexpr int kLineSignalF = 1001;  // F#8A, the line-entry signal at the end of FA2
constexpr int kAS = 1002;           // home signal of Kamenná Lhota from Lipník (line FA1)
constexpr int kAL1 = 1003;          // exit from track A1 towards Lipník
constexpr int kAS1 = 1004;          // exit from track A1 towards Březová
constexpr int kBSP = 1020;          // exit from track P_ of Březová, also for shunting
constexpr int kTrackA1 = 1;
constexpr int kTrackBP = 8;
constexpr int kSidingB9 = 1;
constexpr int kLineFA1 = 1;
constexpr int kLineFA2 = 2;
constexpr int kLineAB1 = 4;
constexpr int kBlockAtAS = 2;       // F_1b, in front of AS
constexpr int kFirstBlockAB1 = 7;   // AB1a, the first block a train from A enters
constexpr int kBorderBlockFA2 = 3;  // F_2a, the block F#8A protects

struct Area : test::AreaSim {
    std::string Code(int signal) { return Sig(signal).Text(Signal::Field::AspectCode); }
    int Next(int signal) { return static_cast<int>(Sig(signal).Get(Signal::Field::NextSignal)); }
    StationTrack& Track(int i) { return sim.track.stationTracks[i]; }
    LineTrack& Line(int i) { return sim.track.lineTracks[i]; }
    std::string Marks(int track) { return Track(track).Text(StationTrack::Field::Marks); }
    int Listed(int line, int i) {
        return static_cast<int>(Line(line).Get(LineTrack::Field::TrainList, i));
    }
    int Count(int line) { return static_cast<int>(Line(line).Get(LineTrack::Field::TrainCount)); }

    // Selects the route and ticks until its signal shows proceed.
    void Clear(const char* kind, const char* signal, const char* to, int code, int colour = 10) {
        Select(kind, signal, to);
        for (int i = 0; i < 600 && Aspect(code) != colour; ++i)
            Tick();
        ASSERT_EQ(Aspect(code), colour) << signal << " -> " << to;
    }
    // A whole second of ticks, so that the steps of the second pulse run.
    void Second() { Ticks(100); }

    // Train slot `slot` holds a train standing in the block in front of the home signal AS.
    void TrainAtAS(int slot) {
        sim.trains.table[slot].SetText(TrainRecord::Field::Text,
                                       test::TrainText("41100", "Nex", 'S', "28"));
        Line(kLineFA1).Set(LineTrack::Field::TrainList, slot, 0);
        Line(kLineFA1).Set(LineTrack::Field::TrainCount, 1);
        Block(kBlockAtAS).Set(LineBlock::Field::BlockTrain, slot);
    }
};

TEST(SignalAspectsInTheArea, AChainOfTwoRoutesShowsTheAspectsOfBothSignals) {
    Area a;
    a.Clear("train", "AS", "A1", kAS);
    // 850 m at 60 km/h through the points; AS has the lamps for 60
    EXPECT_EQ(a.Code(kAS), "60");
    EXPECT_EQ(a.Next(kAS), IndexOf(kAS1)) << "the exit signal at the far end of track A1";
    const auto& slot = RouteSlotAt(a.sim, 'V', 1);
    // the base aspect gives the route its speed code, following the next signal 60 km/h
    SetSignalAspect(a.sim, IndexOf(kAS), 17, IndexOf(kAS1));
    EXPECT_EQ(slot.speed, 17);
    AdaptAspect(a.sim, IndexOf(kAS), a.Code(kAS1), false);
    EXPECT_EQ(slot.speed, 16);

    a.Clear("train", "AS1", "AB1", kAS1);
    a.Second();
    EXPECT_EQ(a.Code(kAS1).substr(0, 1), "6") << a.Code(kAS1);
    EXPECT_EQ(a.Code(kAS), "66") << "the exit signal beyond shows 60 km/h";
    EXPECT_EQ(static_cast<unsigned char>(slot.text[slot.text.size() - 2]), 16)
        << "the route runs at 60 km/h once the aspect follows the next signal";

    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, kAS1));
    EXPECT_EQ(a.Code(kAS1), "00");
    EXPECT_EQ(a.Code(kAS), "60") << "back to its base aspect with the exit at stop";
    a.Second();
    EXPECT_EQ(a.Code(kAS), "60");
}

TEST(SignalAspectsInTheArea, SlowerSectionsAndOtherLampsGiveOtherAspects) {
    Area a;
    // track P_ of Březová is run at 40 km/h; BS has the lower yellow lamp
    a.Clear("train", "BS", "BP_", 1016);
    EXPECT_EQ(a.Code(1016), "40");
    // the exit from track 1 of Kamenná Lhota towards Lipník: 60 km/h, lamps for 60
    a.Clear("train", "AL1", "FA1", kAL1);
    EXPECT_EQ(a.Code(kAL1).substr(0, 1), "6");
    // a signal with the lower yellow lamp alone runs a 60 km/h route at track speed
    a.Clear("train", "ES1", "EH1", 1032);
    EXPECT_EQ(a.Code(1032).substr(0, 1), "T");
}

// The branch route into track 5 of Kamenná Lhota made short (70 m) in a copy of the area:
// the short-route rules run through the program's own steps.
TEST(SignalAspectsInTheArea, AShortRouteRestrictsUntilTheSignalBeyondClears) {
    Area a;
    for (const int section : {4051, 4050, 4049, 4047, 4046, 4045, 4044})
        a.sim.track.trackSections[IndexOf(section)].Set(TrackSection::Field::Length, 1);
    a.Clear("train", "ALZ", "A5", 1012);
    EXPECT_EQ(RouteMeasure(a.sim, IndexOf(1012)).length, 70);
    EXPECT_EQ(a.Code(1012), "40") << "a short route at a signal with the lower yellow lamp";
    a.Second();
    EXPECT_EQ(a.Code(1012), "40") << "the exit of track 5 still at stop";
    a.Clear("train", "AL5", "FA1", 1009);
    a.Second();
    // AL5 has no lamps for 60 km/h: track speed beyond; ALZ lacks the 60 lamps too
    EXPECT_EQ(a.Code(1009).substr(0, 1), "T");
    EXPECT_EQ(a.Code(1012), "TT");
}

TEST(SignalAspectsInTheArea, ALineTrackIsClearAheadOverOneFreeBlockOrAnUndrawnOne) {
    Area a;
    // line FA1: block 1 at the border, block 2 in front of the home signal AS
    EXPECT_FALSE(LineTrackClearAhead(a.sim, kLineFA1, 1, 2)) << "two blocks";
    a.Block(2).Set(LineBlock::Field::Length, 0);
    EXPECT_TRUE(LineTrackClearAhead(a.sim, kLineFA1, 2, 1)) << "one block with a length";
    a.Block(1).Set(LineBlock::Field::Colour, 12);
    EXPECT_FALSE(LineTrackClearAhead(a.sim, kLineFA1, 1, 2)) << "occupied";
    a.Block(2).Set(LineBlock::Field::X, 9999);
    EXPECT_TRUE(LineTrackClearAhead(a.sim, kLineFA1, 1, 2)) << "a block not drawn";
    Area b;
    b.Block(2).Set(LineBlock::Field::Length, 0);
    b.Block(1).Set(LineBlock::Field::Flags, kBlockAtSignal);
    EXPECT_FALSE(LineTrackClearAhead(b.sim, kLineFA1, 1, 2)) << "in front of a signal";
}

TEST(RouteAnnouncements, TheTrainAtASignalIsAnnouncedAlongTheChainAndRevoked) {
    Area a;
    a.TrainAtAS(1);
    // a locomotive stands on track 1 already; the train is announced beside it
    a.Track(kTrackA1).SetText(StationTrack::Field::Marks, "*=00753");
    a.Clear("train", "AS1", "AB1", kAS1);
    EXPECT_EQ(a.Count(kLineAB1), 0) << "no train on track 1 to announce";

    a.Clear("train", "AS", "A1", kAS);
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::Train), 1);
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::ExpectedTrain), 1);
    EXPECT_EQ(a.Marks(kTrackA1), "*=00753@");
    // carried on over the exit already cleared, onto the line towards Březová
    EXPECT_EQ(a.Count(kLineAB1), 1);
    EXPECT_EQ(a.Listed(kLineAB1, 0), 1);
    EXPECT_EQ(a.Block(kFirstBlockAB1).Get(LineBlock::Field::BlockTrain), 1);
    EXPECT_EQ(RouteTrain(a.sim, kAS1), 1) << "the exit's route is set for the train";

    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, kAS));
    EXPECT_EQ(a.Code(kAS), "00");
    EXPECT_EQ(a.Next(kAS), 0);
    EXPECT_EQ(a.Marks(kTrackA1), "*=00753") << "the locomotive stays";
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::Train), 0);
    EXPECT_EQ(a.Count(kLineAB1), 0) << "taken back beyond too";
    EXPECT_EQ(a.Block(kFirstBlockAB1).Get(LineBlock::Field::BlockTrain), 0);
    EXPECT_EQ(a.Count(kLineFA1), 1) << "the train still waits at the home signal";
}

TEST(RouteAnnouncements, ATrainLeavingItsSignalCompletesTheAnnouncement) {
    Area a;
    a.TrainAtAS(1);
    a.Clear("train", "AS1", "AB1", kAS1);
    a.Clear("train", "AS", "A1", kAS);
    TrainLeavesSignal(a.sim, kAS, 1);
    EXPECT_EQ(a.Code(kAS), "00");
    EXPECT_EQ(a.Count(kLineFA1), 0) << "the train has left the line";
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::Train), 1) << "it is on its way in";
    EXPECT_EQ(a.Count(kLineAB1), 1);

    TrainLeavesSignal(a.sim, kAS1, 1);
    EXPECT_EQ(a.Marks(kTrackA1), "");
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::Train), 0);
    EXPECT_EQ(a.Count(kLineAB1), 1) << "announced on the line it runs onto";
}

// A shunting signal at the far end of a train route's end track is no next signal: its
// index must not be read as the main signal of the same number (here F#8A).
TEST(RouteAnnouncements, AShuntingSignalBeyondTheEndTrackIsNoNextSignal) {
    Area a;
    a.TrainAtAS(1);
    a.Clear("train", "AS", "A1", kAS);
    EXPECT_EQ(a.Next(kAS), IndexOf(kAS1));
    // the track's far end as a shunting signal 1 sees it; announced again
    a.Track(kTrackA1).SetLink(4, 2001);
    RevokeTrainRoute(a.sim, kAS);
    AnnounceTrainRoute(a.sim, kAS);
    EXPECT_EQ(a.Next(kAS), 0);
    EXPECT_EQ(a.Code(kAS), "60");
    EXPECT_EQ(a.Track(kTrackA1).Get(StationTrack::Field::Train), 1);
    a.Second();
    EXPECT_EQ(a.Next(kAS), 0);
    EXPECT_EQ(a.Code(kAS), "60");
}

TEST(RouteAnnouncements, AFullLineTrackTakesNoFurtherTrain) {
    Area a;
    a.sim.trains.table[1].SetText(TrainRecord::Field::Text,
                                  test::TrainText("3607", "Os", 'L', "28"));
    a.Track(kTrackA1).Set(StationTrack::Field::Train, 1);
    for (int i = 0; i < 10; ++i)
        a.Line(kLineFA2).Set(LineTrack::Field::TrainList, 20 + i, static_cast<std::size_t>(i));
    a.Line(kLineFA2).Set(LineTrack::Field::TrainCount, 10);
    a.Clear("train", "AL1", "FA2", kAL1);
    EXPECT_EQ(a.Count(kLineFA2), 10);
    EXPECT_EQ(a.Listed(kLineFA2, 9), 29) << "the last listed train is the one it was";
    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, kAL1));
    EXPECT_EQ(a.Count(kLineFA2), 10) << "nothing was announced, nothing is taken back";
}

TEST(RouteAnnouncements, TheLineEntrySignalClearsForTheTrainAnnouncedBehindIt) {
    Area a;
    // Late in the evening: a departure time read from an empty text would be midnight, an
    // hour ahead, and hold the signal. The train has no time at this station to wait for.
    SetStartTime(a.sim.run, 23, 0);
    std::string text = test::TrainText("3607", "Os", 'L', "28");
    a.sim.trains.table[1].SetText(TrainRecord::Field::Text, text);
    a.Track(kTrackA1).Set(StationTrack::Field::Train, 1);
    a.Track(kTrackA1).SetText(StationTrack::Field::Marks, "@");
    a.Clear("train", "AL1", "FA2", kAL1);
    EXPECT_EQ(a.Next(kAL1), IndexOf(kLineSignalF));
    const LineSignal& e = a.sim.track.lineSignals[1];
    EXPECT_EQ(e.Get(LineSignal::Field::Train), 1) << "announced at the border";
    a.Second();
    EXPECT_EQ(a.Aspect(kLineSignalF), 8) << "not before the train has started";

    a.Ticks(1200);
    EXPECT_EQ(a.Aspect(kLineSignalF), 8) << "not before the train has started";
    text[27] = 'T';  // the train has started
    a.sim.trains.table[1].SetText(TrainRecord::Field::Text, text);
    a.Second();
    EXPECT_EQ(a.Aspect(kLineSignalF), 10);
    // more than 1200 clock units after its block was last free: the first of its letters
    EXPECT_EQ(a.Code(kLineSignalF), "80");
    EXPECT_EQ(e.Get(LineSignal::Field::AnnouncementTime), kNever);

    a.Block(kBorderBlockFA2).Set(LineBlock::Field::Colour, 12);  // the train runs in
    a.Tick();
    EXPECT_EQ(a.Aspect(kLineSignalF), 8);
    EXPECT_EQ(a.Code(kLineSignalF), "00");
    EXPECT_EQ(e.Get(LineSignal::Field::Train), 0);
}

TEST(RouteAnnouncements, AShuntingGroupIsAnnouncedOnItsEndTrackAndTakenBack) {
    Area a;
    a.Track(kTrackBP).SetText(StationTrack::Field::Marks, "@*=00753");
    a.Clear("shunting", "BSP_", "B9", kBSP, 15);
    EXPECT_EQ(a.Code(kBSP), "0P");
    const auto& siding = a.sim.track.sidings[kSidingB9];
    EXPECT_EQ(siding.Text(Siding::Field::Contents), "*=00753");
    EXPECT_EQ(a.Marks(kTrackBP), "@*>00753") << "announced to leave towards S";
    const auto& slot = RouteSlotAt(a.sim, 'H', 1);
    EXPECT_EQ(slot.text.back(), 2) << "a locomotive is 20 m long";

    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, kBSP));
    EXPECT_EQ(a.Code(kBSP), "00");
    EXPECT_EQ(siding.Text(Siding::Field::Contents), "");
    EXPECT_EQ(a.Marks(kTrackBP), "@*=00753");
}

// A route that reverses on its way (a section with swapped links) still takes back the item
// it put on its end track, not the vehicles that stood there before.
TEST(RouteAnnouncements, AReversingShuntingRouteTakesBackItsOwnItem) {
    Area a;
    a.Track(kTrackBP).SetText(StationTrack::Field::Marks, "@*=00753");
    auto& siding = a.sim.track.sidings[kSidingB9];
    siding.SetText(Siding::Field::Contents, "*=11111");
    a.Clear("shunting", "BSP_", "B9", kBSP, 15);
    EXPECT_EQ(siding.Text(Siding::Field::Contents), "*=00753*=11111");
    TrackSection& t = a.sim.track.trackSections[IndexOf(4104)];
    t.Set(TrackSection::Field::Flags, t.Get(TrackSection::Field::Flags) | kSectionSwapLinks);
    EXPECT_EQ(RouteEnd(a.sim, 2, IndexOf(kBSP), 1).direction, 'L') << "the route reverses";
    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, kBSP));
    EXPECT_EQ(siding.Text(Siding::Field::Contents), "*=11111");
    EXPECT_EQ(a.Marks(kTrackBP), "@*=00753");
}

TEST(RouteAnnouncements, AShuntingGroupLeavesItsTrackWhenTheMovementStarts) {
    Area a;
    a.Track(kTrackBP).SetText(StationTrack::Field::Marks, "@*=00753");
    a.Clear("shunting", "BSP_", "B9", kBSP, 15);
    ShuntLeavesSignal(a.sim, kBSP);
    EXPECT_EQ(a.Code(kBSP), "00");
    EXPECT_EQ(a.Marks(kTrackBP), "@") << "the train mark stays";
    EXPECT_EQ(a.sim.track.sidings[kSidingB9].Text(Siding::Field::Contents), "*=00753");
}

TEST(RouteAnnouncements, NothingOnTheSideTheRouteLeavesToIsNeitherCopiedNorMarked) {
    Area a;
    // the locomotive stands on the "L" side of the train: a route towards "S" has no group
    a.Track(kTrackBP).SetText(StationTrack::Field::Marks, "*=00753@");
    a.Clear("shunting", "BSP_", "B9", kBSP, 15);
    EXPECT_EQ(a.sim.track.sidings[kSidingB9].Text(Siding::Field::Contents), "");
    EXPECT_EQ(a.Marks(kTrackBP), "*=00753@");
}

}  // namespace
}  // namespace kelvor
