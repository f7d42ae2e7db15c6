// The runner on the delivered area: a train left at the home signal AS of KLH without a
// route is told, its line's label turns red, the diary has its penalty and it pays; a
// train whose route is set in time pays nothing, and the hour scores 100,00 %.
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

using test::TrainNumbered;

// The diary lines that charge a stop at a signal, without their time stamps.
std::vector<std::string> StopsAtSignals(const std::string& diary) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = diary.find(">ST.", at)) != std::string::npos) {
        const std::size_t end = diary.find('\r', at);
        lines.push_back(diary.substr(at + 1, end - at - 1));
        at = end;
    }
    return lines;
}

struct PenaltyScript : ::testing::Test {
    test::TempDir dir;
    PenaltyScript() {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
        // An empty starting situation: only the trains the scripts put on the line run.
        test::WriteFile(dir / "situ04.txt", "");
    }
    void Run(const std::string& script) {
        const std::string file = (dir / "s.txt").string();
        test::WriteFile(file, script);
        ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                          "08:00", "--set", "CheckBox6=0", "--script", file}),
                  kExitOk);
    }
    nlohmann::json Dump(const char* name) {
        return nlohmann::json::parse(test::ReadFile(dir / name));
    }
    std::string Dumped(const char* name) { return "dump " + (dir / name).string() + "\n"; }
};

// 41100 (Nex, penalty weight 1) comes from Lipník to AS without a route. Once it has been
// let in, 62000 comes to the same signal: the block's marks went with the first train, so
// the second is told and pays as well.
TEST_F(PenaltyScript, ATrainLeftAtASignalAtStopIsToldAndPays) {
    Run("wait 10\n"
        "train 41100 AT 3001\n"
        "wait 5000\n" +
        Dumped("a.json") +
        "click left 97 166\n"
        "click left 200 159\n"
        "wait 3000\n"
        "train 62000 AT 3001\n"
        "wait 5000\n" +
        Dumped("b.json"));
    const auto a = Dump("a.json");
    const auto& lines = a["messages"]["lines"];
    EXPECT_EQ(lines[2], "VL.41100 NEMÁ POSTAVENU JÍZDNÍ CESTU.");
    EXPECT_EQ(lines[1], "VL.41100 SE BLÍŽÍ K NÁVĚSTI \"VÝSTRAHA\".");
    EXPECT_NE(a["track"]["LineTrack"][0]["secondState"].get<int>() & 0x08, 0) << "red label";
    const nlohmann::json* t = TrainNumbered(a, "41100");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((*t)["record"]["points"], 14) << "15 less its weight";

    const auto b = Dump("b.json");
    const nlohmann::json* first = TrainNumbered(b, "41100");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["record"]["positionCode"], 5001) << "let into track 1";
    EXPECT_EQ((*first)["record"]["points"], 14);
    const nlohmann::json* second = TrainNumbered(b, "62000");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((*second)["record"]["points"], 9);
    EXPECT_EQ(b["messages"]["lines"][2], "VL.62000 NEMÁ POSTAVENU JÍZDNÍ CESTU.");
    EXPECT_EQ(StopsAtSignals(test::ReadFile(dir / "denik.txt")),
              (std::vector<std::string>{"ST.KLH,NAV.S NA STUJ PRO VL.41100. (-1 b.)",
                                        "ST.KLH,NAV.S NA STUJ PRO VL.62000. (-1 b.)"}));
}

// The route for 41100 is set before it comes: it runs in past the cleared signal and is
// neither warned nor charged while its tail still holds the block behind the signal, now
// at stop. 62000 leaves the area at Zálesná Ves with all its points.
TEST_F(PenaltyScript, AWellRunHourScoresAHundredPerCent) {
    Run("wait 10\n"
        "train 41100 AT 3001\n"
        "train 62000 AT 3005\n"
        "click left 97 166\n"
        "click left 200 159\n"
        "until 09:00:00\n" +
        Dumped("a.json"));
    const auto a = Dump("a.json");
    EXPECT_EQ(a["score"]["achieved"], 10);
    EXPECT_EQ(a["score"]["possible"], 10);
    EXPECT_EQ(a["score"]["percent"], "100,00%");
    const nlohmann::json* t = TrainNumbered(a, "41100");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((*t)["record"]["positionCode"], 5001);
    EXPECT_EQ((*t)["record"]["points"], 15);
    EXPECT_EQ(a["messages"]["lines"], nlohmann::json::array({"", "", ""}));
    EXPECT_TRUE(StopsAtSignals(test::ReadFile(dir / "denik.txt")).empty());
}

}  // namespace
}  // namespace kelvor
