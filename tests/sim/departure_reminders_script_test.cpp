// The runner on the delivered area: the dispatcher parks the set of Mn 83104 on track 2 of
// Dubnice with the station track menu's VLAK>PD; 15 and 10 minutes before its departure at
// 16:59 the notices say where the set stands, the second time also the message line.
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

TEST(DepartureRemindersScript, AParkedSetIsRemindedFifteenAndTenMinutesBeforeItsTrainLeaves) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Track D2's number box is at (364, 380); VLAK>PD is the menu's sixth item.
    test::WriteFile(dir / "s.txt", "until 16:11:00\nclick right 369 381\nclick left 171 20\ndump " +
                                       at("parked.json") + "\nuntil 16:44:05\ndump " +
                                       at("a.json") + "\nuntil 16:49:05\ndump " + at("b.json") +
                                       "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "16:10", "--set", "SpinEdit2=3", "--script", at("s.txt")}),
              kExitOk);

    const auto parked = nlohmann::json::parse(test::ReadFile(dir / "parked.json"));
    const auto& track = parked["track"]["StationTrack"][9];
    ASSERT_EQ(track["name"], "D2");
    ASSERT_EQ(std::string(track["marks"]).substr(0, 2), "#=") << "the set is parked";
    EXPECT_EQ(track["train"], 0);

    const std::string text = "MIN. DO ODJ.VL.83104 ZE ST.DUB. SV NA KOL.2";
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    EXPECT_EQ(a["messages"]["notices"][0], "16:44:01 15 " + text);
    EXPECT_EQ(a["messages"]["notices"][1], "");
    EXPECT_EQ(a["messages"]["lines"][0], "") << "the first reminder is a notice only";

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_EQ(b["messages"]["notices"][1], "16:49:01 10 " + text);
    EXPECT_EQ(b["messages"]["notices"][2], "");
    EXPECT_EQ(b["messages"]["lines"][0], "10 " + text);
}

}  // namespace
}  // namespace kelvor
