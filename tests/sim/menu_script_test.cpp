// The element menus as the runner drives them on the delivered area (wide mode): a right
// click opens the menu of the element under it, a left click on an item runs it, and the
// dumps show what the item changed. The item points are (121, 9 + 11k) in the left column.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/run_sim.h"
#include "test_support.h"

namespace kelvor {
namespace {

class MenuScript : public ::testing::Test {
  protected:
    test::TempDir dir;
    void SetUp() override {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    }
    // The script's "@name" stands for a file of the directory.
    int Run(const std::string& start, std::vector<std::string> sets, std::string script) {
        for (std::size_t at = script.find('@'); at != std::string::npos; at = script.find('@'))
            script.replace(at, 1, dir.path().string() + "/");
        test::WriteFile(dir / "s.txt", script);
        std::vector<std::string> args = {
            "--dir",    dir.path().string(),     "--start", start, "--seed", "1",
            "--script", (dir / "s.txt").string()};
        for (const std::string& s : sets) {
            args.push_back("--set");
            args.push_back(s);
        }
        return test::RunSim(args);
    }
    nlohmann::json Dump(const std::string& name) {
        return nlohmann::json::parse(test::ReadFile(dir / name));
    }
};

std::string Item(int k) {
    const int row = k <= 5 ? k : k - 5;
    return std::to_string(k <= 5 ? 121 : 171) + " " + std::to_string(9 + 11 * row);
}

// The arrival column of a list line ("h:mm" at characters 20-24) as HHMM.
std::string ListTime(const std::string& line) {
    std::string t = line.substr(19, 5);
    if (t[0] == ' ') t[0] = '0';
    return t.substr(0, 2) + t.substr(3, 2);
}

// SEZNAM at 10:00 shows the list from the first train at 9:40 or later, with the run paused
// while it is open; at 01:30 the list stays at its top. EOV marks the station.
TEST_F(MenuScript, StationMenuShowsTheTrainListAndMarksTheStation) {
    for (const std::string start : {"10:00", "01:30"}) {
        ASSERT_EQ(Run(start, {},
                      "wait 20\nclick right 215 96\ndump @menu.json\nclick left " + Item(3) +
                          "\ndump @list.json\nkey Escape\ndump @after.json\n"
                          "click right 215 96\nclick left " +
                          Item(2) + "\ndump @eov.json\n"),
                  0)
            << start;
        const auto menu = Dump("menu.json");
        EXPECT_EQ(menu["infoPanel"]["menuKind"], "station");
        EXPECT_EQ(menu["display"]["menu"]["items"][2], " SEZNAM");
        const auto list = Dump("list.json");
        const auto& w = list["textWindow"];
        ASSERT_TRUE(w.is_object()) << start;
        EXPECT_EQ(w["caption"], "KELVOR  Seznam vlaků KLH");
        EXPECT_EQ(w["frame"],
                  nlohmann::json({{"x", 0}, {"y", 0}, {"width", 960}, {"height", 600}}));
        EXPECT_EQ(w["textColour"], nlohmann::json({176, 191, 176}));
        EXPECT_TRUE(list["run"]["Paused"]);
        const int top = w["topLine"];
        const auto& lines = w["lines"];
        if (start == "10:00") {
            ASSERT_GT(top, 1);
            EXPECT_GE(ListTime(lines[top]), "0940") << lines[top];
            EXPECT_LT(ListTime(lines[top - 1]), "0940") << lines[top - 1];
        } else {
            EXPECT_EQ(top, 0);
        }
        const auto after = Dump("after.json");
        EXPECT_TRUE(after["textWindow"].is_null());
        EXPECT_EQ(after["textWindowsShown"], 1);
        EXPECT_FALSE(after["run"]["Paused"]);
        EXPECT_EQ(after["infoPanel"]["menuKind"], "closed");
        EXPECT_EQ(Dump("eov.json")["track"]["Station"][0]["flags"].get<int>() & 1, 1);
    }
}

TEST_F(MenuScript, TheHelpTabShowsTheHelpLines) {
    ASSERT_EQ(Run("08:00", {}, "wait 20\nclick left 735 72\ndump @help.json\n"), 0);
    const auto d = Dump("help.json");
    const auto& w = d["textWindow"];
    ASSERT_TRUE(w.is_object());
    EXPECT_EQ(w["caption"], "KELVOR  Nápověda");
    EXPECT_EQ(w["frame"],
              nlohmann::json({{"x", 218}, {"y", 100}, {"width", 524}, {"height", 385}}));
    EXPECT_EQ(w["text"], nlohmann::json({{"x", 8}, {"y", 8}, {"width", 505}, {"height", 345}}));
    EXPECT_EQ(w["textColour"], nlohmann::json({48, 208, 240}));
    EXPECT_EQ(w["font"], "Courier");
    EXPECT_EQ(w["fontHeight"], 13);
    const int helpLines = d["track"]["counts"]["H"];
    ASSERT_EQ(w["lines"].size(), 1u + static_cast<std::size_t>(helpLines));
    EXPECT_EQ(w["lines"][0], " ");
    EXPECT_EQ(w["lines"][1], d["track"]["HelpLine"][0]["text"]);
}

// The arrow of A-G turns the free line; NOUZ. on D-E, which carries a train, blocks it for
// the change three minutes later; VÝL closes the second track of A-B against its regular
// direction in the user mode; NULN on F-A track 2 leaves the neighbour's queue as it is
// without extra trains.
TEST_F(MenuScript, LineTrackMenuItems) {
    ASSERT_EQ(Run("08:00", {"ComboBox3=2"},
                  "wait 100\nclick right 330 190\nclick left " + Item(1) +
                      "\ndump @turn.json\nclick right 546 412\nclick left " + Item(5) +
                      "\ndump @nouz.json\nclick right 330 190\nclick left " + Item(2) +
                      "\ndump @unused.json\n"),
              0);
    const auto turn = Dump("turn.json");
    const int clock = turn["run"]["SimClock"];
    const auto& ag = turn["track"]["LineTrack"][2];
    EXPECT_EQ(ag["state"].get<int>() & 1, 1);
    EXPECT_EQ(ag["changeTime"], clock);
    const auto nouz = Dump("nouz.json");
    const auto& de = nouz["track"]["LineTrack"][6];
    EXPECT_EQ(de["state"].get<int>() & 0x50, 0x50);
    EXPECT_EQ(de["changeTime"], nouz["run"]["SimClock"].get<int>() + 1800);
    EXPECT_EQ(nouz["infoPanel"]["menuKind"], "closed");
    EXPECT_EQ(Dump("unused.json")["infoPanel"]["menuKind"], "lineTrack");
}

// VÝL closes the free track A2 in the user mode for 30 minutes; VLAK shows the train on A1.
TEST_F(MenuScript, StationTrackClosureAndTrainLine) {
    ASSERT_EQ(Run("08:00", {"ComboBox2=2"},
                  "wait 100\nclick right 211 141\ndump @menu.json\nclick left " + Item(5) +
                      "\ndump @closed.json\nclick right 210 160\nclick left " + Item(1) +
                      "\ndump @train.json\n"),
              0);
    EXPECT_EQ(Dump("menu.json")["display"]["menu"]["items"][4], "  VÝL >");
    const auto closed = Dump("closed.json");
    const auto& a2 = closed["track"]["StationTrack"][1];
    ASSERT_EQ(a2["name"], "A2");
    const int section = a2["links"][1].get<int>() - 4000;
    const auto& e = closed["track"]["TrackSection"][section - 1];
    EXPECT_EQ(e["colour"], 14);
    EXPECT_EQ(e["flags"].get<int>() & 0x0800, 0x0800);
    EXPECT_EQ(a2["entryTime"], closed["run"]["SimClock"].get<int>() + 18000);
    const auto train = Dump("train.json");
    const int slot = train["track"]["StationTrack"][0]["train"];
    std::string number;
    for (const auto& t : train["trains"])
        if (t["slot"] == slot) number = t["number"];
    ASSERT_FALSE(number.empty());
    const std::string line = train["messages"]["status"][0];
    EXPECT_NE(line.find(number), std::string::npos) << line;
}

// PST asks for the consent of post 1 through the stack of Dubnice; UZ puts the closing of
// crossing A on it; the standing train's menu opens with Shift.
TEST_F(MenuScript, LocalPostCrossingAndStandingTrainMenus) {
    ASSERT_EQ(Run("08:00", {},
                  "wait 100\nclick right 481 470\nclick left " + Item(1) +
                      "\nclick right 299 394\nclick left " + Item(2) +
                      "\ndump @stack.json\nclick right 210 160 shift\ndump @standing.json\n"),
              0);
    const auto stack = Dump("stack.json");
    const auto& d = stack["stacks"]["D"];
    ASSERT_EQ(d["count"], 2);
    EXPECT_EQ(d["entries"][0]["kind"], 5);
    EXPECT_EQ(d["entries"][0]["text"], "PSt 1>");
    EXPECT_EQ(d["entries"][1]["kind"], 4);
    EXPECT_EQ(d["entries"][1]["text"].get<std::string>().substr(0, 8), "UZ PZZ A");
    const auto standing = Dump("standing.json")["display"]["menu"];
    EXPECT_EQ(standing["code"], 9001);
    EXPECT_EQ(standing["items"][0], "ZKR.VL.");
}

// The train route AS -> A2 set by its two clicks: STŮJ puts AS to stop keeping the route,
// DN clears it again, RC releases it after the short delay (no train in front of AS).
TEST_F(MenuScript, SignalMenuStopsClearsAndCancels) {
    const std::string menu = "click right 117 166\nclick left ";
    ASSERT_EQ(
        Run("08:00", {},
            "wait 20\nclick left 117 166\nclick left 205 140\nwait 300\ndump @set.json\n" + menu +
                Item(1) + "\ndump @stop.json\n" + menu + Item(3) + "\ndump @clear.json\n" + menu +
                Item(2) + "\ndump @cancel.json\nwait 60\ndump @released.json\n"),
        0);
    const auto set = Dump("set.json");
    const int ref = set["track"]["Signal"][1]["routeRef"];
    ASSERT_GT(ref, 1000);
    ASSERT_EQ(set["track"]["Signal"][1]["name"], "AS");
    const auto signal = [this](const std::string& name) {
        const auto d = Dump(name);
        return std::pair{d["track"]["Signal"][1]["routeRef"].get<int>(),
                         d["track"]["Signal"][1]["aspect"].get<int>()};
    };
    EXPECT_EQ(signal("stop.json"), std::pair(-ref, 8));
    EXPECT_EQ(signal("clear.json"), std::pair(ref, 10));
    const auto cancel = Dump("cancel.json");
    EXPECT_EQ(cancel["track"]["Station"][0]["timerExpiry"][0],
              cancel["run"]["SimClock"].get<int>() + 48);
    EXPECT_EQ(signal("cancel.json"), std::pair(-ref, 8));
    EXPECT_EQ(signal("released.json"), std::pair(0, 8));
}

// POL- (Alt and a right click on the points) throws turnout A1/2 and the menu stays open
// with POL+ now; 60 % on the label of the train on D-E sets its speed.
TEST_F(MenuScript, TurnoutAndTrainSpeedMenus) {
    ASSERT_EQ(Run("08:00", {},
                  "wait 20\nclick right 560 404\nclick left " + Item(3) +
                      "\ndump @speed.json\nclick right 131 140 alt\nclick left " + Item(2) +
                      "\nwait 300\ndump @turnout.json\n"),
              0);
    const auto turnout = Dump("turnout.json");
    EXPECT_EQ(turnout["infoPanel"]["menuKind"], "turnout");
    EXPECT_EQ(turnout["display"]["menu"]["items"][0], "  POL+ ");
    EXPECT_NE(turnout["track"]["Turnout"][0]["state"], 1);
    const auto speed = Dump("speed.json");
    EXPECT_EQ(speed["infoPanel"]["menuKind"], "closed");
    int percent = 0;
    for (const auto& t : speed["trains"])
        if (t["slot"] == 7) percent = t["record"]["speedPercent"];
    EXPECT_EQ(percent, 60);
}

}  // namespace
}  // namespace kelvor
