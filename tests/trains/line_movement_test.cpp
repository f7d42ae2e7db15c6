// Trains on the open line: block by block, held by a taken block and started again, out of
// the area at the boundary with their points, and at a home signal until its route is set.
#include <gtest/gtest.h>

#include <string>

#include "base/element_state.h"
#include "base/sim.h"
#include "display/display_state.h"
#include "interlocking/route_tables.h"
#include "interlocking/steps.h"
#include "layout/link_completion.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "trains/route_start.h"
#include "trains/train_event_items.h"
#include "trains/train_events.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using TF = TrainRecord::Field;

int PutOn(test::AreaSim& area, const char* number, int block) {
    const int t = AllocateTrain(area.sim, test::DeliveredTrainText(number));
    EXPECT_NE(t, 0);
    EXPECT_TRUE(PlaceTrainInBlock(area.sim, t, block)) << number;
    return t;
}

// Ticks of one clock unit of the line step and the route start, until `done` or the limit.
template <class F>
int RunUntil(Sim& sim, int limit, F&& done) {
    for (int i = 1; i <= limit; ++i) {
        ++sim.run.SimClock;
        sim.run.SecondPulse = sim.run.SimClock % 10 == 0;
        LineBlockStep(sim);
        if (done()) return i;
    }
    return -1;
}

TEST(LineMovement, NextBlockFollowsTheLinksInTheLineTracksDirection) {
    test::AreaSim area;
    struct Case {
        int block;
        char direction;
        int next;
    };
    const Case cases[] = {
        {1, 'C', 2},   {2, 'C', 0},  {1, 'Z', -1}, {2, 'Z', 1},   // F2A towards A
        {4, 'C', 3},   {3, 'C', -1}, {3, 'Z', 4},  {4, 'Z', 0},   // F1A towards F (flag set)
        {5, 'C', 6},   {6, 'C', -1}, {6, 'Z', 5},  {5, 'Z', 0},   // A-G towards G
        {12, 'C', 11}, {10, 'C', 0}, {0, 'C', 0},  {99, 'C', 0},  // none
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextBlock(area.sim, c.block, c.direction), c.next) << c.block << c.direction;
}

TEST(LineMovement, ATrainRunsBlockByBlockInTheRunningTimesOfTheTable) {
    test::AreaSim area;
    const int t = PutOn(area, "41100", 1);
    const auto run1 = area.Block(1).Get(LB::RunningTime);
    const auto entry1 = area.Block(1).Get(LB::EntryTime);
    EXPECT_EQ(entry1, area.sim.run.SimClock);
    EXPECT_TRUE(StateColour::Occupied == area.Block(1).Get(LB::Colour));
    EXPECT_EQ(area.sim.track.lineTracks[1].Get(LT::TrainList, 0), t);
    EXPECT_EQ(area.sim.trains.table[t].Get(TF::PositionCode), 6001);
    // The head enters block 2 exactly when it has run through block 1.
    const int ticks =
        RunUntil(area.sim, 20000, [&] { return area.Block(2).Get(LB::BlockTrain) == t; });
    EXPECT_EQ(area.sim.run.SimClock, entry1 + run1) << ticks;
    EXPECT_EQ(area.Block(1).Get(LB::EntryTime), 0) << "the head left block 1";
    // Its running time there is the table's share of the six minutes to A.
    const int step = static_cast<int>((28 * 3.6 + 5) / 10);
    const double share =
        RunningShare(area.sim.track, 2, RunningCategoryOf("Nex ", "41100", ' '), 1, step);
    EXPECT_EQ(area.Block(2).Get(LB::RunningTime), static_cast<int>(0.94 * 6 * 600 * share));
    // The tail leaves block 1 after the train's length at its speed.
    const auto v = area.sim.trains.table[t].Get(TF::LineSpeed);
    const auto tail = area.Block(1).Get(LB::TailTime);
    EXPECT_EQ(
        tail,
        56 * 100 / (area.Block(2).Get(LB::Length) * 1000 / area.Block(2).Get(LB::RunningTime) + 1) +
            area.sim.run.SimClock);
    EXPECT_GT(v, 0);
    RunUntil(area.sim, 5000, [&] { return StateColour::Free == area.Block(1).Get(LB::Colour); });
    EXPECT_EQ(area.sim.run.SimClock, tail + 1);
    EXPECT_EQ(area.Block(1).Get(LB::BlockTrain), 0);
    EXPECT_EQ(area.Block(1).Get(LB::TailTime), 0);
    // Before the station the head stays in block 2: the route running takes it on.
    RunUntil(area.sim, 20000, [] { return false; });
    EXPECT_EQ(area.Block(2).Get(LB::BlockTrain), t);
    EXPECT_TRUE(StateColour::Occupied == area.Block(2).Get(LB::Colour));
}

// Line A2B runs blocks 7, 8, 9: a train behind a slower one waits at the end of its block,
// slowed once to 7/10, and starts again 20 to 29 seconds after the block ahead is freed.
TEST(LineMovement, AHeadHeldByATakenBlockWaitsAndStartsAgainWithADelay) {
    test::AreaSim area;
    const int slow = PutOn(area, "41100", 8);
    area.Block(8).Set(LB::RunningTime, area.Block(8).Get(LB::RunningTime) + 6000);
    const int fast = PutOn(area, "62000", 7);
    const auto v = area.sim.trains.table[fast].Get(TF::LineSpeed);
    const auto end7 = area.Block(7).Get(LB::EntryTime) + area.Block(7).Get(LB::RunningTime);
    RunUntil(area.sim, 20000, [&] { return area.sim.run.SimClock >= end7 + 1000; });
    EXPECT_EQ(area.Block(7).Get(LB::BlockTrain), fast);
    EXPECT_NE(area.Block(7).Get(LB::Flags) & kBlockWarned, 0);
    EXPECT_EQ(area.sim.trains.table[fast].Get(TF::LineSpeed), v * 7 / 10) << "once only";
    // 10 units for every second waited.
    const auto waiting = area.Block(7).Get(LB::EntryTime) + area.Block(7).Get(LB::RunningTime);
    EXPECT_NEAR(static_cast<double>(waiting), static_cast<double>(area.sim.run.SimClock), 10.0);
    // The slow train runs into block 9; when its tail frees block 8 the waiting train is
    // given its restart delay.
    RunUntil(area.sim, 20000, [&] { return StateColour::Free == area.Block(8).Get(LB::Colour); });
    const auto freed = area.sim.run.SimClock;
    const auto restart = area.Block(7).Get(LB::EntryTime) + area.Block(7).Get(LB::RunningTime);
    EXPECT_GE(restart - freed, 200 - 10);
    EXPECT_LE(restart - freed, 290 + 10);
    EXPECT_EQ(area.Block(9).Get(LB::BlockTrain), slow);
    RunUntil(area.sim, 1000, [&] { return area.Block(8).Get(LB::BlockTrain) == fast; });
    EXPECT_EQ(area.sim.run.SimClock, restart);
}

TEST(LineMovement, ATrainLeavesTheAreaAtTheBoundaryWithItsPoints) {
    test::AreaSim area;
    const int t = PutOn(area, "62000", 5);  // Vn, category 6: 10 points
    area.sim.display.score = {};
    RefreshTrainEvent(area.sim, t);
    ASSERT_EQ(area.sim.display.trainEvents[0].substr(4, 5), "62000");
    RunUntil(area.sim, 20000, [&] { return area.Block(6).Get(LB::BlockTrain) == t; });
    const auto entered = area.sim.run.SimClock;
    const auto v = area.sim.trains.table[t].Get(TF::LineSpeed);
    EXPECT_EQ(area.Block(6).Get(LB::RunningTime), 10);
    // The tail leaves block 5 ten units after the train's length at its speed, the train
    // the area ten units after that.
    EXPECT_EQ(area.Block(5).Get(LB::TailTime), 40 * 100 / v + entered + 10);
    EXPECT_EQ(area.Block(6).Get(LB::TailTime), 40 * 100 / v + entered + 20);
    RunUntil(area.sim, 5000, [&] { return SlotFree(area.sim.trains.table[t]); });
    EXPECT_EQ(area.sim.run.SimClock, 40 * 100 / v + entered + 20);
    EXPECT_EQ(area.sim.display.score.achieved, 10);
    EXPECT_EQ(area.sim.display.score.possible, 10);
    EXPECT_TRUE(area.sim.display.trainEvents[0].empty()) << "its item went with it";
    EXPECT_TRUE(StateColour::Free == area.Block(6).Get(LB::Colour));
    EXPECT_EQ(area.Block(6).Get(LB::BlockTrain), 0);
    EXPECT_EQ(area.sim.track.lineTracks[3].Get(LT::TrainCount), 0);
    EXPECT_NE(area.sim.track.lineTracks[3].Get(LT::State) & kLineChangeAllowed, 0);
    RunUntil(area.sim, 100, [] { return false; });
    EXPECT_TRUE(StateColour::Free == area.Block(5).Get(LB::Colour));
}

// The chart hears of a train leaving the area at the border point its line track leads to.
TEST(LineMovement, LeavingTheAreaIsToldAtTheBorderPoint) {
    test::AreaSim area;
    const int t = PutOn(area, "62000", 5);
    RunUntil(area.sim, 30000, [&] { return SlotFree(area.sim.trains.table[t]); });
    ASSERT_TRUE(SlotFree(area.sim.trains.table[t]));
    const auto& events = area.sim.trains.eventLog.events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, TrainEventKind::Leave);
    EXPECT_EQ(events.back().number, 62000);
    const std::string stations = area.sim.track.lineTracks[3].Text(LT::Stations);
    const char border = events.back().station;
    EXPECT_TRUE(border == TextAt(stations, 1) || border == TextAt(stations, 3)) << stations;
    const Station& s = area.sim.track.stations[border - 'A' + 1];
    EXPECT_EQ(s.Get(Station::Field::X), 0) << "a border point has no place on the diagram";
    EXPECT_EQ(s.Get(Station::Field::Y), 0);
}

TEST(LineMovement, ATrainWithAnExceptionalConsignmentIsScoredTwice) {
    test::LineSim line(1);
    std::string text = test::TrainText("41100", "Nex", 'S', "28", "40", '!');
    ASSERT_EQ(AllocateTrain(line.sim, text), 1);
    line.sim.trains.exceptionalTrains = 1;
    ASSERT_TRUE(PlaceTrainInBlock(line.sim, 1, 1));
    line.Run(1000);
    EXPECT_TRUE(SlotFree(line.sim.trains.table[1]));
    EXPECT_EQ(line.sim.display.score.achieved, 30);
    EXPECT_EQ(line.sim.display.score.possible, 30);
    EXPECT_EQ(line.sim.trains.exceptionalTrains, 0);
}

// A train brings its points when it leaves, less the delay weight of its category for
// every minute it lost in the area; a delay that is not known costs nothing.
TEST(LineMovement, DelayGainedInTheAreaIsChargedWhenTheTrainLeaves) {
    struct Case {
        const char* what;
        const char* number;
        const char* kind;
        int entryDelay;
        int delay;
        int achieved;
    };
    const Case cases[] = {
        {"EC 5 minutes more: 20 - 5 x 3", "  612", "EC", 2, 7, 5},
        {"two minutes more are not charged", "  612", "EC", 2, 4, 20},
        {"Os 4 minutes more: 15 - 4", " 3602", "Os", 0, 4, 11},
        {"no more than the points", "  612", "EC", 0, 30, 0},
        {"freight is not charged", "41100", "Nex", 0, 9, 15},
        {"unknown delay at the boundary", "  612", "EC", 2, 1000, 20},
        {"unknown delay at the entry", "  612", "EC", 1000, 9, 20},
    };
    for (const Case& c : cases) {
        test::LineSim line(1);
        ASSERT_EQ(AllocateTrain(line.sim, test::TrainText(c.number, c.kind, 'S', "28", "20")), 1);
        TrainRecord& r = line.sim.trains.table[1];
        r.Set(TF::Delay, c.delay);
        r.Set(TF::EntryDelay, c.entryDelay);
        ASSERT_TRUE(PlaceTrainInBlock(line.sim, 1, 1));
        line.Run(1000);
        EXPECT_TRUE(SlotFree(line.sim.trains.table[1])) << c.what;
        EXPECT_EQ(line.sim.display.score.achieved, c.achieved) << c.what;
    }
}

// A line of one block between a station and the boundary has no block behind its train;
// the train leaves all the same instead of staying in the block for ever.
TEST(LineMovement, ALineOfOneBlockLetsItsTrainLeave) {
    test::LineSim line(1, true);
    ASSERT_EQ(AllocateTrain(line.sim, test::TrainText("41100", "Nex", 'S', "28", "40")), 1);
    ASSERT_TRUE(PlaceTrainInBlock(line.sim, 1, 1));
    EXPECT_EQ(NextBlock(line.sim, 1, 'Z'), 0);
    line.Run(1000);
    EXPECT_TRUE(SlotFree(line.sim.trains.table[1]));
    EXPECT_EQ(line.Block(1).Get(LB::BlockTrain), 0);
    EXPECT_EQ(line.sim.track.lineTracks[1].Get(LT::TrainCount), 0);
}

TEST(LineMovement, DroppingTheFirstTrainOfAnEmptyLineChangesNothing) {
    test::LineSim line(2);
    DropFirstLineTrain(line.sim, 1);
    EXPECT_EQ(line.sim.track.lineTracks[1].Get(LT::TrainCount), 0);
    LineTrack& k = line.sim.track.lineTracks[1];
    k.Set(LT::TrainCount, 2);
    k.Set(LT::TrainList, 2, 0);
    k.Set(LT::TrainList, 3, 1);
    auto marks = k.Area(LT::Marks);
    const std::string text = "Z1Z2";
    marks[0] = 4;
    std::copy(text.begin(), text.end(), marks.begin() + 1);
    DropFirstLineTrain(line.sim, 1);
    EXPECT_EQ(k.Get(LT::TrainCount), 1);
    EXPECT_EQ(k.Get(LT::TrainList, 0), 3);
    EXPECT_EQ(k.Get(LT::TrainList, 1), 0);
    EXPECT_EQ(marks[0], 2);
    EXPECT_EQ(std::string(marks.begin() + 1, marks.begin() + 3), "Z2");
}

// 41100 comes from F to the home signal AS of station A (signal 2, block 2): it waits
// there; when the route into track 1 is set the train is given its start.
TEST(LineMovement, ATrainWaitsAtAHomeSignalAndStartsOverItsRouteOnceSet) {
    test::AreaSim area;
    const int t = PutOn(area, "41100", 2);
    const auto reached = area.Block(2).Get(LB::EntryTime) + area.Block(2).Get(LB::RunningTime);
    RunUntil(area.sim, 20000, [&] { return area.sim.run.SimClock >= reached + 300; });
    EXPECT_EQ(area.Block(2).Get(LB::BlockTrain), t) << "the train stays at the signal";
    EXPECT_TRUE(TrainWaitingAtSignal(area.sim, 1002));
    EXPECT_TRUE(TrainApproachingSignal(area.sim, 1002));
    EXPECT_FALSE(TrainWaitingAtSignal(area.sim, 1016));
    RouteStartStep(area.sim);  // no route: nothing to start
    for (const auto& line : test::AreaRoute("train", "AS", "A1")["script"])
        test::ClickScriptLine(area.sim, line.get<std::string>());
    const Signal& as = area.sim.track.signals[2];
    for (int i = 0; i < 600 && !(StateColour::TrainProceed == as.Get(Signal::Field::Aspect)); ++i) {
        ++area.sim.run.SimClock;
        TurnoutTick(area.sim);
        ProcessStationStacks(area.sim);
    }
    ASSERT_TRUE(StateColour::TrainProceed == as.Get(Signal::Field::Aspect));
    const int slot = static_cast<int>(as.Get(Signal::Field::RouteRef) % 1000);
    const RouteSlot& g = RouteSlotAt(area.sim, 'V', slot);
    ASSERT_EQ(g.trainState, 0);
    const int speedByte = static_cast<unsigned char>(g.text[g.text.size() - 2]);
    RouteStartStep(area.sim);
    EXPECT_EQ(g.trainState, 2);
    // It waited more than 20 seconds: 15 to 27 seconds more for starting, on top of the
    // line train's second; its speed is held to 11 m/s.
    EXPECT_GE(g.startTime, area.sim.run.SimClock + 10 + 150);
    EXPECT_LE(g.startTime, area.sim.run.SimClock + 10 + 270);
    EXPECT_GE(speedByte, 12);
    EXPECT_EQ(g.speed, 11);
    EXPECT_EQ(static_cast<unsigned char>(g.text[g.text.size() - 2]), 11);
    EXPECT_EQ(g.speedCap, 28);
    EXPECT_EQ(static_cast<unsigned char>(g.text.back()), 56) << "the train's length";
    // Decided once: the next tick leaves the slot as it is.
    const auto start = g.startTime;
    RouteStartStep(area.sim);
    EXPECT_EQ(g.startTime, start);
}

// A train whose text has no top speed is not given a route speed of 0 m/s (the route
// running divides by it): the route's own speed stands.
TEST(LineMovement, ATrainWithoutATopSpeedKeepsTheRouteSpeed) {
    test::AreaSim area;
    std::string text = test::DeliveredTrainText("41100");
    text[19] = ' ';
    text[20] = ' ';
    const int t = AllocateTrain(area.sim, text);
    ASSERT_TRUE(PlaceTrainInBlock(area.sim, t, 2));
    const auto reached = area.Block(2).Get(LB::EntryTime) + area.Block(2).Get(LB::RunningTime);
    RunUntil(area.sim, 20000, [&] { return area.sim.run.SimClock >= reached + 1; });
    for (const auto& line : test::AreaRoute("train", "AS", "A1")["script"])
        test::ClickScriptLine(area.sim, line.get<std::string>());
    const Signal& as = area.sim.track.signals[2];
    for (int i = 0; i < 600 && !(StateColour::TrainProceed == as.Get(Signal::Field::Aspect)); ++i) {
        ++area.sim.run.SimClock;
        TurnoutTick(area.sim);
        ProcessStationStacks(area.sim);
    }
    const RouteSlot& g =
        RouteSlotAt(area.sim, 'V', static_cast<int>(as.Get(Signal::Field::RouteRef) % 1000));
    const int routeSpeed = static_cast<unsigned char>(g.text[g.text.size() - 2]);
    // A train that waited more than 20 seconds starts at 11 m/s at most.
    const bool waited = reached + 200 < area.sim.run.SimClock;
    const int expected = waited && routeSpeed >= 12 ? 11 : routeSpeed;
    RouteStartStep(area.sim);
    EXPECT_EQ(g.trainState, 2);
    EXPECT_GT(g.speed, 0);
    EXPECT_EQ(g.speed, expected);
    EXPECT_EQ(g.speedCap, 0);
}

TEST(LineMovement, DepartureFromAStationWaitsForTheDepartureTimeAndTheDirection) {
    test::AreaSim area;
    const int t = AllocateTrain(area.sim, test::DeliveredTrainText("41100"));  // "S"
    TrainRecord& r = area.sim.trains.table[t];
    std::string text = r.Text(TF::Text);
    // Signal 4 (AS1) leaves track A1 towards "S"; signal 3 (AL1) towards "L".
    EXPECT_FALSE(DepartureAllowed(area.sim, 4, t)) << "departure time not reached";
    text[27] = 'T';
    r.SetText(TF::Text, text);
    EXPECT_TRUE(DepartureAllowed(area.sim, 4, t));
    EXPECT_FALSE(DepartureAllowed(area.sim, 3, t)) << "the other direction";
    text[22] = 'A';
    r.SetText(TF::Text, text);
    EXPECT_TRUE(DepartureAllowed(area.sim, 3, t));
    // A train running on the line has no departure time to wait for.
    text[27] = ' ';
    text[22] = 'S';
    r.SetText(TF::Text, text);
    EXPECT_TRUE(DepartureAllowed(area.sim, 2, t));
}

}  // namespace
}  // namespace kelvor
