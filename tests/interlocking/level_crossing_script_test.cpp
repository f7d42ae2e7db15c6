// The runner on the delivered area: train 3602 from Březová waits at Dubnice's entry
// signal DS; the route into track D2 closes crossing A in front of it through its 40 s
// warning, DS clears only then, and the crossing opens behind the train. Switched off, the
// crossings are black and DS clears with the route.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dump_lookup.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

struct CrossingRun {
    test::TempDir dir;

    CrossingRun() {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
        // An empty starting situation: only the train of the script runs.
        test::WriteFile(dir / "situ04.txt", "");
    }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    int Run(const std::string& script, bool crossings) {
        test::WriteFile(At("s.txt"), script);
        return RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                       "08:00", "--set", "CheckBox6=0", "--set", "CheckBox2=1", "--set",
                       std::string("CheckBox10=") + (crossings ? "1" : "0"), "--script",
                       At("s.txt")});
    }
    nlohmann::json Dump(const std::string& name) const {
        return nlohmann::json::parse(test::ReadFile(dir / name));
    }
};

// The train waits at DS (it has run through block BD1b), then the route is selected.
const std::string kApproach =
    "wait 10\n"
    "train 3602 AT 3014\n"
    "wait 2400\n"
    "click left 239 407\n"
    "click left 329 381\n"
    "move 250 398\n";

nlohmann::json SignalDS(const nlohmann::json& d) {
    for (const auto& s : d["interlocking"]["signals"])
        if (s["name"] == "DS") return s;
    return {};
}

TEST(CrossingScript, DubniceEntrySignalClearsOnlyAfterTheCrossingHasClosed) {
    CrossingRun run;
    const std::string script =
        kApproach + "wait 100\n" + "dump " + run.At("warn.json") + "\nshot " + run.At("warn.png") +
        "\nwait 390\nmove 251 398\nwait 20\n" + "dump " + run.At("closed.json") + "\nshot " +
        run.At("closed.png") + "\nwait 1500\n" + "dump " + run.At("open.json") + "\nshot " +
        run.At("open.png") + "\n";
    ASSERT_EQ(run.Run(script, true), kExitOk);

    const auto warn = run.Dump("warn.json");
    const auto& a = warn["interlocking"]["levelCrossings"][0];
    EXPECT_EQ(a["letter"], "A");
    EXPECT_EQ(a["name"], "DPř1");
    EXPECT_TRUE(a["warning"].get<bool>());
    EXPECT_FALSE(a["closed"].get<bool>());
    EXPECT_EQ(a["holdCount"], 1);
    EXPECT_EQ(SignalDS(warn)["aspect"], 8) << "at stop while the crossing warns";
    EXPECT_EQ(warn["interlocking"]["routeTables"]["V"][0]["crossings"], "A");
    EXPECT_EQ(warn["interlocking"]["signalView"]["kind"], 3) << "the crossing view is up";

    const auto closed = run.Dump("closed.json");
    const auto& c = closed["interlocking"]["levelCrossings"][0];
    EXPECT_TRUE(c["closed"].get<bool>());
    EXPECT_FALSE(c["warning"].get<bool>());
    EXPECT_EQ(c["closingTime"], 2147483647);
    EXPECT_EQ(SignalDS(closed)["aspect"], 10) << "cleared behind the closed crossing";

    const auto open = run.Dump("open.json");
    const auto& o = open["interlocking"]["levelCrossings"][0];
    EXPECT_EQ(o["flags"], 0) << "open behind the train";
    EXPECT_EQ(o["holdCount"], 0);
    EXPECT_TRUE(open["interlocking"]["routeTables"]["V"].empty());
    const auto& d2 = open["track"]["StationTrack"][9];
    EXPECT_EQ(d2["name"], "D2");
    EXPECT_GT(d2["train"].get<int>(), 0) << "the train stands on track D2";
    for (const char* shot : {"warn.png", "closed.png", "open.png"})
        EXPECT_TRUE(std::filesystem::exists(run.dir / shot)) << shot;
}

TEST(CrossingScript, SwitchedOffTheSignalClearsWithTheRouteAndNoCrossingIsDrawn) {
    CrossingRun run;
    ASSERT_EQ(run.Run(kApproach + "wait 100\ndump " + run.At("off.json") + "\n", false), kExitOk);
    const auto off = run.Dump("off.json");
    EXPECT_EQ(SignalDS(off)["aspect"], 10);
    for (const auto& k : off["interlocking"]["levelCrossings"]) {
        EXPECT_EQ(k["flags"], 0);
        EXPECT_EQ(k["colour"], 0) << "drawn black";
    }
    const auto& da1 = test::ElementNamed(off, "TrackSection", "D_a1");
    ASSERT_FALSE(da1.is_null());
    EXPECT_EQ(da1["turnout2"], 0) << "refers to no crossing";
    EXPECT_EQ(off["interlocking"]["routeTables"]["V"][0]["crossings"], "");
}

}  // namespace
}  // namespace kelvor
