// The runner on the delivered area: a train from F runs in over the entry route into track
// A1 and stands there, the route released behind it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

TEST(RouteScript, ATrainArrivesOverItsEntryRouteIntoTrackA1) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    // An empty starting situation: the train of the script is the only one at the start.
    test::WriteFile(dir / "situ04.txt", "");
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script,
                    "wait 10\n"
                    "train 41100 AT 3001\n"
                    "wait 4200\n"
                    "click left 97 166\n"
                    "click left 200 159\n"
                    "wait 500\n"
                    "dump " +
                        (dir / "a.json").string() +
                        "\n"
                        "wait 2000\n"
                        "dump " +
                        (dir / "b.json").string() + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto colour = [](const nlohmann::json& d, int code) {
        return d["track"]["TrackSection"][code - 4001]["colour"].get<int>();
    };
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    const auto& running = a["interlocking"]["routeTables"]["V"];
    ASSERT_EQ(running.size(), 1u);
    EXPECT_GE(running[0]["head"].get<int>(), 2) << "on its way";
    EXPECT_EQ(running[0]["trainLength"], 62);
    EXPECT_EQ(a["track"]["Signal"][1]["aspect"], 8);
    EXPECT_EQ(colour(a, 4006), 12);

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_TRUE(b["interlocking"]["routeTables"]["V"].empty()) << "the route is finished";
    for (const int code : {4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018})
        EXPECT_EQ(colour(b, code), 8) << code;
    EXPECT_EQ(colour(b, 4019), 12) << "the train stands on track A1";
    const auto& a1 = b["track"]["StationTrack"][0];
    EXPECT_EQ(a1["name"], "A1");
    EXPECT_GT(a1["train"].get<int>(), 0);
    EXPECT_GT(a1["entryTime"].get<int>(), 0);
    // The timetable's own trains keep coming in behind it: the line no longer holds it.
    const int train = a1["train"].get<int>();
    EXPECT_NE(b["track"]["LineBlock"][1]["blockTrain"], train);
    const auto& line = b["track"]["LineTrack"][0];
    for (int i = 0; i < line["trainCount"].get<int>(); ++i)
        EXPECT_NE(line["trainList"][i], train) << i;
}

}  // namespace
}  // namespace kelvor
