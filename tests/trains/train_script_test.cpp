// The runner's train command on the delivered area: a timetable train put on the line runs
// along it, leaves the area at the boundary, and the dump shows it by its fields until then.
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

TEST(TrainScript, ATrainPutOnTheLineRunsAlongItAndLeavesTheArea) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    // An empty starting situation: no due train runs on the line of 62000 on any day.
    test::WriteFile(dir / "situ04.txt", "");
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script,
                    "wait 10\n"
                    "train 62000 AT 3005\n"
                    "wait 10\n"
                    "dump " +
                        (dir / "a.json").string() +
                        "\n"
                        "wait 6000\n"
                        "dump " +
                        (dir / "b.json").string() + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--script", script}),
              kExitOk);
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    const nlohmann::json* t = TrainNumbered(a, "62000");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((*t)["kind"], "Vn  ");
    EXPECT_EQ((*t)["category"], 6);
    EXPECT_EQ((*t)["direction"], "S");
    EXPECT_EQ((*t)["topSpeed"], 25);
    EXPECT_EQ((*t)["record"]["positionCode"], 6003);
    EXPECT_EQ((*t)["record"]["points"], 10);
    EXPECT_GT((*t)["record"]["lineSpeed"].get<int>(), 0);
    const nlohmann::json cells = {{{"station", "A"}, {"run", 6}, {"dwell", 0}},
                                  {{"station", "G"}, {"run", 12}, {"dwell", 0}}};
    EXPECT_EQ((*t)["itinerary"], cells);
    const int slot = (*t)["slot"];
    EXPECT_EQ(a["track"]["LineBlock"][4]["blockTrain"], slot);

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_EQ(TrainNumbered(b, "62000"), nullptr) << "left the area at G";
    EXPECT_EQ(b["score"]["achieved"], 10);
    EXPECT_EQ(b["score"]["possible"], 10);
    EXPECT_EQ(b["track"]["LineBlock"][5]["blockTrain"], 0);
    EXPECT_EQ(b["track"]["LineBlock"][5]["colour"], 8);
}

// 41100 enters from F, runs through blocks 1 and 2 and waits at the home signal AS of
// station A; the route into track 1 set by its clicks gives it its start.
TEST(TrainScript, ATrainWaitsAtTheHomeSignalUntilItsRouteIsSet) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    // An empty starting situation: no due train stands on track 1 or runs before 41100.
    test::WriteFile(dir / "situ04.txt", "");
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script,
                    "wait 10\n"
                    "train 41100 AT 3001\n"
                    "wait 4200\n"
                    "dump " +
                        (dir / "a.json").string() +
                        "\n"
                        "click left 97 166\n"
                        "click left 200 159\n"
                        "wait 300\n"
                        "dump " +
                        (dir / "b.json").string() + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    const nlohmann::json* t = TrainNumbered(a, "41100");
    ASSERT_NE(t, nullptr);
    const int slot = (*t)["slot"];
    const auto& blocks = a["track"]["LineBlock"];
    EXPECT_EQ(blocks[0]["blockTrain"], 0) << "block 1 is left behind";
    EXPECT_EQ(blocks[0]["colour"], 8);
    EXPECT_EQ(blocks[1]["blockTrain"], slot);
    EXPECT_LE(blocks[1]["entryTime"].get<int>() + blocks[1]["runningTime"].get<int>(),
              a["run"]["SimClock"].get<int>())
        << "the head is at the signal";

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    // By now the train has started into the route: the signal is back at stop behind it.
    EXPECT_EQ(b["track"]["Signal"][1]["aspect"], 8);
    const auto& route = b["interlocking"]["routes"]["train"][0];
    EXPECT_EQ(route["trainState"], 2);
    EXPECT_EQ(route["speed"], 11) << "held to 11 m/s after its wait";
    EXPECT_GE(route["head"].get<int>(), 2) << "started";
    EXPECT_EQ(route["train"], slot);
    EXPECT_GT(route["startTime"].get<int>(), a["run"]["SimClock"].get<int>());
    EXPECT_EQ(b["track"]["LineBlock"][1]["blockTrain"], slot)
        << "the block is left only once the whole train has run into the route";
}

TEST(TrainScript, ATrainCommandNamesWhatItCannotPlace) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const std::string script = (dir / "s.txt").string();
    for (const char* line : {"train 99999 AT 3005", "train 62000 AT 3999"}) {
        test::WriteFile(script, std::string("wait 10\n") + line + "\n");
        EXPECT_NE(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1",
                          "--script", script}),
                  kExitOk)
            << line;
    }
    test::WriteFile(script, "train 62000 AT 4005\n");
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--script", script}), kExitBadArguments);
}

}  // namespace
}  // namespace kelvor
