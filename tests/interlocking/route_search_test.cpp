#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using test::Chain;
using test::StationA;
using test::TopologySim;

// Replaces the line of the topology that begins with `prefix`.
std::vector<std::string> With(std::vector<std::string> lines, const std::string& prefix,
                              const std::string& line) {
    for (auto& l : lines) {
        if (l.rfind(prefix, 0) == 0) l = line;
    }
    return lines;
}

struct SearchCase {
    const char* name;
    int start;
    int end;
    const char* chain;  // empty: no route
};

class StationASearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(StationASearch, FindsExactlyTheExpectedChain) {
    TopologySim t(StationA());
    const SearchCase& c = GetParam();
    const auto text = FindRouteSection(t.sim.track, c.start, c.end, 0);
    if (std::string(c.chain).empty()) {
        EXPECT_FALSE(text.has_value()) << Chain(text.value_or(""));
        return;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), c.chain);
    // The start signal's index follows the codes.
    EXPECT_EQ(text->size() % 4, 1u);
    EXPECT_EQ(static_cast<unsigned char>(text->back()),
              static_cast<unsigned>(IndexOf(c.start > 2000 ? c.start - 1000 : c.start)));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, StationASearch,
    ::testing::Values(SearchCase{"EntryToTrack1", 1001, 4005, "1001 4001 4002 4003 4005 5001"},
                      SearchCase{"EntryToTrack2ByBacktracking", 1001, 4008,
                                 "1001 4001 4002 4004 4007 4008 5002"},
                      SearchCase{"Track1ToTheLine", 1002, 3002, "1002 4006 3002 6002"},
                      // 2001 as a selection code is Signal 1 used for shunting; a track left by a
                      // main signal does not stop it.
                      SearchCase{"ShuntingFromAMainSignalOverTrack1", 2001, 3002,
                                 "1001 4001 4002 4003 4005 4006 3002 6002"},
                      SearchCase{"ShuntSignalToTheLineOverTrack1", 3001, 3002,
                                 "2001 4001 4002 4003 4005 4006 3002 6002"},
                      SearchCase{"Track2HasNoWayOut", 1003, 3002, ""},
                      SearchCase{"AnEndThatIsNoElement", 1001, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RouteSearch, AShuntingRouteFromAMainSignalUsesTheSignalsIndex) {
    TopologySim t(StationA());
    const auto text = FindRouteSection(t.sim.track, 2001, 4005, 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4003 4005 5001");
}

// A station track guarded by a shunting signal at its far end ends every shunting route
// that would pass it; only a route to that track itself is found.
TEST(RouteSearch, AShuntingRouteIsCutAtATrackGuardedByAShuntingSignal) {
    auto lines = With(StationA(), "1002,", "1002,125,100,S,xxx,AS1,0,0,4006,0,0");
    lines.push_back("2002,125,100,S,a2,5001,4005,4006,0");
    TopologySim t(lines);
    ASSERT_EQ(t.sim.track.stationTracks[1].Link(4), 2002);
    EXPECT_FALSE(FindRouteSection(t.sim.track, 3001, 3002, 0).has_value());
    const auto toTrack = FindRouteSection(t.sim.track, 3001, 4005, 0);
    ASSERT_TRUE(toTrack.has_value());
    EXPECT_EQ(Chain(*toTrack), "2001 4001 4002 4003 4005 5001");
    // A train route does not end at a track that only a shunting signal leaves.
    EXPECT_FALSE(FindRouteSection(t.sim.track, 1001, 4005, 0).has_value());
}

// Two ways from the turnout to track 1: straight at y 100, or down to y 110 over route
// point 1 and back up.
std::vector<std::string> ParallelWays() {
    return {
        "9001,300,20,ARDxx,10000,1000,Ardenov",
        "1001,40,100,S,xxx,AS,0,0,4001,0,0",
        "1002,125,100,S,xxx,AS1,5001,4007,0,0,0",
        "4001,50,100,R10,0,0,0,A11,1001,0,4002,0,0,0,5,1",
        "4002,60,100,001,5,5,0,A12,4001,0,4003,4004,0,0,5,1",
        "4003,70,100,R20,0,0,0,A13,4002,0,4005,0,0,0,5,1",
        "4004,65,105,D03,0,0,0,A14,4002,0,8001,0,0,0,5,1",
        "4006,85,110,U03,0,0,0,A15,8001,0,4005,0,0,0,5,1",
        "4005,95,100,005,5,5,0,A16,4003,4006,4007,5001,0,0,5,1",
        "4007,100,100,R20,0,0,0,A1,4005,0,0,0,0,0,30,1",
        "5001,100,95,A1,0,,,",
        "8001,75,110,S,Sdolni,4004,0,4006,0",
        "8002,75,140,S,Sjinde,0,0,0,0",
    };
}

TEST(RouteSearch, WithoutAViaPointTheStraightWayIsTaken) {
    TopologySim t(ParallelWays());
    const auto text = FindRouteSection(t.sim.track, 1001, 4007, 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4003 4005 4007 5001");
}

TEST(RouteSearch, AViaPointOnTheParallelWayIsPassedAndLeftOutOfTheText) {
    TopologySim t(ParallelWays());
    const auto text = FindRouteSection(t.sim.track, 1001, 4007, 8001);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4004 4006 4005 4007 5001");
}

TEST(RouteSearch, AViaPointThatNoWayPassesRefusesTheRoute) {
    TopologySim t(ParallelWays());
    EXPECT_FALSE(FindRouteSection(t.sim.track, 1001, 4007, 8002).has_value());
}

TEST(RouteSearch, AForcedSectionIsTakenAgainstTheGeometry) {
    TopologySim t(
        With(ParallelWays(), "4004,", "4004,65,105,D03,0,0,0,A!14,4002,0,8001,0,0,0,5,1"));
    const auto text = FindRouteSection(t.sim.track, 1001, 4007, 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4004 4006 4005 4007 5001");
}

// The only way from the start to track 1 (both at y 100) dips to y 110 behind a second
// turnout whose branches both leave the band; the first turnout keeps the run height of
// the start at 100.
TEST(RouteSearch, AWayOutsideTheBandIsFoundInTheSecondPass) {
    TopologySim t({
        "9001,300,20,ARDxx,10000,1000,Ardenov",
        "1001,40,100,S,xxx,AS,0,0,4001,0,0",
        "4001,50,100,001,5,5,0,A11,1001,0,4002,4006,0,0,5,1",
        "4006,60,105,D03,0,0,0,A19,4001,0,0,0,0,0,5,1",
        "4002,60,100,R05,0,0,0,A12,4001,0,4003,4004,0,0,5,1",
        "4003,70,95,U03,0,0,0,A13,4002,0,0,0,0,0,5,1",
        "4004,70,110,D03,0,0,0,A14,4002,0,4005,0,0,0,5,1",
        "4005,80,100,R10,0,0,0,A15,4004,0,4007,5001,0,0,5,1",
        "4007,90,100,R20,0,0,0,A1,4005,0,0,0,0,0,30,1",
        "5001,100,95,A1,0,,,",
        "1002,125,100,S,xxx,AS1,5001,4007,0,0,0",
    });
    EXPECT_EQ(RunHeight(t.sim.track, 1001, 0), 100);
    const auto text = FindRouteSection(t.sim.track, 1001, 4007, 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4004 4005 4007 5001");
}

// A straight chain of n sections from the signal, then the track: the whole text holds
// n + 3 codes.
std::vector<std::string> Chain(int sections) {
    std::vector<std::string> lines = {"9001,300,20,ARDxx,10000,1000,Ardenov",
                                      "1001,10,100,S,xxx,AS,0,0,4001,0,0"};
    for (int i = 1; i <= sections; ++i) {
        const std::string code = std::to_string(4000 + i);
        const std::string prev = i == 1 ? "1001" : std::to_string(3999 + i);
        const std::string next = std::to_string(4001 + i);
        const std::string behind = i == sections ? "5001" : "0";
        lines.push_back(code + "," + std::to_string(10 + 10 * i) + ",100,R10,0,0,0,A" +
                        std::to_string(i) + "," + prev + ",0," + next + "," + behind + ",0,0,5,1");
    }
    const std::string last = std::to_string(4001 + sections);
    lines.push_back(last + "," + std::to_string(20 + 10 * sections) + ",100,R10,0,0,0,A1," +
                    std::to_string(4000 + sections) + ",0,0,0,0,0,30,1");
    lines.push_back("5001,400,95,A1,0,,,");
    lines.push_back("1002,450,100,S,xxx,AS1,5001," + last + ",0,0,0");
    return lines;
}

TEST(RouteSearch, NoTextHoldsMoreThanThirtyElements) {
    {
        TopologySim t(Chain(27));  // 1 + 27 + end + track = 30 codes
        const auto text = FindRouteSection(t.sim.track, 1001, 4028, 0);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(CodesOf(*text).size(), 30u);
        EXPECT_EQ(CodesOf(*text).front(), 1001);
    }
    {
        TopologySim t(Chain(28));  // would be 31 codes
        EXPECT_FALSE(FindRouteSection(t.sim.track, 1001, 4029, 0).has_value());
    }
}

TEST(RouteSearch, RouteSpeedIsTheLowestSectionSpeedOrThirtyWhenShort) {
    TopologySim t(StationA());
    const auto& m = t.sim.track;
    // Sections with speed code 1 (60 km/h), 35 m after the first element: short.
    EXPECT_EQ(RouteSpeedOf(m, "1002400630026002\x02"), 60);  // 5 x 10 m + 10 x 100 m
    EXPECT_EQ(RouteSpeedOf(m, "10014001\x01"), 30);          // 5 x 10 m only
    EXPECT_EQ(SpeedCharValue(60), 17);
    EXPECT_EQ(SpeedCharValue(40), 11);
    EXPECT_EQ(SpeedCharValue(30), 8);
}

TEST(RouteSearch, ElementHelpersAnswerZeroForUnknownCodes) {
    TopologySim t(StationA());
    const auto& m = t.sim.track;
    EXPECT_EQ(ElementX(m, 4005), 90);
    EXPECT_EQ(ElementY(m, 5002), 115);
    EXPECT_EQ(LinkOf(m, 4002, 4), 4004);
    EXPECT_EQ(ElementY(m, 4999), 0);
    EXPECT_EQ(ElementX(m, 9001), 0);
    EXPECT_EQ(LinkOf(m, 4001, 5), 0);
    EXPECT_EQ(SymbolOf(m, 4002), 1);
    EXPECT_EQ(SymbolOf(m, 4001), 0);
}

TEST(RouteSearch, IntermediateSignalsFollowTheStartInTheDirectionOfTravel) {
    TopologySim t(StationA());
    EXPECT_EQ(IntermediateSignals(t.sim.track, 1, 135), std::vector<int>{2});
    EXPECT_TRUE(IntermediateSignals(t.sim.track, 1, 100).empty());  // beyond the click
}

}  // namespace
}  // namespace kelvor
