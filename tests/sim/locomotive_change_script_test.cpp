// A locomotive change on the delivered area, played by the runner: on Sundays the evening
// freight 51100 ends on track 1 of Hradečná and turns into 51101, and a second engine for
// 51101 waits on track P1. The dispatcher takes 51100's own engine off to the headshunt E5,
// then runs the second engine out of P1 to the headshunt E3 and in at the Dubnice end of
// track 1, where it couples by itself; 51101 leaves with it. The occupancy texts of the
// tracks, the number box of track 1 and the train in the dump after each step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "dump_lookup.h"
#include "sim/hradecna_scripts.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::MarksOf;
using test::RunSim;
using test::TrainNumbered;

TEST(LocomotiveChangeScript, TheTrainsOwnEngineGoesToAHeadshuntAndTheSecondEngineCouplesAtTheHead) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    test::WriteFile(dir / "situ04.txt", "");  // no other trains
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(
        script,
        // 51100 from Lipník over the train routes of each station into track 1 of Hradečná.
        std::string(test::kRun51100IntoHradecnaTrack1) + dump("a.json") +
            // 51100's engine off: ES1 to the headshunt E5.
            test::kShuntTrack1ToE5 + std::string("wait 300\n") + dump("b.json") + "wait 1200\n" +
            dump("c.json") +
            // The second engine out of P1: ELP1 to the headshunt E3.
            test::kShuntP1ToE3 + std::string("wait 1500\n") + dump("d.json") +
            // From E3 onto track 1, at the head of 51101.
            test::kShuntE3ToTrack1 + std::string("wait 1500\n") + dump("e.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--day", "7",
                      "--start", "21:38", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };
    // Turned: 51100's engine stands where the arriving "S" train had its head; the second
    // engine for 51101 waits on P1 (Sundays only).
    const auto a = read("a.json");
    ASSERT_EQ(TrainNumbered(a, "51100"), nullptr);
    ASSERT_NE(TrainNumbered(a, "51101"), nullptr);
    EXPECT_EQ(MarksOf(a, "E1"), "@*=51101");
    EXPECT_EQ(MarksOf(a, "EP1"), "*=51101");
    EXPECT_EQ((*TrainNumbered(a, "51101"))["record"]["tractionUnits"], 0);

    // The own engine goes off to E5 and stays there; the train waits without an engine.
    for (const char* name : {"b.json", "c.json"}) {
        SCOPED_TRACE(name);
        const auto j = read(name);
        EXPECT_EQ(MarksOf(j, "E1"), "@");
        EXPECT_EQ(MarksOf(j, "E5"), "*=51101");
        EXPECT_EQ(MarksOf(j, "EP1"), "*=51101");
        EXPECT_EQ(test::TrainTextOf(*TrainNumbered(j, "51101")).substr(27, 2), "FO");
    }
    // The second engine out of P1 into E3: not coupled yet.
    const auto d = read("d.json");
    EXPECT_EQ(MarksOf(d, "EP1"), "");
    EXPECT_EQ(MarksOf(d, "E3"), "*=51101");
    EXPECT_EQ(MarksOf(d, "E5"), "*=51101");
    EXPECT_EQ(test::TrainTextOf(*TrainNumbered(d, "51101")).substr(27, 2), "FO");

    // At the Dubnice end of track 1 it couples: "P", one unit, 20 m longer; the engine that
    // brought 51100 stays in E5.
    const auto e = read("e.json");
    EXPECT_EQ(MarksOf(e, "E3"), "");
    EXPECT_EQ(MarksOf(e, "E1"), "@");
    EXPECT_EQ(MarksOf(e, "E5"), "*=51101");
    const auto& coupled = *TrainNumbered(e, "51101");
    EXPECT_EQ(coupled["record"]["tractionUnits"], 1);
    EXPECT_EQ(test::TrainTextOf(coupled).substr(22, 1), "L");
    EXPECT_EQ(test::TrainTextOf(coupled).substr(24, 2), "45");
    EXPECT_EQ(test::TrainTextOf(coupled).substr(28, 1), "P");
}

}  // namespace
}  // namespace kelvor
