// The train record, the speed and running-time rules of a train on a block, and the
// categories.
#include <gtest/gtest.h>

#include <string>

#include "base/sim.h"
#include "display/display_state.h"
#include "layout/link_completion.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "traffic/traffic_state.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using TF = TrainRecord::Field;
using LB = LineBlock::Field;

TEST(TrainTable, EverySlotOfTheLoadedAreaIsClearedAndCounted) {
    test::AreaSim area;
    const TrackModel& m = area.sim.track;
    EXPECT_EQ(m.trainSlotCount, m.stationTracks.Count() + m.lineBlocks.Count());
    ASSERT_EQ(area.sim.trains.table.Count(), m.trainSlotCount);
    for (const TrainRecord& r : area.sim.trains.table) {
        EXPECT_TRUE(SlotFree(r));
        EXPECT_EQ(r.Get(TF::LineSpeed), 0);
        EXPECT_EQ(r.Get(TF::PositionCode), 0);
        EXPECT_EQ(r.Get(TF::Flags), 1);
        EXPECT_EQ(r.Get(TF::LocomotiveRef), -1);
        EXPECT_EQ(r.Get(TF::TractionUnits), 1);
        EXPECT_EQ(r.Area(TF::Reserved133)[0], 0xFF);
        EXPECT_EQ(r.Get(TF::Delay), 1000);
        EXPECT_EQ(r.Get(TF::EntryDelay), 1000);
        EXPECT_EQ(r.Get(TF::ExcusedDelay), 0);
        EXPECT_EQ(r.Get(TF::SpeedPercent), 100);
        EXPECT_EQ(r.Char(TF::SequenceChar), ' ');
        EXPECT_EQ(r.Char(TF::LastStation), ' ');
    }
}

// The load of the topology sizes the table and frees every slot; the end of the run empties
// it.
TEST(TrainTable, TheLoadOfTheTopologySizesTheTableAndTheEndOfTheRunEmptiesIt) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    HeadlessPlatform platform;
    Sim sim(platform, dir.path(), "04");
    sim.trains.table = RecordArray<TrainRecord>(2);  // a train of an earlier run
    sim.trains.table[1].SetText(TF::Text, "  612");
    ASSERT_TRUE(LoadTopology(sim));
    ASSERT_EQ(sim.trains.table.Count(), sim.track.trainSlotCount);
    for (const TrainRecord& r : sim.trains.table)
        EXPECT_TRUE(SlotFree(r));
    FreeTopology(sim);
    EXPECT_EQ(sim.trains.table.Count(), 0u);
}

TEST(TrainTable, ClearTrainSlotForgetsEverythingTheTrainHad) {
    test::LineSim line(2);
    TrainRecord& r = line.Train(2, test::TrainText("612", "R", 'S', "28"), -3);
    r.Set(TF::Points, 17);
    r.Set(TF::SpeedPercent, 40);
    r.Set(TF::Flags, 0x50);
    ClearTrainSlot(line.sim, 2);
    TrainRecord cleared;
    ClearTrainRecord(cleared);
    EXPECT_EQ(line.sim.trains.table[2], cleared);
    ClearTrainSlot(line.sim, 0);  // no train: nothing to clear, nothing thrown
    ClearTrainSlot(line.sim, 4);
}

TEST(TrainTable, LengthAndTopSpeedReadALetterAsTens) {
    test::LineSim line(1);
    line.Train(1, test::TrainText("612", "R", 'S', "A5", "62"));
    EXPECT_EQ(TrainTopSpeed(line.sim, 1), 105);
    EXPECT_EQ(TrainLength(line.sim, 1), 62);
    line.Train(2, "  612");  // a text too short for the fields reads blanks
    EXPECT_EQ(TrainTopSpeed(line.sim, 2), 0);
    EXPECT_EQ(TrainLength(line.sim, 2), 0);
    EXPECT_EQ(TrainLength(line.sim, 0), 0);
}

TEST(TrainTable, FindItineraryStationLooksOnlyAtTheLettersOfTheCells) {
    // "B" stands as a minute byte at position 2 and as a letter at position 7.
    const std::string cells(
        "AB\x01"
        "C\x02\x00"
        "B\x03\x01",
        9);
    EXPECT_EQ(FindItineraryStation('A', cells), 1);
    EXPECT_EQ(FindItineraryStation('B', cells), 7);
    EXPECT_EQ(FindItineraryStation('D', cells), 0);
    EXPECT_EQ(FindItineraryStation('A', ""), 0);
}

TEST(TrainTable, RunningCategories) {
    struct Case {
        const char* kind;
        const char* number;
        char banking;
        int category;
    };
    const Case cases[] = {
        {"R  z", "  612", '#', 1}, {"Os z", " 3602", ' ', 4}, {"R  z", "  612", ' ', 3},
        {"Lv  ", "71001", ' ', 6}, {"Ex  ", "  612", ' ', 2}, {"Nex ", "41100", ' ', 5},
        {"Pn  ", "29999", ' ', 2}, {"Pn  ", "30000", ' ', 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunningCategoryOf(c.kind, c.number, c.banking), c.category) << c.kind << c.number;
}

TEST(TrainTable, SpeedOnABlock) {
    struct Case {
        const char* what;
        const char* number;
        const char* kind;
        char direction;
        const char* top;
        char banking;
        int delay;
        int gradient;
        int limit;
        std::uint16_t flags;
        int speed;
    };
    const Case cases[] = {
        {"on time, level: 28 + 0.499 is cut", "  612", "R   ", 'S', "28", ' ', 0, 0, 33, 0, 28},
        {"three minutes early: 28 x 0.888", "  612", "R   ", 'S', "28", ' ', -3, 0, 33, 0, 25},
        {"unknown delay counts as on time", "  612", "R   ", 'S', "28", ' ', 1000, 0, 33, 0, 28},
        {"capped by the block", "  612", "R   ", 'S', "28", ' ', 0, 0, 22, 0, 22},
        {"freight uphill: 20 x 0.85", "30000", "Pn  ", 'S', "20", ' ', 0, 5, 33, 0, 17},
        {"passenger uphill: 20 x 0.95", "29999", "Pn  ", 'S', "20", ' ', 0, 5, 33, 0, 19},
        {"rising gradient run as 'L' is downhill", "30000", "Pn  ", 'L', "20", ' ', 0, 5, 33, 0,
         20},
        {"falling gradient run as 'L' is uphill", "30000", "Pn  ", 'L', "20", ' ', 0, -5, 33, 0,
         17},
        {"pushed train: no gradient loss", "30000", "Pn  ", 'S', "20", '#', 0, 5, 33, 0, 20},
        {"pushed train early: no rounding up", "  612", "R   ", 'S', "28", '#', -3, 0, 33, 0, 24},
        {"no rounding up in a block without loss", "  612", "R   ", 'S', "28", ' ', -3, 0, 33,
         kBlockNoGradientLoss, 24},
        {"halts on time: 28 x 0.93", " 3602", "Os z", 'S', "28", ' ', 0, 0, 33, 0, 26},
        {"halts late: full speed", " 3602", "Os z", 'S', "28", ' ', 4, 0, 33, 0, 28},
        {"halts early: 0.07 only", " 3602", "Os z", 'S', "28", ' ', -3, 0, 33, 0, 26},
        // A gradient steeper than the freight rule can bear still leaves the train crawling.
        {"steep freight climb", "41100", "Nex ", 'S', "28", ' ', 0, 40, 33, 0, 1},
        // A train without a top speed runs at what the block allows.
        {"blank top speed", "  612", "R   ", 'S', "  ", ' ', 0, 0, 33, 0, 33},
        {"top speed 00", "  612", "R   ", 'S', "00", ' ', 0, 0, 22, 0, 22},
    };
    for (const Case& c : cases) {
        test::LineSim line(1);
        line.Train(1, test::TrainText(c.number, c.kind, c.direction, c.top, "10", c.banking),
                   c.delay);
        line.Block(1).Set(LB::Gradient, c.gradient);
        line.Block(1).Set(LB::SpeedLimit, c.limit);
        line.Block(1).Set(LB::Flags, c.flags);
        EXPECT_EQ(TrainSpeedOnBlock(line.sim, 1, 1), c.speed) << c.what;
    }
}

TEST(TrainTable, ScaledSpeedIsAtLeastOne) {
    test::LineSim line(1);
    TrainRecord& r = line.Train(1, test::TrainText("612", "R", 'S', "28"));
    EXPECT_EQ(ScaledSpeed(line.sim, 28, 1), 28);
    r.Set(TF::SpeedPercent, 20);
    EXPECT_EQ(ScaledSpeed(line.sim, 28, 1), 5);
    EXPECT_EQ(ScaledSpeed(line.sim, 4, 1), 1);
}

// A train that calls at halts spends a minute at each when it is on time, 45 seconds when
// it is late (or its delay is not known), nothing when position 24 says so.
TEST(TrainTable, HaltsLengthenTheRunningTimeOfABlock) {
    struct Case {
        const char* what;
        const char* top;
        int delay;
        char noHalts;
        int running;
    };
    const Case cases[] = {
        {"on time: 21 x 0.93 gives 20 m/s", "21", 0, ' ', 30 * 1000 / 20 + 2 * 600},
        {"late at 20 m/s", "20", 5, ' ', 30 * 1000 / 20 + 2 * 450},
        // An unknown delay runs as on time but halts as late.
        {"unknown delay", "21", 1000, ' ', 30 * 1000 / 20 + 2 * 450},
        {"no halts counted", "20", 5, '1', 30 * 1000 / 20},
    };
    for (const Case& c : cases) {
        test::LineSim line(3);
        std::string text = test::TrainText(" 3602", "Os z", 'S', c.top);
        text[23] = c.noHalts;
        line.Train(1, text, c.delay);
        line.Block(2).Set(LB::SpeedLimit, 25);
        line.Block(2).Set(LB::Flags, kBlockHalt | kBlockSecondHalt);
        ASSERT_TRUE(PlaceTrainInBlock(line.sim, 1, 2)) << c.what;
        EXPECT_EQ(line.Block(2).Get(LB::RunningTime), c.running) << c.what;
    }
}

// On the delivered area: a train that enters from the boundary takes the timetable's
// minutes to the next station, shared among the blocks by the running-time table, less
// 6 % for a train that is not early.
TEST(TrainTable, MinimumRunTimeFollowsTheTimetableShare) {
    test::AreaSim area;
    const int t = AllocateTrain(area.sim, test::DeliveredTrainText("41100"));
    ASSERT_EQ(t, 1);
    // 41100 (Nex, 28 m/s, from F) has 6 minutes to A; line F2A runs blocks 1, 2.
    const int step = static_cast<int>((28 * 3.6 + 5) / 10);
    const int category = RunningCategoryOf("Nex ", "41100", ' ');
    const double share = RunningShare(area.sim.track, 1, category, 1, step);
    ASSERT_GT(share, 0.0);
    const int expected = static_cast<int>(0.94 * 6 * 600 * share);
    ASSERT_TRUE(PlaceTrainInBlock(area.sim, t, 1));
    EXPECT_EQ(area.Block(1).Get(LB::RunningTime), expected);
    // Early, the share is run in full.
    area.sim.trains.table[t].Set(TF::Delay, -2);
    EXPECT_EQ(MinimumBlockRunTime(area.sim, 1, 10), static_cast<int>(6 * 600 * share));
    // Late, the train runs as fast as it can.
    area.sim.trains.table[t].Set(TF::Delay, 4);
    EXPECT_EQ(MinimumBlockRunTime(area.sim, 1, 10), 10);
}

TEST(TrainTable, AllocateTrainTakesTheLowestFreeSlotWithItsCategoryBonus) {
    struct Case {
        const char* kind;
        int points;
    };
    const Case cases[] = {{"EC", 20}, {"R", 18}, {"Os", 15}, {"Pn", 8}, {"Lv", 5}, {"Xx", 5}};
    for (const Case& c : cases) {
        test::LineSim line(1);
        line.Train(1, test::TrainText("612", "R", 'S', "28"));
        std::string text = test::TrainText("614", c.kind, 'S', "28");
        text += "A0500B0301";
        const int t = AllocateTrain(line.sim, text);
        ASSERT_EQ(t, 2) << c.kind;
        const TrainRecord& r = line.sim.trains.table[t];
        EXPECT_EQ(r.Get(TF::Points), c.points) << c.kind;
        EXPECT_EQ(r.Get(TF::Reserved115), 100);
        const std::string stored = r.Text(TF::Text);
        EXPECT_EQ(TextAt(stored, train_text::kEntry), 'A') << "a blank entry takes the first cell";
        EXPECT_EQ(stored.substr(43, 6), std::string("A\x05\x00"
                                                    "B\x03\x01",
                                                    6));
    }
}

TEST(TrainTable, AllocateTrainHandsOutSequenceCharactersByTheLastDigit) {
    test::LineSim line(1);
    line.sim.trains.table = RecordArray<TrainRecord>(30);
    for (TrainRecord& r : line.sim.trains.table)
        ClearTrainRecord(r);
    EXPECT_EQ(
        line.sim.trains.table[AllocateTrain(line.sim, test::TrainText("612", "R", 'S', "28"))].Char(
            TF::SequenceChar),
        'A');
    EXPECT_EQ(
        line.sim.trains.table[AllocateTrain(line.sim, test::TrainText("613", "R", 'S', "28"))].Char(
            TF::SequenceChar),
        'a');
    line.sim.traffic.nextCapital = 'Z';
    EXPECT_EQ(
        line.sim.trains.table[AllocateTrain(line.sim, test::TrainText("614", "R", 'S', "28"))].Char(
            TF::SequenceChar),
        'Z');
    EXPECT_EQ(line.sim.traffic.nextCapital, 'A') << "the series starts again";
}

TEST(TrainTable, AFullTableCreatesNoTrain) {
    test::LineSim line(1);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(AllocateTrain(line.sim, test::TrainText("612", "R", 'S', "28")), i);
    EXPECT_EQ(AllocateTrain(line.sim, test::TrainText("612", "R", 'S', "28")), 0);
}

}  // namespace
}  // namespace kelvor
