#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/run_state.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

int RunSim(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"kelvor-sim"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    return RunnerMain(static_cast<int>(argv.size()), argv.data());
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(test::ReadFile(file));
}

TEST(Runner, RunsToTheGivenTimeAndDumps) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--until", "08:01:00", "--dump", dump}),
              kExitOk);
    const auto state = ReadJson(dump);
    EXPECT_EQ(state["run"]["TimeText"], "08:01:00");
    EXPECT_EQ(state["run"]["MinuteCount"], 1);
    // About one simulated minute at speed 1 (the first second is counted at once).
    EXPECT_NEAR(state["run"]["SimClock"].get<int>(), kRunStartClock + 600, 10);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find("START PROGRAMU"), std::string::npos);
    EXPECT_NE(diary.find("KONEC PROGRAMU"), std::string::npos);
}

TEST(Runner, TheSettingsAndTheDayComeFromTheCommandLine) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--day", "7", "--start",
                      "23:59", "--set", "SpinEdit2=3", "--set", "SpinEdit3=8", "--until",
                      "00:00:10", "--dump", dump}),
              kExitOk);
    const auto state = ReadJson(dump);
    EXPECT_EQ(state["settings"][1], 3);
    EXPECT_EQ(state["settings"][0], 1) << "Sunday is followed by Monday at midnight";
    EXPECT_EQ(state["run"]["ExtraTrainInterval"], 7396)
        << "computed at load, from the file's value";
    // Three simulated seconds per real second at speed 3: 70 s take about 23 real seconds.
    EXPECT_EQ(state["run"]["TimeText"], "00:00:10");
}

TEST(Runner, PlaysAScriptEndToEnd) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    test::WriteFile(dir / "play.txt",
                    "# drive the panel ourselves\n"
                    "press Start / Pokračování\n"
                    "wait 600\n"
                    "dump " +
                        (dir / "one.json").string() +
                        "\n"
                        "move 100 120\n"
                        "click left 100 120 ctrl\n"
                        "until 08:03:00\n"
                        "dump " +
                        (dir / "two.json").string() +
                        "\n"
                        "key F4 alt\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--start", "08:00",
                      "--script", (dir / "play.txt").string()}),
              kExitOk);
    const auto one = ReadJson(dir / "one.json");
    const auto two = ReadJson(dir / "two.json");
    EXPECT_GE(one["run"]["SimClock"].get<int>(), 600);
    EXPECT_EQ(two["run"]["TimeText"], "08:03:00");
    EXPECT_TRUE(test::ReadFile(dir / "denik.txt").find("KONEC PROGRAMU") != std::string::npos);
}

TEST(Runner, ABadScriptLineIsNamedByFileAndLine) {
    test::TempDir dir;
    const auto script = (dir / "bad.txt").string();
    test::WriteFile(script, "wait 10\n\nfly 1 2\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--script", script}), kExitBadArguments);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(script + ":3: unknown command 'fly'"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt")) << "no run starts on a bad script";
}

TEST(Runner, BadArgumentsGiveStatusTwo) {
    test::TempDir dir;
    const std::string d = dir.path().string();
    const std::vector<std::vector<std::string>> cases = {
        {"--dir", d, "--until", "25:00:00"},   {"--dir", d, "--day", "8"},
        {"--dir", d, "--set", "Nothing=1"},    {"--dir", d, "--start", "8"},
        {"--dir", d, "--screenshot", "a.gif"}, {"--dir", d, "--ticks", "5", "--until", "08:00:00"},
        {"--dir", (dir / "missing").string()}, {"--frobnicate"},
    };
    for (const auto& args : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSim(args), kExitBadArguments) << args.back();
        testing::internal::GetCapturedStderr();
    }
}

TEST(Runner, TicksLimitTheRun) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    ASSERT_EQ(
        RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "250", "--dump", dump}),
        kExitOk);
    // 250 ticks are 2.5 real seconds: 25 tenths at speed 1.
    EXPECT_NEAR(ReadJson(dump)["run"]["SimClock"].get<int>(), kRunStartClock + 25, 1);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

TEST(Runner, DumpsTheTrackModelAndTakesScreenshots) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    const auto png = (dir / "shot.png").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "100", "--dump",
                      dump, "--screenshot", png}),
              kExitOk);
    const auto state = ReadJson(dump);
    EXPECT_TRUE(state["track"]["loaded"].get<bool>());
    EXPECT_FALSE(state["track"]["Signal"].empty());
    EXPECT_EQ(state["track"]["Signal"][0]["index"], 1);
    const std::string image = test::ReadFile(png);
    ASSERT_GT(image.size(), 8u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
}

TEST(Runner, ADamagedTopologyGivesStatusThreeWithTheReason) {
    test::TempDir dir;
    test::WriteFile(dir / "topo04.dat", "1001,100\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10"}),
              kExitDataNotLoaded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("topo04.dat"), std::string::npos) << err;
    EXPECT_FALSE(test::ReadFile(dir / "denik.txt").empty()) << "the reason is in the diary";
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

void CopyDeliveredArea(const std::filesystem::path& to) {
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", to);
}

TEST(Runner, TheDeliveredAreaPassesTheDataCheckAndAChangedByteStopsIt) {
    test::TempDir good;
    CopyDeliveredArea(good.path());
    EXPECT_EQ(RunSim({"--dir", good.path().string(), "--ticks", "10"}), kExitOk);

    test::TempDir bad;
    CopyDeliveredArea(bad.path());
    std::string topo = test::ReadFile(bad / "topo04.dat");
    ASSERT_GT(topo.size(), 100u);
    topo[100] = static_cast<char>(topo[100] + 2);  // halving the sum must not hide the change
    test::WriteFile(bad / "topo04.dat", topo);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--dir", bad.path().string(), "--ticks", "10"}), kExitDataNotLoaded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PROGRAM NELZE SPUSTIT"), std::string::npos) << err;
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// A train route selected by its clicks is set, and the release command cancels it again.
TEST(Runner, SetsARouteFromClicksAndReleasesIt) {
    test::TempDir dir;
    CopyDeliveredArea(dir.path());
    test::WriteFile(dir / "route.txt",
                    "wait 20\n"
                    "click left 97 166\n"   // signal AS of Kamenná Lhota
                    "click left 200 140\n"  // station track 2
                    "wait 300\n"
                    "dump " +
                        (dir / "set.json").string() +
                        "\n"
                        "release 1002\n"
                        "wait 900\n"
                        "dump " +
                        (dir / "released.json").string() + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--seed", "1", "--set", "CheckBox6=0",
                      "--script", (dir / "route.txt").string()}),
              kExitOk);
    const auto set = ReadJson(dir / "set.json")["interlocking"]["routeTables"]["V"];
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0]["codes"].back(), 5002);
    EXPECT_TRUE(ReadJson(dir / "released.json")["interlocking"]["routeTables"]["V"].empty());

    testing::internal::CaptureStderr();
    test::WriteFile(dir / "again.txt", "wait 20\nrelease 1002\n");
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--script", (dir / "again.txt").string()}),
              kExitBadArguments);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no route"), std::string::npos);
}

}  // namespace
}  // namespace kelvor
