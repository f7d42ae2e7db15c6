// The pause and the tabs of the info panel as the runner drives them on the delivered area
// (in the wide mode: the panel's left edge is 427, the tab VOLBY spans x 485..540).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "test_support.h"

namespace kelvor {
namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(test::ReadFile(file));
}

class PauseAndTabs : public ::testing::Test {
  protected:
    test::TempDir dir;
    void SetUp() override {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    }
    int Run(const std::string& script) {
        test::WriteFile(dir / "s.txt", script);
        return test::RunSim({"--dir", dir.path().string(), "--start", "08:00", "--seed", "1",
                             "--script", (dir / "s.txt").string()});
    }
    nlohmann::json Dump(const std::string& name) { return ReadJson(dir / name); }
    std::string At(const std::string& name) { return (dir / name).string(); }
};

// "Pauza" in the settings panel reopened through VOLBY: the clock and the tick stand still,
// whatever the script does meanwhile, until Start closes the panel and ends the pause.
TEST_F(PauseAndTabs, NothingMovesWhilePausedAndStartGoesOn) {
    ASSERT_EQ(Run("wait 100\n"
                  "click left 510 72\n"
                  "press Pauza\n"
                  "dump " +
                  At("paused1.json") +
                  "\n"
                  "move 300 300\nmove 310 300\nmove 320 300\n"
                  "dump " +
                  At("paused2.json") +
                  "\n"
                  "click left 510 72\n"
                  "press Start / Pokračování\n"
                  "wait 50\n"
                  "dump " +
                  At("resumed.json") + "\n"),
              0);
    const auto paused1 = Dump("paused1.json");
    const auto paused2 = Dump("paused2.json");
    EXPECT_EQ(paused1["run"]["Paused"], true);
    EXPECT_EQ(paused1["messages"]["lines"][0], "PAUZA, F10=POKRAČOVÁNÍ");
    EXPECT_EQ(paused1["display"]["selectedTab"], 1) << "the panel's closing goes back to VLAKY";
    EXPECT_EQ(paused2["run"]["SimClock"], paused1["run"]["SimClock"]);
    EXPECT_EQ(paused2["driver"]["ticksRun"], paused1["driver"]["ticksRun"]);

    const auto resumed = Dump("resumed.json");
    EXPECT_EQ(resumed["run"]["Paused"], false);
    EXPECT_GE(resumed["run"]["SimClock"].get<int>(), paused1["run"]["SimClock"].get<int>() + 50);
    EXPECT_EQ(resumed["messages"]["lines"][0], "");
}

// A wait in a pause would never end: the script is refused at that line.
TEST_F(PauseAndTabs, AWaitInAPauseIsRefused) {
    EXPECT_NE(Run("wait 10\nclick left 510 72\npress Pauza\nwait 10\n"), 0);
}

// Each tab of the info panel is selected by a click on it; VOLBY and NÁPOVĚDA come back to
// VLAKY.
TEST_F(PauseAndTabs, EveryTabIsSelectedByItsClick) {
    struct Tab {
        int x;
        int selected;
    };
    const Tab tabs[] = {{570, 3}, {625, 4}, {680, 5}, {735, 1}, {790, 7}, {460, 1}};
    std::string script = "wait 20\n";
    int n = 0;
    for (const Tab& t : tabs) {
        script += "click left " + std::to_string(t.x) + " 72\n";
        // The help tab opens the help window, which stands until it is closed.
        if (t.x == 735) script += "dump " + At("help.json") + "\nkey Escape\n";
        script += "dump " + At("tab" + std::to_string(n++) + ".json") + "\n";
    }
    ASSERT_EQ(Run(script), 0);
    const auto help = Dump("help.json");
    EXPECT_EQ(help["textWindow"]["caption"], "KELVOR  Nápověda");
    EXPECT_EQ(help["display"]["selectedTab"], 6);
    for (int i = 0; i < n; ++i) {
        const auto d = Dump("tab" + std::to_string(i) + ".json");
        EXPECT_EQ(d["display"]["selectedTab"], tabs[i].selected) << "click at " << tabs[i].x;
    }
    // VSTUPY lists the next entering trains: five a column, four columns on the wide panel
    const auto entering = Dump("tab0.json")["infoPanel"]["enteringTrains"];
    ASSERT_EQ(entering.size(), 20u);
    EXPECT_EQ(entering[0].get<std::string>().substr(0, 9), "Os   3610");
}

// A right click on a signal opens its menu in the runner, the pointer goes onto item 1
// and the simulation's pointer with it, so the hover keeps item 1.
TEST_F(PauseAndTabs, TheMenuMovesTheSimulationsPointer) {
    ASSERT_EQ(Run("wait 20\nclick right 189 153\nwait 10\ndump " + At("menu.json") + "\n"), 0);
    const auto d = Dump("menu.json");
    EXPECT_EQ(d["display"]["menu"]["kind"], 1);
    EXPECT_EQ(d["display"]["menu"]["code"], 1003);
    EXPECT_EQ(d["display"]["menu"]["title"], "KLH AL1");
    EXPECT_EQ(d["display"]["menu"]["items"][0], "  STŮJ ");
    EXPECT_EQ(d["display"]["menu"]["highlighted"], 1);
    EXPECT_EQ(d["mouse"]["x"], 121);
    EXPECT_EQ(d["mouse"]["y"], 20);
}

}  // namespace
}  // namespace kelvor
