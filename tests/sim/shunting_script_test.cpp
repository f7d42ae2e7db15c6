// The dispatcher's commands to a standing train on the delivered area, played by the
// runner: the locomotive detached, refused a reversal without it, attached again and
// coupled by the shunting, and the train turned round; the track's occupancy text and the
// train's state in the dump after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "dump_lookup.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;
using test::TrainNumbered;

// A position of the train's text, from 1.
std::string At(const nlohmann::json& train, int position) {
    return train["record"]["text"].get<std::string>().substr(static_cast<std::size_t>(position - 1),
                                                             1);
}

TEST(ShuntingScript, ALocomotiveLeavesItsTrainIsCoupledAgainAndTheTrainTurns) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    const std::string script = (dir / "s.txt").string();
    // 3606 stands on A2 (its number box at 185,139) when the run starts at 06:10; a minute
    // later it has come to a stand.
    test::WriteFile(script, "until 06:11:00\nmove 190 140\n" + dump("a.json") +
                                // Ctrl+F8: the locomotive leaves, under the train's number.
                                "key F8 ctrl\nwait 20\n" + dump("b.json") +
                                // Alt+F5 without a locomotive is refused.
                                "key F5 alt\nwait 20\n" + dump("c.json") +
                                // Ctrl+F9: it is attached again, and the shunting couples it.
                                "key F9 ctrl\nwait 100\n" + dump("d.json") +
                                // Alt+F5: the train turns round.
                                "key F5 alt\nwait 20\n" + dump("e.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--seed", "2", "--day", "3", "--start", "06:10",
                      "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    const auto a = read("a.json");
    const auto* train = TrainNumbered(a, "3606");
    ASSERT_NE(train, nullptr);
    ASSERT_EQ(test::StationTrackNamed(a, "A2")["train"], (*train)["slot"]);
    EXPECT_EQ(test::StationTrackNamed(a, "A2")["marks"], "@");
    EXPECT_EQ(At(*train, 23), "S");
    const std::string length = (*train)["record"]["text"].get<std::string>().substr(24, 2);

    const auto b = read("b.json");
    EXPECT_EQ(test::StationTrackNamed(b, "A2")["marks"], "@*= 3606")
        << "at the head of an \"S\" train";
    EXPECT_EQ(At(*TrainNumbered(b, "3606"), 29), "O");
    EXPECT_EQ((*TrainNumbered(b, "3606"))["record"]["tractionUnits"], 0);

    const auto c = read("c.json");
    const auto& lines = c["messages"]["lines"];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VLAK 3606 NEMÁ PŘIVĚŠENOU LOKOMOTIVU"),
              lines.end());
    EXPECT_EQ(At(*TrainNumbered(c, "3606"), 23), "S");

    const auto d = read("d.json");
    const auto& coupled = *TrainNumbered(d, "3606");
    EXPECT_EQ(test::StationTrackNamed(d, "A2")["marks"], "@");
    EXPECT_EQ(At(coupled, 29), "P");
    EXPECT_EQ(coupled["record"]["tractionUnits"], 1);
    EXPECT_EQ(coupled["record"]["text"].get<std::string>().substr(24, 2), length);
    EXPECT_EQ(coupled["record"]["flags"].get<int>() & 0x08, 0);

    const auto e = read("e.json");
    EXPECT_EQ(At(*TrainNumbered(e, "3606"), 23), "L");
    EXPECT_EQ(e["score"]["achieved"].get<int>(),
              std::max(0, d["score"]["achieved"].get<int>() - 25));
}

// The station-track menu's PARK and resume items on the same train, and the banking engine
// that 3606 does not have: Alt+F8 is refused with its text and changes nothing.
TEST(ShuntingScript, ATrainIsParkedAndResumedAndHasNoBankerToDetach) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    // A2's menu opens on a right click on its number box; VLAK>PD is item 6, PD>VLAK item 7.
    const std::string menu = "click right 190 140\nclick left ";
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script, "until 06:11:00\nmove 190 140\n" + dump("a.json") +
                                "key F8 alt\nwait 20\n" + dump("b.json") + menu + "171 20\n" +
                                "wait 20\n" + dump("c.json") + menu + "171 31\n" + "wait 20\n" +
                                dump("d.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--seed", "2", "--day", "3", "--start", "06:10",
                      "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    const auto a = read("a.json");
    const auto* train = TrainNumbered(a, "3606");
    ASSERT_NE(train, nullptr);
    const int slot = (*train)["slot"].get<int>();
    ASSERT_EQ(test::StationTrackNamed(a, "A2")["train"], slot);

    const auto b = read("b.json");
    const auto& lines = b["messages"]["lines"];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "U VLAKU 3606 NENÍ MOŽNO ODVĚSIT POSTRK."),
              lines.end());
    EXPECT_EQ(test::StationTrackNamed(b, "A2")["marks"], "@");
    EXPECT_EQ((*TrainNumbered(b, "3606"))["record"]["text"], (*train)["record"]["text"]);

    const auto c = read("c.json");
    std::string parked = "#=" + std::to_string(slot);
    parked.insert(2, 7 - parked.size(), '0');
    EXPECT_EQ(test::StationTrackNamed(c, "A2")["marks"], parked);
    EXPECT_EQ(test::StationTrackNamed(c, "A2")["train"], 0);
    EXPECT_NE((*TrainNumbered(c, "3606"))["record"]["flags"].get<int>() & 0x20, 0);

    const auto d = read("d.json");
    EXPECT_EQ(test::StationTrackNamed(d, "A2")["marks"], "@");
    EXPECT_EQ(test::StationTrackNamed(d, "A2")["train"], slot);
    const auto& resumed = *TrainNumbered(d, "3606");
    EXPECT_EQ(resumed["record"]["flags"].get<int>() & 0x20, 0);
    EXPECT_EQ(At(resumed, 28), "F");
    // The departure is worked out again from the moment the train starts again.
    EXPECT_GT(test::StationTrackNamed(d, "A2")["departureText"].get<std::string>(),
              test::StationTrackNamed(c, "A2")["departureText"].get<std::string>());
    EXPECT_EQ(test::StationTrackNamed(d, "A2")["parkedTrainTimer"], "10");
}

}  // namespace
}  // namespace kelvor
