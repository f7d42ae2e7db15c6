#include <gtest/gtest.h>

#include "layout/link_completion.h"
#include "layout_test_util.h"

namespace kelvor {
namespace {

using test::Lines;
using test::MustLoad;

// Two stations at 0 and `distance` metres and one line track over the given blocks
// (each "speed,length in 100 m,gradient,flags").
struct BlockSpec {
    int speed;
    int length;
    int gradient;
    int flags = 0;
};

TrackModel Line(std::int64_t distance, std::initializer_list<BlockSpec> blocks) {
    std::string text;
    int i = 0;
    for (const BlockSpec& b : blocks) {
        ++i;
        text += std::to_string(3000 + i) + ",1,1," + std::to_string(b.flags) + ",0,0," +
                std::to_string(b.speed) + "," + std::to_string(b.length) + "," +
                std::to_string(b.gradient) + ",6001,0,0,0\r\n";
    }
    text += "6001,1,1,0,0,0,1," + std::to_string(i) + ",A-B,0\r\n";
    text += Lines(
        {"9001,1,1,AAAAA,0,0,Alfa", "9002,1,1,BBBBB," + std::to_string(distance) + ",0,Beta"});
    return MustLoad(text);
}

TEST(RunningTimes, StepSpeeds) {
    const int expected[] = {3,  6,  8,  11, 14, 17, 19, 22, 25, 28,
                            31, 33, 36, 39, 42, 44, 47, 50, 53, 56};
    for (int s = 1; s <= 20; ++s)
        EXPECT_EQ(StepSpeed(s), expected[s - 1]) << s;
}

TEST(RunningTimes, OneBlockAsLongAsTheLineTakesTheWholeTime) {
    const TrackModel m = Line(1000, {{20, 10, 0}});
    for (int c = 1; c <= 6; ++c) {
        for (int d = 1; d <= 2; ++d) {
            for (int s = 1; s <= 20; ++s)
                EXPECT_DOUBLE_EQ(RunningShare(m, 1, c, d, s), 1.0);
        }
    }
}

TEST(RunningTimes, TwoEqualBlocksShareEvenly) {
    const TrackModel m = Line(1000, {{20, 5, 0}, {20, 5, 0}});
    for (int s = 1; s <= 20; ++s) {
        EXPECT_DOUBLE_EQ(RunningShare(m, 1, 1, 1, s), 0.5);
        EXPECT_DOUBLE_EQ(RunningShare(m, 2, 1, 2, s), 0.5);
    }
}

TEST(RunningTimes, RisingBlockSlowsGoodsTrainsOnlyUphill) {
    const TrackModel m = Line(2000, {{30, 10, 0}, {30, 10, 5}});
    // Category 5 at step 10 (28 m/s): 28 x 0.93 on the flat block, 28 x (1 - 0.15 - 0.07)
    // on the block that rises in the "S" direction.
    const double flat = 1000 / (28 * 0.93);
    const double uphill = 1000 / (28 * (1 - 0.15 - 0.07));
    EXPECT_NEAR(RunningShare(m, 2, 5, 1, 10), uphill / (flat + uphill), 1e-12);
    EXPECT_NEAR(RunningShare(m, 2, 5, 2, 10), 0.5, 1e-12);  // downhill in "L"
    // Category 4 (passenger) climbs with 1 % per unit of gradient.
    const double passengerUphill = 1000 / (28 * (1 - 0.05 - 0.07));
    EXPECT_NEAR(RunningShare(m, 2, 4, 1, 10), passengerUphill / (flat + passengerUphill), 1e-12);
    // Category 1 ignores gradient and the 7 % alike.
    EXPECT_NEAR(RunningShare(m, 2, 1, 1, 10), 0.5, 1e-12);
}

TEST(RunningTimes, TimeInsideTheStationsLeavesSharesBelowOne) {
    const TrackModel m = Line(3000, {{20, 10, 0}, {30, 10, 0}});
    for (int c = 1; c <= 6; ++c) {
        for (int s = 1; s <= 20; ++s) {
            const double sum = RunningShare(m, 1, c, 1, s) + RunningShare(m, 2, c, 1, s);
            EXPECT_LT(sum, 1.0);
            EXPECT_GT(sum, 0.0);
        }
    }
    // Category 1 at step 20 (56 m/s): blocks at 20 and 30 m/s; 500 m in each station at
    // 93 % of the capped speed of the first and last block.
    const double t1 = 1000.0 / 20;
    const double t2 = 1000.0 / 30;
    const double stations = 500 / (20 * 0.93) + 500 / (30 * 0.93);
    EXPECT_NEAR(RunningShare(m, 1, 1, 1, 20), t1 / (t1 + t2 + stations), 1e-12);
}

TEST(RunningTimes, HaltsAddAMinutePerStop) {
    const TrackModel m = Line(2000, {{20, 10, 0, 0x41}, {20, 10, 0, 0x10}});
    EXPECT_EQ(HaltsInBlock(m, 1, "Os z"), 2);
    EXPECT_EQ(HaltsInBlock(m, 1, "R  z"), 0);
    EXPECT_EQ(HaltsInBlock(m, 2, "R  z"), 1);
    EXPECT_EQ(HaltsInBlock(m, 2, "Os z"), 0);
    EXPECT_EQ(HaltsInBlock(m, 1, "Nakl"), 0);
    EXPECT_EQ(HaltsInBlock(m, 9, "Os z"), 0);
    // Category 4 ("Os z") at step 20: 50 s + 120 s in block 1 against 50 s * 0.93^-1 in 2.
    const double t1 = 1000 / (20 * 0.93) + 120;
    const double t2 = 1000 / (20 * 0.93);
    EXPECT_NEAR(RunningShare(m, 1, 4, 1, 20), t1 / (t1 + t2), 1e-12);
}

TEST(RunningTimes, BrakingDistanceRules) {
    struct Case {
        int first, last, firstSpeed, lastSpeed;
        std::uint16_t flags;
        int metres;
    };
    const Case cases[] = {
        {1, 1, 17, 17, 0, 400},    {1, 1, 18, 18, 0, 700},     {1, 1, 28, 28, 0, 700},
        {1, 1, 29, 29, 0, 1000},   {1, 2, 30, 17, 0x02, 400},  {1, 2, 17, 30, 0x02, 1000},
        {1, 2, 17, 30, 0x06, 400}, {1, 2, 0, 0, 0x02, 1000},   {1, 2, 30, 20, 0x08, 700},
        {2, 1, 20, 10, 0x10, 700}, {1, 3, 10, 10, 0x02, 1000}, {1, 2, 10, 10, 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeBrakingDistance(c.first, c.last, c.firstSpeed, c.lastSpeed, c.flags),
                  c.metres)
            << c.first << "-" << c.last << " " << c.firstSpeed << "/" << c.lastSpeed;
    }
}

TEST(RunningTimes, FixedDistancesOfLineTracks39To42) {
    // 42 line tracks over distinct station pairs, each of one 1000 m block at 20 m/s, the
    // stations 5000 m apart: tracks 39 and 40 count 2550 m, 41 and 42 count 1100 m.
    std::string text;
    for (int t = 1; t <= 42; ++t) {
        text += std::to_string(3000 + t) + ",1,1,0,0,0,20,10,0,0,0,0,0\r\n";
    }
    for (int t = 1; t <= 42; ++t) {
        const char a = static_cast<char>('A' + (t - 1) / 21);
        const char b = static_cast<char>('C' + (t - 1) % 21);
        text += std::to_string(6000 + t) + ",1,1,0,0,0," + std::to_string(t) + "," +
                std::to_string(t) + "," + a + "-" + b + ",0\r\n";
    }
    for (int s = 1; s <= 26; ++s) {
        text += std::to_string(9000 + s) + ",1,1," +
                std::string(5, static_cast<char>('A' + s - 1)) + "," + std::to_string(s * 5000) +
                ",0,X\r\n";
    }
    const TrackModel m = MustLoad(text);
    auto shareFor = [](double distance) {
        const double r = (distance - 1000) / 2;
        const double block = 1000.0 / 20;
        return block / (block + 2 * r / (20 * 0.93));
    };
    EXPECT_NEAR(RunningShare(m, 39, 1, 1, 20), shareFor(2550), 1e-12);
    EXPECT_NEAR(RunningShare(m, 40, 1, 1, 20), shareFor(2550), 1e-12);
    EXPECT_NEAR(RunningShare(m, 41, 1, 1, 20), shareFor(1100), 1e-12);
    // The distance itself carries the fixed values, for every user of it, in either order.
    EXPECT_EQ(StationDistance(m, 'B', 'T'), 2550);   // joined by track 39
    EXPECT_EQ(StationDistance(m, 'U', 'B'), 2550);   // track 40
    EXPECT_EQ(StationDistance(m, 'B', 'V'), 1100);   // track 41
    EXPECT_EQ(StationDistance(m, 'W', 'B'), 1100);   // track 42
    EXPECT_EQ(StationDistance(m, 'B', 'S'), 85000);  // track 38: the positions
    const std::string st = m.lineTracks[38].Text(LineTrack::Field::Stations);
    EXPECT_NEAR(RunningShare(m, 38, 1, 1, 20),
                shareFor(static_cast<double>(StationDistance(m, st[0], st[2]))), 1e-12);
}

TEST(RunningTimes, TotalIsSummedFromTheFirstStationToTheLast) {
    // Values for which the order of the floating-point sum shows in the last bit.
    const TrackModel m = Line(3000, {{20, 10, 0}, {20, 7, 0}});
    const int v = StepSpeed(5);  // 14 m/s, below the limit
    const double r = (3000.0 - 1700.0) / 2;
    const double start = r / (v * 0.93);
    const double t1 = 1000.0 / v;
    const double t2 = 700.0 / v;
    const double end = r / (v * 0.93);
    const double total = start + t1 + t2 + end;
    EXPECT_EQ(RunningShare(m, 1, 1, 1, 5), t1 / total);
    EXPECT_EQ(RunningShare(m, 2, 1, 1, 5), t2 / total);
}

TEST(RunningTimes, BlocksOfNoLineTrackStayZero) {
    const TrackModel m = MustLoad(Lines({"3001,1,1,0,0,0,20,10,0,0,0,0,0"}));
    EXPECT_EQ(RunningShare(m, 1, 3, 2, 7), 0.0);
}

TEST(RunningTimes, SectionSpeedCodes) {
    const std::pair<int, int> cases[] = {{1, 17},  {2, 22}, {4, 28}, {8, 33},     {16, 39},
                                         {32, 44}, {0, 11}, {3, 11}, {64 | 2, 22}};
    for (const auto& [flags, speed] : cases) {
        EXPECT_EQ(SectionSpeed(static_cast<std::uint16_t>(flags)), speed) << flags;
    }
}

}  // namespace
}  // namespace kelvor
