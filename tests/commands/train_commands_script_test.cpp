// The runner on the delivered area: the dispatcher points at a standing train and, by the
// keys, turns the train round, releases it from the direction check, detaches its
// locomotive and has it coupled again; the dump, the diary and the screen show each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

struct TrainCommandScript : ::testing::Test {
    test::TempDir dir;
    TrainCommandScript() {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    }
    void Run(const std::string& script) {
        const std::string file = (dir / "s.txt").string();
        test::WriteFile(file, script);
        ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                          "08:00", "--script", file}),
                  kExitOk);
    }
    nlohmann::json Dump(const std::string& name) {
        return nlohmann::json::parse(test::ReadFile(dir / name));
    }
    std::string Path(const std::string& name) { return (dir / name).string(); }
};

const nlohmann::json* TrainAt(const nlohmann::json& dump, int slot) {
    for (const auto& t : dump["trains"]) {
        if (t["slot"] == slot) return &t;
    }
    return nullptr;
}

TEST_F(TrainCommandScript, ATrainIsTurnedRoundAndItsLocomotiveDetachedAndCoupledAgain) {
    // The trains the start of traffic placed: the first one on a station track that is no
    // light engine trip.
    Run("until 08:02:00\ndump " + Path("a.json") + "\n");
    const auto a = Dump("a.json");
    int track = 0;
    int slot = 0;
    std::string number;
    for (std::size_t i = 0; i < a["track"]["StationTrack"].size() && track == 0; ++i) {
        const auto& k = a["track"]["StationTrack"][i];
        const int t = k["train"];
        const nlohmann::json* train = t != 0 ? TrainAt(a, t) : nullptr;
        if (train == nullptr || k["marks"] != "@") continue;
        const std::string text = (*train)["record"]["text"];
        if (text[0] == '7' || text[28] == 'O' || (*train)["record"]["tractionUnits"] != 1) continue;
        track = static_cast<int>(i) + 1;
        slot = t;
        number = text.substr(0, 5);
    }
    ASSERT_NE(track, 0) << "no standing train at 08:02";
    const auto& k = a["track"]["StationTrack"][static_cast<std::size_t>(track - 1)];
    const int x = k["x"];
    const int y = k["y"];
    const std::string direction = (*TrainAt(a, slot))["direction"];

    Run("until 08:02:00\nmove " + std::to_string(x + 5) + " " + std::to_string(y + 1) +
        "\nkey F5 alt\nkey F5 ctrl\ndump " + Path("b.json") + "\nkey F8 ctrl\ndump " +
        Path("c.json") + "\nkey F9 ctrl\nshot " + Path("d.png") + "\ndump " + Path("d.json") +
        "\n");

    // Turned round, released from the direction check; the diary has both penalties.
    const auto b = Dump("b.json");
    const auto& turned = *TrainAt(b, slot);
    const std::string now = turned["direction"];
    EXPECT_NE(now, direction);
    EXPECT_EQ(std::string(turned["record"]["text"]).substr(10, 1), "!");
    const std::string label = number.substr(number.find_first_not_of(' '));
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find(">ZMENA SMERU U VL." + label + ". (-25 b.)"), std::string::npos);
    EXPECT_NE(diary.find(">ZRUSENA KONTROLA SMERU U VL." + label + ". (-20 b.)"),
              std::string::npos);

    // The locomotive detached under the train's own number, at the head of the train as
    // it now runs.
    const auto c = Dump("c.json");
    const auto& kc = c["track"]["StationTrack"][static_cast<std::size_t>(track - 1)];
    EXPECT_EQ(kc["marks"], now == "S" ? "@*=" + number : "*=" + number + "@");
    EXPECT_EQ((*TrainAt(c, slot))["record"]["tractionUnits"], 0);
    EXPECT_EQ(std::string((*TrainAt(c, slot))["record"]["text"]).substr(27, 2), "FO");

    // Marked to take it again.
    const auto d = Dump("d.json");
    EXPECT_NE(static_cast<int>((*TrainAt(d, slot))["record"]["flags"]) & 0x08, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "d.png"));
}

}  // namespace
}  // namespace kelvor
