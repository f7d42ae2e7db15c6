// The runner on the delivered area: a train from F runs in over the entry route into track
// A1 and stands there, the route released behind it; then it leaves over the exit route
// onto the line towards B and every section behind it is free again.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

// Nothing is asserted while the script runs. It writes two JSON snapshots, a.json with the train
// still moving and b.json 2000 wait units later, and the checks read both once RunSim has
// returned. Moving a wait changes which phase a snapshot catches, so the waits and the
// expectations must be changed together.
TEST(RouteScript, ATrainArrivesOverItsEntryRouteIntoTrackA1) {
    test::TempDir dir;
    // The data is copied because the next step overwrites situ04.txt, which must touch only this
    // test's own directory.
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
    // Seed and start time are pinned so that the fixed waits meet the same situation on each run.
    // This is an ASSERT because the parsing below needs the dump files that a completed script
    // leaves behind.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    // Section codes count from 4001 while the JSON array counts from 0, so 4006 reads element 5.
    // The index is not range-checked, so pass only codes that exist in the dump. In the values
    // compared below, 12 is an occupied section and 8 a free one.
    const auto colour = [](const nlohmann::json& d, int code) {
        return d["track"]["TrackSection"][code - 4001]["colour"].get<int>();
    };
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    const auto& running = a["interlocking"]["routeTables"]["V"];
    // Stops here on any other count, since running[0] is read next and an empty table has no such
    // element.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_GE(running[0]["head"].get<int>(), 2) << "on its way";
    EXPECT_EQ(running[0]["trainLength"], 56);
    EXPECT_EQ(a["track"]["Signal"][1]["aspect"], 8);
    EXPECT_EQ(colour(a, 4006), 12);

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_TRUE(b["interlocking"]["routeTables"]["V"].empty()) << "the route is finished";
    // These sections must all be free again. 4019 is left out because the train now stands there,
    // and it is checked separately for 12.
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
    // trainCount bounds the search, not the length of trainList. With a count of 0 the loop checks
    // nothing and the test still passes, which is right for an empty line.
    for (int i = 0; i < line["trainCount"].get<int>(); ++i)
        EXPECT_NE(line["trainList"][i], train) << i;
}

// Three snapshots follow one train: standing, leaving and gone. Its number is read from track A1
// in the first and compared in the later two, which proves that the train that left is the one
// that arrived.
TEST(RouteScript, ATrainArrivesStandsAndLeavesOverItsExitRouteOntoTheLine) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    test::WriteFile(dir / "situ04.txt", "");
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const std::string script = at("s.txt");
    // The waits up to the first dump add up to 10 + 4200 + 2500 = 6710, the same total as at
    // b.json in the test above, so the arrival is known to be complete before the exit route is
    // clicked.
    test::WriteFile(script,
                    "wait 10\n"
                    "train 41100 AT 3001\n"
                    "wait 4200\n"
                    "# the entry route AS -> A1\n"
                    "click left 97 166\n"
                    "click left 200 159\n"
                    "wait 2500\n"
                    "dump " +
                        at("standing.json") +
                        "\n"
                        "shot " +
                        at("standing.png") +
                        "\n"
                        "# the exit route AS1 -> line track A-B 2\n"
                        "click left 228 166\n"
                        "click left 329 159\n"
                        "# a train starts after a drawn wait of up to about a minute\n"
                        "wait 900\n"
                        "dump " +
                        at("leaving.json") +
                        "\n"
                        "shot " +
                        at("leaving.png") +
                        "\n"
                        "wait 3000\n"
                        "dump " +
                        at("gone.json") +
                        "\n"
                        "shot " +
                        at("gone.png") + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto colour = [](const nlohmann::json& d, int code) {
        return d["track"]["TrackSection"][code - 4001]["colour"].get<int>();
    };
    // The first entry is the section under the standing train, already 12 before departure. The
    // check for progress therefore starts at the second entry; otherwise it could pass without the
    // train having moved.
    const std::vector<int> exit = {4019, 4020, 4052, 4053, 4056, 4065, 4067};

    const auto standing = nlohmann::json::parse(test::ReadFile(dir / "standing.json"));
    // With the table empty here, the single entry found in the next snapshot can only belong to a
    // route set afterwards.
    EXPECT_TRUE(standing["interlocking"]["routeTables"]["V"].empty());
    const auto& a1 = standing["track"]["StationTrack"][0];
    const int train = a1["train"].get<int>();
    EXPECT_GT(train, 0);
    EXPECT_EQ(a1["marks"], "@");
    EXPECT_EQ(a1["occupiedLength"], 56);
    EXPECT_EQ(colour(standing, 4019), 12) << "the train stands on track A1";

    const auto leaving = nlohmann::json::parse(test::ReadFile(dir / "leaving.json"));
    const auto& running = leaving["interlocking"]["routeTables"]["V"];
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]["codes"].front(), 4019) << "the exit route starts where it stood";
    EXPECT_GE(running[0]["head"].get<int>(), 2);
    EXPECT_EQ(running[0]["train"], train);
    EXPECT_EQ(running[0]["trainLength"], 56);
    EXPECT_GT(running[0]["speed"].get<int>(), 0);
    EXPECT_GT(running[0]["speedCap"].get<int>(), 0);
    EXPECT_EQ(running[0]["messageFlag"], 0);
    // The train occupies the sections of its exit route that it has reached.
    EXPECT_TRUE(std::any_of(exit.begin() + 1, exit.end(),
                            [&](int code) { return colour(leaving, code) == 12; }));

    const auto gone = nlohmann::json::parse(test::ReadFile(dir / "gone.json"));
    EXPECT_TRUE(gone["interlocking"]["routeTables"]["V"].empty()) << "the route is finished";
    for (const int code : exit)
        EXPECT_EQ(colour(gone, code), 8) << code << " is free behind the train";
    // Free colours alone would not show that the switches were released too, so the locks are
    // checked separately.
    EXPECT_TRUE(gone["interlocking"]["switchLocks"].empty());
    const auto& left = gone["track"]["StationTrack"][0];
    EXPECT_EQ(left["train"], 0);
    EXPECT_EQ(left["marks"], "");
    EXPECT_EQ(left["occupiedLength"], 0);
    const auto& line = gone["track"]["LineTrack"][3];
    ASSERT_EQ(line["trainCount"], 1) << "the train runs on line track A-B 2";
    // Which block the train has reached is left open, so all of them are searched. Number and
    // occupied colour must match on the same block; two different blocks each meeting one
    // condition do not count.
    bool onTheLine = false;
    for (const auto& b : gone["track"]["LineBlock"])
        onTheLine = onTheLine || (b["blockTrain"] == train && b["colour"] == 12);
    EXPECT_TRUE(onTheLine);
    // Only the size is tested, which shows that an image of some substance was written but not
    // what it depicts. A missing file makes file_size throw, and that also fails the test.
    for (const char* shot : {"standing.png", "leaving.png", "gone.png"})
        EXPECT_GT(std::filesystem::file_size(dir / shot), 1000u) << shot;
}

}  // namespace
}  // namespace kelvor
