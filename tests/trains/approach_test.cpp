// Trains on the line approaching the home signal AS of KLH (signal 2, in front of it block
// 2 of line track 1 from Lipník): warned of the caution aspect, stopped and penalised once
// at the signal at stop; nothing for a block that holds no waiting head.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "trains/approach.h"
#include "trains/score_fixture.h"
#include "trains/steps.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;

const std::string kNoRoute = std::string(" NEMÁ POSTAVENU JÍZDNÍ CESTU."_w);
const std::string kCaution = std::string(" SE BLÍŽÍ K NÁVĚSTI \"VÝSTRAHA\"."_w);

int Colour(const Sim& sim, int colour) {
    int n = 0;
    for (int y = 0; y < sim.surface.height; ++y) {
        for (int x = 0; x < sim.surface.width; ++x)
            n += PixelColourIndex(sim.surface, x, y) == colour ? 1 : 0;
    }
    return n;
}

bool LeaderRed(const Sim& sim) {
    return (sim.track.lineTracks[1].Get(LT::SecondState) & kLineLeaderMark) != 0;
}

// The train approaching the block in front of the signal is warned 12 seconds before its
// head gets there, once; the signal's line turns yellow; nothing is paid yet.
TEST(Approach, ATrainBeforeTheBlockOfTheSignalIsWarnedOfTheCaution) {
    test::ScoredArea a;
    const int t = a.TrainInBlock("  920", "R", 1);
    const auto reach = a.area.Block(1).Get(LB::EntryTime) + a.area.Block(1).Get(LB::RunningTime);
    while (a.sim.run.SimClock < reach - 121)
        a.area.Tick();
    EXPECT_EQ(a.sim.display.messageLines, 0) << "not before";
    EXPECT_EQ(Colour(a.sim, 14), 0);
    a.area.Ticks(2);
    EXPECT_NE(a.area.Block(1).Get(LB::Flags) & kBlockWarned, 0);
    ASSERT_EQ(a.sim.display.messageLines, 1);
    EXPECT_EQ(a.Lines()[0], "VL.920" + kCaution);
    EXPECT_GT(Colour(a.sim, 14), 0) << "the first train's label in yellow";
    EXPECT_FALSE(LeaderRed(a.sim));
    EXPECT_EQ(a.Points(t), 18);
    EXPECT_TRUE(a.Diary().empty());
}

// In the block before the signal the train is warned (and slowed by 15 seconds) a braking
// time before the signal, then stopped and penalised; once for the train and block.
TEST(Approach, AtTheSignalAtStopTheTrainIsWarnedThenPenalisedOnce) {
    test::ScoredArea a;
    const int t = a.TrainInBlock("  920", "R", 2);
    const LineBlock& b = a.area.Block(2);
    const auto run = b.Get(LB::RunningTime);
    while ((b.Get(LB::Flags) & kBlockWarned) == 0)
        a.area.Tick();
    EXPECT_EQ(b.Get(LB::RunningTime), run + 150);
    EXPECT_EQ(a.Lines()[0], "VL.920" + kCaution);
    EXPECT_EQ(a.Points(t), 18);
    while ((b.Get(LB::Flags) & kBlockStopPenalty) == 0)
        a.area.Tick();
    EXPECT_EQ(a.Lines()[1], "VL.920" + kNoRoute);
    EXPECT_EQ(a.Points(t), 15);
    EXPECT_TRUE(LeaderRed(a.sim));
    EXPECT_EQ(a.Sounds(), std::vector<std::string>{"zv3.wav"});
    a.area.Ticks(3000);
    EXPECT_EQ(a.Points(t), 15) << "once";
    EXPECT_EQ(a.Diary().size(), 1u);
    EXPECT_EQ(a.sim.display.messageLines, 2);
}

// A block in front of a signal without the room to brake: the train that runs in is
// stopped and penalised at once.
TEST(Approach, ABlockWithoutBrakingRoomStopsItsTrainAtOnce) {
    test::ScoredArea a;
    LineBlock& b = a.area.Block(2);
    b.Set(LB::Flags, b.Get(LB::Flags) & ~kBlockAtSignal);
    const int t = a.TrainInBlock("  920", "R", 2);
    const auto run = b.Get(LB::RunningTime);
    ApproachStep(a.sim);
    EXPECT_EQ(b.Get(LB::RunningTime), run + 150);
    EXPECT_NE(b.Get(LB::Flags) & kBlockWarned, 0);
    EXPECT_EQ(a.Points(t), 15);
    EXPECT_EQ(a.Lines()[0], "VL.920" + kNoRoute);
    EXPECT_TRUE(LeaderRed(a.sim));
    ApproachStep(a.sim);
    EXPECT_EQ(a.Points(t), 15) << "once";
}

// Nothing is told or paid where no head waits: a block drawn occupied without a train, a
// line whose checks are off, a signal that shows proceed.
TEST(Approach, NothingIsToldWithoutAHeadWaitingAtASignalAtStop) {
    struct Case {
        const char* what;
        void (*prepare)(test::ScoredArea& a, int train);
    };
    const Case cases[] = {
        {"an occupied block without its train",
         [](test::ScoredArea& a, int) { a.area.Block(2).Set(LB::BlockTrain, 0); }},
        {"a train slot that is free", [](test::ScoredArea& a, int t) { ClearTrainSlot(a.sim, t); }},
        {"checks off on the line",
         [](test::ScoredArea& a, int) {
             LineTrack& k = a.sim.track.lineTracks[1];
             k.Set(LT::Flags, k.Get(LT::Flags) | kLineDataNoApproachChecks);
         }},
        {"the signal shows proceed",
         [](test::ScoredArea& a, int) { a.area.Sig(1002).Set(Signal::Field::Aspect, 10); }},
        {"the head has started into the route",
         [](test::ScoredArea& a, int t) {
             RouteSlot& g = RouteSlotAt(a.sim, 'V', 1);
             g.text = "300240064007" + std::string("\x02\x0b\x14");
             g.train = static_cast<std::uint16_t>(t);
             g.head = 2;
         }},
    };
    for (const Case& c : cases) {
        test::ScoredArea a;
        const int t = a.TrainInBlock("  920", "R", 2);
        const int points = a.Points(t);
        c.prepare(a, t);
        LineBlock& b = a.area.Block(2);
        const auto run = b.Get(LB::RunningTime);
        a.sim.run.SimClock = static_cast<std::int32_t>(b.Get(LB::EntryTime) + run + 10);
        ApproachStep(a.sim);
        EXPECT_EQ(a.sim.display.messageLines, 0) << c.what;
        EXPECT_TRUE(a.Diary().empty()) << c.what;
        EXPECT_EQ(b.Get(LB::RunningTime), run) << c.what;
        EXPECT_EQ(b.Get(LB::Flags) & (kBlockWarned | kBlockStopPenalty), 0) << c.what;
        if (!SlotFree(a.sim.trains.table[t])) {
            EXPECT_EQ(a.Points(t), points) << c.what;
        }
    }
}

// The tail of a train left in the block before, or a block drawn occupied without a head
// in it, is no train approaching: no warning for train 0.
TEST(Approach, ABlockBeforeWithoutAHeadWarnsNoOne) {
    test::ScoredArea a;
    DrawLineBlock(a.sim, 1, StateColour::Occupied);
    a.sim.run.SimClock = 5000;
    ApproachStep(a.sim);
    EXPECT_EQ(a.sim.display.messageLines, 0);
    EXPECT_EQ(a.area.Block(1).Get(LB::Flags) & kBlockWarned, 0);
}

// The braking time comes from the block's running time over its length; a block of no
// length has nothing to brake over and gives the bare 10 units instead of a division by 0.
TEST(Approach, TheBrakingTimeOfABlockWithoutLengthIsTheMinimum) {
    for (const int length : {18, 0}) {
        test::ScoredArea a;
        const int t = a.TrainInBlock("  920", "R", 2);
        LineBlock& b = a.area.Block(2);
        b.Set(LB::Length, length);
        LineTrackExtra& x = a.sim.track.lineTrackExtras[1];
        x.Set(LineTrackExtra::Field::BrakingTime, 0);
        a.sim.run.SimClock = static_cast<std::int32_t>(b.Get(LB::EntryTime) + 10);
        ApproachStep(a.sim);
        const auto distance = x.Get(LineTrackExtra::Field::BrakingDistance);
        const auto expected =
            length == 0 ? 10 : distance * b.Get(LB::RunningTime) / (length * 100) + 10;
        EXPECT_EQ(x.Get(LineTrackExtra::Field::BrakingTime), expected) << length;
        EXPECT_EQ(a.Points(t), 18) << "far from the signal yet";
    }
}

}  // namespace
}  // namespace kelvor
