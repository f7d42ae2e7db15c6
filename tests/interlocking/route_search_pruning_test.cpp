// The route search walks every element at most a few times over however the layout
// branches: a step that found no way is not repeated behind a path at least as long. These
// tests check that nothing a repeated step could still find is lost, on layouts where a
// plain walk would repeat itself without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using test::Chain;
using test::TopologySim;

std::string Section(int code, int x, int y, const std::string& drawing, const std::string& name,
                    int link3, int link4) {
    return std::to_string(code) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
           drawing + ",3,3,0," + name + ",0,0," + std::to_string(link3) + "," +
           std::to_string(link4) + ",0,0,5,1";
}

// Station A running right: signal 1001 at the start; the end section `end` ("A1") with
// station track 5001 behind it and the exit signal 1002 beyond the track.
std::vector<std::string> Frame(int end) {
    return {
        "9001,900,20,ARDxx,10000,1000,Ardenov",
        "1002,880,100,S,xxx,AS1,5001," + std::to_string(end) + ",0,0,0",
        Section(end, 860, 100, "R30", "A1", 0, 0),
        "5001,870,95,A1,0,,,",
    };
}

// From 4001 the walk prefers the long straight way (4004 onward), which reaches the section
// 4003 in front of the end too late: the section behind the end would make the route longer
// than the element limit. The short way over 4002 reaches 4003 again early enough.
TEST(RouteSearchPruning, AnElementReachedTooLateIsWalkedAgainWhenReachedEarlier) {
    const int longWay = 26;
    const int end = 4004 + longWay;
    auto lines = Frame(end);
    lines.push_back("1001,10,100,S,xxx,AS,0,0,4001,0,0");
    lines.push_back(Section(4001, 20, 100, "001", "A2", 4002, 4004));
    lines.push_back(Section(4002, 30, 100, "001", "A3", 4003, 0));
    lines.push_back(Section(4003, 850, 100, "001", "A4", end, 5001));
    for (int i = 0; i < longWay; ++i) {
        const int next = i + 1 < longWay ? 4005 + i : 4003;
        lines.push_back(
            Section(4004 + i, 40 + 10 * i, 100, "R10", "L" + std::to_string(i), next, 0));
    }
    TopologySim t(lines);
    ASSERT_EQ(t.sim.track.stationTracks[1].Link(4), 1002);

    const auto text = FindRouteSection(t.sim.track, 1001, end, 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Chain(*text), "1001 4001 4002 4003 " + std::to_string(end) + " 5001");
}

// A ladder of crossovers between two tracks: every section leads to both sections of the
// next rung, so the ways double with every rung. Only the last lower section leads on to
// the end (the section after the ladder); the search must find a way there, and one whose
// every step follows a link.
std::vector<std::string> Ladder(int rungs, bool wayOut) {
    const int end = 4001 + 2 * rungs;
    auto lines = Frame(end);
    lines.push_back("1001,10,100,S,xxx,AS,0,0,4001,4002,0");
    for (int i = 1; i <= 2 * rungs; ++i) {
        const int rung = (i + 1) / 2;
        const bool last = rung == rungs;
        const int a = last ? 0 : 4000 + 2 * rung + 1;
        const int b = last ? 0 : 4000 + 2 * rung + 2;
        const bool exit = last && i % 2 == 0 && wayOut;
        lines.push_back(Section(4000 + i, 20 + 10 * rung, i % 2 == 1 ? 100 : 110, "017",
                                "A" + std::to_string(10 + i), exit ? end : a, exit ? 5001 : b));
    }
    return lines;
}

TEST(RouteSearchPruning, AWayThroughALadderIsFoundAndFollowsTheLinks) {
    const int rungs = 24;
    const int end = 4001 + 2 * rungs;
    TopologySim t(Ladder(rungs, true));
    const auto text = FindRouteSection(t.sim.track, 1001, end, 0);
    ASSERT_TRUE(text.has_value());
    const std::vector<int> codes = CodesOf(*text);
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(rungs + 3));
    EXPECT_EQ(codes.front(), 1001);
    EXPECT_EQ(codes[codes.size() - 3], 4000 + 2 * rungs);
    EXPECT_EQ(codes[codes.size() - 2], end);
    EXPECT_EQ(codes.back(), 5001);
    for (std::size_t i = 0; i + 3 < codes.size(); ++i) {
        const int next = codes[i + 1];
        EXPECT_TRUE(LinkOf(t.sim.track, codes[i], 3) == next ||
                    LinkOf(t.sim.track, codes[i], 4) == next)
            << codes[i] << " does not lead to " << next;
    }
}

TEST(RouteSearchPruning, ALadderWithoutAWayGivesNoRoute) {
    const int rungs = 24;
    TopologySim t(Ladder(rungs, false));
    EXPECT_FALSE(FindRouteSection(t.sim.track, 1001, 4001 + 2 * rungs, 0).has_value());
}

}  // namespace
}  // namespace kelvor
