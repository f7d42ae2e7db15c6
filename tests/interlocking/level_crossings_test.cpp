// Level crossings on the delivered area: crossing A (X1, "DPř1", 40 s warning, barriers)
// lies on section D_a1 just behind Dubnice's entry signal DS, at the end of the line from
// Březová (blocks BD1a 3013 and BD1b 3014). A route DS -> D2 passes it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_movement.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using LC = LevelCrossing::Field;
using TS = TrackSection::Field;
using LB = LineBlock::Field;

constexpr int kDS = 1022;
constexpr int kDa1 = 120;  // section D_a1, 4120
constexpr int kBD1a = 13;
constexpr int kBD1b = 14;
constexpr int kWarning = 400;  // 40 s in clock units

struct CrossingArea : test::AreaSim {
    CrossingArea() { sim.settings[Setting::LevelCrossings] = 1; }
    LevelCrossing& X() { return sim.track.levelCrossings[1]; }
    std::int64_t Flags() { return X().Get(LC::Flags); }
    bool Closed() { return (Flags() & kCrossingClosed) != 0; }
    bool Warning() { return (Flags() & kCrossingWarning) != 0; }
    int Da1() { return SectionColour(4000 + kDa1); }
    RouteSlot& RouteSlotOf() {
        return RouteSlotAt(sim, 'V', static_cast<int>(std::abs(RouteRef(kDS)) % 1000));
    }

    // Train 3602 (Os, Březová -> Dubnice) with its head in the block.
    int PutTrain(int block) {
        const int t = AllocateTrain(sim, test::DeliveredTrainText("3602"));
        EXPECT_TRUE(PlaceTrainInBlock(sim, t, block));
        return t;
    }
    // Ticks until the train in BD1b has run through it and waits at DS.
    void UntilWaitingAtDS() {
        for (int i = 0; i < 3000 && !sim.ask.TrainWaitingAtSignal(sim, kDS); ++i)
            Tick();
        ASSERT_TRUE(sim.ask.TrainWaitingAtSignal(sim, kDS));
    }
    void SetRouteIntoD2() {
        Select("train", "DS", "D2");
        ASSERT_TRUE(TickUntilSet(kDS));
    }
    // Ticks until the condition holds, at most `limit` ticks; whether it did.
    template <typename F>
    bool TickUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            Tick();
        return done();
    }
    void Command(std::string text) {
        const std::string shown = (text[0] == 'U' ? "UZ PZZ " : "ZUZ PZZ ") + text.substr(1);
        PushRouteCommand(sim, 'D', {text, "", "", ""}, shown, false, kCommandCrossing);
    }
};

// A train waits at DS; its route requests the crossing, which flashes for its whole warning
// time while DS stays at stop; DS clears the moment the crossing is closed; the crossing
// stays closed while the train runs over it and opens once it has passed.
TEST(LevelCrossings, ARouteClosesItsCrossingBeforeItsSignalClearsAndItOpensBehindTheTrain) {
    CrossingArea a;
    a.PutTrain(kBD1b);
    a.UntilWaitingAtDS();
    a.SetRouteIntoD2();
    const std::int32_t setAt = a.sim.run.SimClock;
    ASSERT_TRUE(a.Warning());
    EXPECT_EQ(a.X().Get(LC::ClosingTime), setAt + kWarning);
    EXPECT_EQ(a.Aspect(kDS), 8);
    EXPECT_EQ(a.RouteSlotOf().crossings, "A");

    std::set<std::int64_t> drawn;
    while (a.sim.run.SimClock < setAt + kWarning - 1) {
        a.Tick();
        drawn.insert(a.X().Get(LC::Colour));
        ASSERT_EQ(a.Aspect(kDS), 8) << "at " << a.sim.run.SimClock - setAt;
        ASSERT_FALSE(a.Closed());
    }
    EXPECT_EQ(drawn, (std::set<std::int64_t>{0, 8})) << "the lights flash";
    a.Tick();
    EXPECT_TRUE(a.Closed());
    EXPECT_FALSE(a.Warning());
    EXPECT_EQ(a.Aspect(kDS), 10) << "cleared as the crossing closes";

    ASSERT_TRUE(a.TickUntil([&] { return a.Da1() == 12; }, 2000)) << "the train runs in";
    EXPECT_TRUE(a.Closed());
    EXPECT_GE(a.X().Get(LC::HoldCount), 1);
    ASSERT_TRUE(a.TickUntil([&] { return a.Da1() == 8; }, 3000)) << "and on";
    EXPECT_TRUE(a.TickUntil([&] { return a.Flags() == 0; }, 100)) << "open behind the train";
    EXPECT_EQ(a.X().Get(LC::HoldCount), 0);
    EXPECT_EQ(a.X().Get(LC::ClosingTime), kNever);
}

// A train far out on the line: the signal clears at once, the crossing is requested only
// when the train comes within its warning time, and it is closed before the train is on it.
TEST(LevelCrossings, ADistantTrainGetsItsSignalAtOnceAndTheCrossingClosesInTime) {
    CrossingArea a;
    a.PutTrain(kBD1a);
    a.Ticks(20);
    a.SetRouteIntoD2();
    a.Ticks(2);
    EXPECT_EQ(a.Aspect(kDS), 10);
    EXPECT_EQ(a.Flags(), 0) << "no need to close yet";
    EXPECT_EQ(a.Sig(kDS).Get(Signal::Field::ClearingLimit), 40 + 6);
    EXPECT_EQ(a.RouteSlotOf().crossingsToClose, "A");

    bool warnedBeforeTheTrain = false;
    while (a.Da1() != 12 && a.sim.run.SimClock < 20000) {
        a.Tick();
        if (a.Warning()) warnedBeforeTheTrain = true;
        // Never requested while the train is still more than a warning away.
        if (a.Flags() == 0) {
            ASSERT_GE(TimeToSection(a.sim, kDa1), 40 + 6) << "at " << a.sim.run.SimClock;
        }
    }
    ASSERT_EQ(a.Da1(), 12);
    EXPECT_TRUE(warnedBeforeTheTrain);
    EXPECT_TRUE(a.Closed()) << "closed before the train reaches it";
}

// "UZ PZZ A" closes the crossing through its warning; it stays closed after a train has
// passed until "ZUZ PZZ A" opens it.
TEST(LevelCrossings, ACrossingClosedByCommandStaysClosedUntilOpenedByCommand) {
    CrossingArea a;
    a.Command("UA");
    ASSERT_TRUE(a.TickUntil([&] { return a.Warning(); }, 300));
    EXPECT_EQ(a.X().Get(LC::Colour) == 0 || a.X().Get(LC::Colour) == 15, true);
    ASSERT_TRUE(a.TickUntil([&] { return a.Closed(); }, kWarning + 10));
    EXPECT_EQ(a.X().Get(LC::Colour), 15) << "white while the dispatcher holds it";

    a.PutTrain(kBD1b);
    a.UntilWaitingAtDS();
    a.SetRouteIntoD2();
    a.Ticks(2);
    EXPECT_EQ(a.Aspect(kDS), 10) << "closed already: the signal clears";
    ASSERT_TRUE(a.TickUntil([&] { return a.Da1() == 12; }, 2000));
    ASSERT_TRUE(a.TickUntil([&] { return a.Da1() == 8; }, 3000));
    a.Ticks(500);
    EXPECT_TRUE(a.Closed());
    EXPECT_EQ(a.X().Get(LC::HoldCount), 0);

    a.Command("ZA");
    ASSERT_TRUE(a.TickUntil([&] { return a.Flags() == 0; }, 300));
    EXPECT_EQ(a.X().Get(LC::Colour), 8);
}

// Opening by command while a train stands on the approach leaves the crossing closed until
// the train has gone.
TEST(LevelCrossings, OpeningByCommandWaitsForATrainOnTheApproach) {
    CrossingArea a;
    a.X().Set(LC::Flags, kCrossingClosed | kCrossingByCommand);
    DrawTrackSection(a.sim, kDa1, StateColour::Occupied);
    a.Ticks(100);
    EXPECT_EQ(a.X().Get(LC::HoldCount), 1);
    RunCrossingCommand(a.sim, 'Z', 'A');
    EXPECT_TRUE(a.Closed());
    a.Ticks(200);
    EXPECT_TRUE(a.Closed()) << "held by the occupied section";
    DrawTrackSection(a.sim, kDa1, StateColour::Free);
    EXPECT_TRUE(a.TickUntil([&] { return a.Flags() == 0; }, 100));
}

// A route cancelled while its crossing is still warning gives the crossing back: it opens,
// and its hold count does not wrap below 0 however many releases count it.
TEST(LevelCrossings, ACancelledRouteLetsItsCrossingOpenAndTheHoldsStayAtZero) {
    CrossingArea a;
    a.PutTrain(kBD1b);
    a.UntilWaitingAtDS();
    a.SetRouteIntoD2();
    ASSERT_TRUE(a.Warning());
    a.Ticks(100);
    ASSERT_EQ(a.X().Get(LC::HoldCount), 1);
    const RouteSlot kept = a.RouteSlotOf();
    ReleaseRoute(a.sim, kDS);
    EXPECT_EQ(a.X().Get(LC::HoldCount), 0);
    CountReleasedCrossings(a.sim, kept);
    EXPECT_EQ(a.X().Get(LC::HoldCount), 0) << "not below 0";
    EXPECT_TRUE(a.TickUntil([&] { return a.Flags() == 0; }, 100));
    a.Ticks(kWarning);
    EXPECT_EQ(a.Flags(), 0) << "nothing closes it again";
    EXPECT_EQ(a.Aspect(kDS), 8);
}

// Switched off, the crossings are drawn black and no section names one: a route over the
// crossing's section clears its signal at once for a train waiting right at it.
TEST(LevelCrossings, SwitchedOffNoRouteWaitsAndTheCrossingsAreBlack) {
    CrossingArea a;
    DrawLevelCrossing(a.sim, 1, 8);
    a.sim.settings[Setting::LevelCrossings] = 0;
    StartRunCrossings(a.sim, true);
    EXPECT_EQ(a.sim.track.trackSections[kDa1].Get(TS::Turnout2), 0);
    EXPECT_EQ(CrossingOfSection(a.sim, kDa1), 0);
    const int x = static_cast<int>(a.X().Get(LC::X));
    const int y = static_cast<int>(a.X().Get(LC::Y));
    EXPECT_EQ(a.Pixel(x, y + 5), 0);
    EXPECT_EQ(a.X().Get(LC::Colour), 0);

    a.PutTrain(kBD1b);
    a.UntilWaitingAtDS();
    a.SetRouteIntoD2();
    EXPECT_EQ(a.Aspect(kDS), 10) << "cleared with the route";
    a.Ticks(300);
    EXPECT_EQ(a.Flags(), 0);
    EXPECT_EQ(a.X().Get(LC::Colour), 0);
}

// At the start of a run a crossing whose approach is occupied is closed, held once; the
// others are drawn grey (white when the dispatcher holds them).
TEST(LevelCrossings, AFreshStartClosesACrossingOnAnOccupiedApproach) {
    CrossingArea a;
    a.sim.track.trackSections[kDa1].Set(TS::Colour, 12);
    a.sim.track.levelCrossings[2].Set(LC::Flags, kCrossingByCommand);
    StartRunCrossings(a.sim, true);
    EXPECT_TRUE(a.Closed());
    EXPECT_EQ(a.X().Get(LC::HoldCount), 1);
    EXPECT_EQ(a.X().Get(LC::Colour), 8);
    EXPECT_EQ(a.sim.track.levelCrossings[2].Get(LC::Colour), 15);
    // Restored, the situation's own state stands.
    CrossingArea b;
    b.sim.track.trackSections[kDa1].Set(TS::Colour, 12);
    StartRunCrossings(b.sim, false);
    EXPECT_FALSE(b.Closed());
}

// The estimate of the train's time to the crossing's section, by where the train is.
TEST(LevelCrossings, TimeToSectionFollowsTheNearestTrain) {
    CrossingArea a;
    EXPECT_GE(TimeToSection(a.sim, kDa1), 100) << "no route: no train comes";
    EXPECT_TRUE(CrossingApproachOk(a.sim, kDa1));
    a.SetRouteIntoD2();
    const LineBlock& bd1a = a.Block(kBD1a);
    const LineBlock& bd1b = a.Block(kBD1b);
    const int free = static_cast<int>(bd1a.Get(LB::Length) * 100 / bd1a.Get(LB::SpeedLimit) +
                                      bd1b.Get(LB::Length) * 100 / bd1b.Get(LB::SpeedLimit)) +
                     100;
    EXPECT_EQ(TimeToSection(a.sim, kDa1), free) << "the free line and the way beyond";
    EXPECT_TRUE(CrossingApproachOk(a.sim, kDa1));

    a.PutTrain(kBD1b);
    const auto left = (bd1b.Get(LB::EntryTime) + bd1b.Get(LB::RunningTime) - a.sim.run.SimClock);
    EXPECT_EQ(TimeToSection(a.sim, kDa1), left / 10) << "the time left in the block";
    a.UntilWaitingAtDS();
    EXPECT_EQ(TimeToSection(a.sim, kDa1), 0) << "waiting at the signal";
    EXPECT_FALSE(CrossingApproachOk(a.sim, kDa1));
    a.sim.track.trackSections[kDa1].Set(TS::Colour, 12);
    EXPECT_EQ(TimeToSection(a.sim, kDa1), 0) << "on the section";
}

// A train standing at an exit signal counts as near once it may leave, and as far as the
// rest of its stop before.
TEST(LevelCrossings, ATrainAtItsPlatformIsAsFarAsTheRestOfItsStop) {
    CrossingArea a;
    a.Select("train", "DL1", "BD1");
    ASSERT_TRUE(a.TickUntilSet(1023));
    StationTrack& d1 = a.sim.track.stationTracks[9];
    ASSERT_EQ(d1.Text(StationTrack::Field::Name).substr(0, 2), "D1");
    DrawTrackSection(a.sim, 131, StateColour::Occupied);  // the section at DL1
    d1.Set(StationTrack::Field::Train, 1);
    d1.Set(StationTrack::Field::ReadyTime, kNever);
    const int near = TimeToSection(a.sim, kDa1);
    EXPECT_LT(near, 40 + 6);
    d1.Set(StationTrack::Field::ReadyTime, a.sim.run.SimClock + 1200);
    EXPECT_EQ(TimeToSection(a.sim, kDa1), near + 120);
    d1.Set(StationTrack::Field::ReadyTime, a.sim.run.SimClock - 5);
    EXPECT_EQ(TimeToSection(a.sim, kDa1), near);
}

// Damaged speeds divide by nothing: a route speed of 0 and a block speed of 0 give finite
// estimates that still grow with the distance.
TEST(LevelCrossings, ZeroSpeedsGiveAFiniteEstimate) {
    CrossingArea a;
    a.SetRouteIntoD2();
    RouteSlot& slot = a.RouteSlotOf();
    slot.text[slot.text.size() - 2] = '\0';
    a.Block(kBD1a).Set(LB::SpeedLimit, 0);
    const int atCrossing = TimeToSection(a.sim, kDa1);
    const int beyond = TimeToSection(a.sim, kDa1 + 1);  // D_a2, one section further
    EXPECT_GT(atCrossing, 0);
    EXPECT_GE(beyond, atCrossing);
    EXPECT_LE(beyond, 1000);
}

// The mouse resting on the crossing shows it in the crossing view, which goes away like a
// signal view 300 clock units later.
TEST(LevelCrossings, TheRestingMouseShowsTheCrossingView) {
    CrossingArea a;
    a.sim.settings[Setting::SignalDisplay] = 1;
    const int x = static_cast<int>(a.X().Get(LC::X));
    const int y = static_cast<int>(a.X().Get(LC::Y));
    EXPECT_EQ(CrossingAt(a.sim, x + 1, y + 5), 1);
    EXPECT_EQ(CrossingAt(a.sim, x + 1, y + 40), 0);
    a.sim.mouse.x = x + 1;
    a.sim.mouse.y = y + 5;
    a.Ticks(5);
    const SignalView& v = a.sim.interlocking.signalView;
    EXPECT_EQ(v.kind, kCrossingViewKind);
    EXPECT_EQ(v.index, 1);
    EXPECT_EQ(a.Pixel(350, 40), 11) << "the sky of the view";
    a.Ticks(300);
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(a.Pixel(350, 40), 0);
}

// Every intended route over a crossing on an idle area with the crossings on: no train
// comes, so its signal clears within a minute and the crossing stays open.
TEST(LevelCrossings, EveryRouteOverACrossingClearsItsSignalOnAnIdleArea) {
    int tried = 0;
    for (const auto& route : test::AreaRouteTable()) {
        const std::vector<int> chain = route["chain"].get<std::vector<int>>();
        bool over = false;
        for (const int code : chain) {
            over = over || (KindOf(code) == CodeKind::kTrackSection &&
                            CrossingOfSection(test::AreaSim().sim, IndexOf(code)) != 0);
        }
        if (!over) continue;
        const std::string what = route["kind"].get<std::string>() + " " +
                                 route["signal"].get<std::string>() + " -> " +
                                 route["to"].get<std::string>();
        CrossingArea a;
        for (const auto& line : route["script"])
            a.Click(line.get<std::string>());
        const int cleared = route["kind"] == "train" ? 10 : 15;
        EXPECT_TRUE(a.TickUntil([&] { return a.Aspect(chain.front()) == cleared; }, 600)) << what;
        for (int k = 1; k <= 2; ++k)
            EXPECT_EQ(a.sim.track.levelCrossings[k].Get(LC::Flags), 0) << what;
        ++tried;
    }
    // Into three tracks from each entry signal (DS, ES) as train and shunting routes, and the
    // three departures over each crossing onto the line.
    EXPECT_EQ(tried, 18);
}

// A departure over the crossing is set ahead of the train (DL1 -> BD1, cleared at once: no
// train is near). The train from Hradečná waits at DL: once its route into D1 is set, the
// estimate follows the routes back to it, and the crossing behind DL1 is requested for it
// and held closed while it stands at DL1.
TEST(LevelCrossings, AChainOfRoutesBringsTheTrainsCrossingDownInTime) {
    CrossingArea a;
    constexpr int kDL = 1029;
    constexpr int kDL1 = 1023;
    a.Select("train", "DL1", "BD1");
    ASSERT_TRUE(a.TickUntil([&] { return a.Aspect(kDL1) == 10; }, 600));
    EXPECT_EQ(a.Flags(), 0);

    const int t = AllocateTrain(a.sim, test::DeliveredTrainText("3603"));
    ASSERT_TRUE(PlaceTrainInBlock(a.sim, t, 15));
    ASSERT_TRUE(a.TickUntil([&] { return a.sim.ask.TrainWaitingAtSignal(a.sim, kDL); }, 3000));
    EXPECT_EQ(a.Flags(), 0) << "the train is not on its way to the crossing yet";
    a.Select("train", "DL", "D1");
    ASSERT_TRUE(a.TickUntilSet(kDL));
    // With the route into D1 the train is within the crossing's warning of it: the crossing
    // closes, and stays closed while the train stands on D1 in front of DL1.
    ASSERT_TRUE(a.TickUntil([&] { return a.Warning(); }, 5));
    EXPECT_LT(TimeToSection(a.sim, kDa1), 40 + 6);
    EXPECT_GT(TimeToSection(a.sim, kDa1), 0);
    ASSERT_TRUE(a.TickUntil([&] { return a.Closed(); }, kWarning + 10));
    EXPECT_EQ(a.Aspect(kDL), 10);
    ASSERT_TRUE(a.TickUntil([&] { return a.SectionColour(4131) == 12; }, 3000));
    a.Ticks(1000);
    EXPECT_TRUE(a.Closed()) << "held for the train at DL1";
    EXPECT_GE(a.X().Get(LC::HoldCount), 1);
}

}  // namespace
}  // namespace kelvor
