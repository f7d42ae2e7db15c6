/*
 * Runs the simulator through RunSim with command-line options in a temporary directory and judges
 * it from outside: by exit code, error output, denik.txt and the JSON state dump. One test uses an
 * intact timetable, one damages it and one leaves it out, which separates a refused start from a
 * run without timetable trains.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

// The fixture area with its timetable and locomotive list under the area name "04".
void WriteFixtureAreaWithTimetable(const std::filesystem::path& dir) {
    test::WriteFixtureArea(dir);
    const auto mini = std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini";
    // copy_file throws if the target exists, so the directory must not already hold a timetable
    // for this area.
    std::filesystem::copy_file(mini / "GVD_99.DAT", dir / "GVD_04.DAT");
    std::filesystem::copy_file(mini / "HDKV99.TXT", dir / "HDKV04.TXT");
}

TEST(TimetableRun, TheDumpHasTheTimetableOfTheRun) {
    test::TempDir dir;
    WriteFixtureAreaWithTimetable(dir.path());
    const auto dump = (dir / "state.json").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "5", "--start",
                      "08:20", "--until", "08:20:05", "--dump", dump}),
              kExitOk);
    const auto state = nlohmann::json::parse(test::ReadFile(dump));
    const auto& tt = state["timetable"];
    ASSERT_EQ(tt["index"].size(), 4u);
    for (const auto& e : tt["index"]) {
        EXPECT_TRUE(e.contains("number") && e.contains("line") && e.contains("delay") &&
                    e.contains("time") && e.contains("runs"));
    }
    EXPECT_EQ(tt["results"]["scheduledEnd"], 5);
    // The cursor is at the first train not due before 08:19.
    const int cursor = tt["cursor"];
    // The bounds are asserted because the cursor indexes the array next.
    ASSERT_GE(cursor, 0);
    ASSERT_LT(cursor, 4);
    // Four-digit times compare as strings in clock order.
    EXPECT_GE(tt["index"][cursor]["time"].get<std::string>(), "0819");
    if (cursor > 0) {
        EXPECT_LT(tt["index"][cursor - 1]["time"].get<std::string>(), "0819");
    }
    EXPECT_EQ(tt["locomotiveCount"], 3);
    EXPECT_EQ(tt["locomotiveCursor"], 1) << "08:05 has passed";
    EXPECT_EQ(state["run"]["TimetableLine"], 3) << "the first line not before 08:20";
}

TEST(TimetableRun, ADamagedTimetableStopsTheRunWithFileLineAndReason) {
    test::TempDir dir;
    WriteFixtureAreaWithTimetable(dir.path());
    std::string gvd = test::ReadFile(dir / "GVD_04.DAT");
    // A file line takes 147 bytes: 145 columns plus CR LF. Offset 2 × 147 + 7 is the time field of
    // the third line, behind the unused first column. The minute 75 is out of range, and the equal
    // length keeps later lines in place.
    gvd.replace(2 * 147 + 7, 4, "0875");
    test::WriteFile(dir / "GVD_04.DAT", gvd);
    const auto dump = (dir / "state.json").string();
    testing::internal::CaptureStderr();
    // EXPECT rather than ASSERT lets the test go on to GetCapturedStderr, which ends the capture.
    EXPECT_EQ(
        RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10", "--dump", dump}),
        kExitDataNotLoaded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GVD_04.DAT, řádek 3: čas vlaku (0875)"), std::string::npos) << err;
    EXPECT_NE(test::ReadFile(dir / "denik.txt").find("GVD_04.DAT"), std::string::npos);
}

TEST(TimetableRun, AnAreaWithoutTimetableRunsWithoutTimetableTraffic) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    // A missing timetable is not an error, unlike a damaged one: the run ends normally with an
    // empty index and the cursor at 0.
    ASSERT_EQ(
        RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10", "--dump", dump}),
        kExitOk);
    const auto state = nlohmann::json::parse(test::ReadFile(dump));
    EXPECT_TRUE(state["timetable"]["index"].empty());
    EXPECT_EQ(state["timetable"]["cursor"], 0);
}

}  // namespace
}  // namespace kelvor
