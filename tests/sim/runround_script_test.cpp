// A locomotive runs round its train on the delivered area, played by the runner: the
// evening freight 51100 ends on track 1 of Hradečná and turns into 51101, which leaves the
// other way; its engine is left at the Ostrovec end of the train and the dispatcher takes it
// by four shunting routes (middle clicks) out to the headshunt E5, back through track P1,
// out to the headshunt E3 and in at the Dubnice end, where it couples. The occupancy texts,
// the shunting route slots and the train in the dump after each step.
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

// The shunting route slots from main signals whose route ends at the siding of that name.
int ShuntSlotsEndingAt(const nlohmann::json& dump, const std::string& siding) {
    const int code = test::SidingCode(dump, siding);
    int n = 0;
    for (const auto& slot : dump["interlocking"]["routeTables"]["H"]) {
        if (!slot["codes"].empty() && slot["codes"].back() == code) ++n;
    }
    return n;
}

TEST(RunRoundScript, TheEngineRunsRoundItsTrainOverTheHeadshuntsAndCouplesAtTheNewHead) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    test::WriteFile(dir / "situ04.txt", "");  // no other trains
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(
        script,
        // 51100 from Lipník over the train routes of each station into track 1 of Hradečná.
        std::string(test::kRun51100IntoHradecnaTrack1) + dump("a.json") +
            // ES1 to the headshunt E5.
            test::kShuntTrack1ToE5 + std::string("wait 300\n") + dump("b.json") + "wait 1200\n" +
            dump("c.json") +
            // From E5 back into P1.
            "click middle 736 376\nclick middle 649 419\nwait 1500\n" + dump("d.json") +
            // ELP1 out to the headshunt E3.
            test::kShuntP1ToE3 + std::string("wait 1500\n") + dump("e.json") +
            // From E3 onto track 1, at the head of 51101.
            test::kShuntE3ToTrack1 + std::string("wait 1500\n") + dump("f.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--day", "3",
                      "--start", "21:38", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    // Turned: the engine stands where the arriving "S" train had its head, the train has
    // none and is 20 m shorter.
    const auto a = read("a.json");
    ASSERT_EQ(TrainNumbered(a, "51100"), nullptr);
    const auto* turned = TrainNumbered(a, "51101");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(MarksOf(a, "E1"), "@*=51101");
    EXPECT_EQ(test::TrainTextOf(*turned).substr(22, 1), "L");
    EXPECT_EQ(test::TrainTextOf(*turned).substr(24, 2), "43");
    EXPECT_EQ(test::TrainTextOf(*turned).substr(27, 2), "FO");
    EXPECT_EQ((*turned)["record"]["tractionUnits"], 0);

    // Each movement takes the engine's item from track to track; the route it runs over
    // is in the slot table while it runs.
    const auto b = read("b.json");
    EXPECT_EQ(MarksOf(b, "E1"), "@");
    EXPECT_EQ(MarksOf(b, "E5"), "*=51101");
    EXPECT_EQ(ShuntSlotsEndingAt(b, "E5"), 1) << "ES1 - E5 running";
    const auto c = read("c.json");
    EXPECT_EQ(MarksOf(c, "E5"), "*=51101");
    EXPECT_EQ(ShuntSlotsEndingAt(c, "E5"), 0) << "the engine stands in E5, its route let go";
    const auto d = read("d.json");
    EXPECT_EQ(MarksOf(d, "E5"), "");
    EXPECT_EQ(MarksOf(d, "EP1"), "*=51101");
    const auto e = read("e.json");
    EXPECT_EQ(MarksOf(e, "EP1"), "");
    EXPECT_EQ(MarksOf(e, "E3"), "*=51101");
    EXPECT_EQ(test::TrainTextOf(*TrainNumbered(e, "51101")).substr(27, 2), "FO")
        << "not coupled yet";

    // At the "L" end of track 1 the engine couples to its train.
    const auto f = read("f.json");
    EXPECT_EQ(MarksOf(f, "E3"), "");
    EXPECT_EQ(MarksOf(f, "E1"), "@");
    const auto& coupled = *TrainNumbered(f, "51101");
    EXPECT_EQ(coupled["record"]["tractionUnits"], 1);
    EXPECT_EQ(test::TrainTextOf(coupled).substr(22, 1), "L");
    EXPECT_EQ(test::TrainTextOf(coupled).substr(24, 2), "45");
    EXPECT_EQ(test::TrainTextOf(coupled).substr(28, 1), "P");
}

}  // namespace
}  // namespace kelvor
