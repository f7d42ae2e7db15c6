// Keys through the runner's script on the delivered area: the key name and its modifiers
// reach the key table, and the dump shows what the keys changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/modifiers.h"
#include "shell/keys.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "sim/script.h"
#include "test_support.h"

namespace kelvor {
namespace {

// Each row is parsed as a one-line script of its own, so no row can affect another. Rows that must
// be refused leave key and modifiers at their default 0, which is never compared.
TEST(KeyScript, AKeyLineTakesItsNameAndAnyModifiersHeldOnce) {
    struct Case {
        const char* line;
        bool parses;
        int key = 0;
        int modifiers = 0;
    };
    // Modifiers are OR-ed into one mask, so their order on the line does not matter: "ctrl shift
    // alt" gives kCtrl | kShift | kAlt. A modifier given twice, an unknown word, an unlisted key
    // and a missing name each refuse the line.
    const Case cases[] = {
        {"key F3", true, vk::F3, 0},
        {"key KP+", true, vk::Add, 0},
        {"key F4 alt", true, vk::F4, kAlt},
        {"key F4 alt shift", true, vk::F4, kAlt | kShift},
        {"key F10 ctrl shift alt", true, vk::F10, kCtrl | kShift | kAlt},
        {"key Up button", true, vk::Up, kMouseButtonHeld},
        {"key F4 alt alt", false},
        {"key F4 meta", false},
        {"key F13", false},
        {"key", false},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        const bool parsed = ParseScript("s.txt", c.line, script, error);
        EXPECT_EQ(parsed, c.parses) << c.line << ": " << error;
        // Only a row that parsed as expected has a command to compare; a wrong outcome is already
        // reported above, and the loop goes on to the next row.
        if (!parsed || !c.parses) continue;
        // Must be fatal, since the checks below index the first command.
        ASSERT_EQ(script.commands.size(), 1u);
        EXPECT_EQ(script.commands[0].a, c.key) << c.line;
        EXPECT_EQ(script.commands[0].modifiers, c.modifiers) << c.line;
    }
}

TEST(KeyScript, TheDumpShowsTheSettingsTheEntryListAndTheKeyPrefix) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Line track "F2A" from Lipník has its mark at (52, 172) on the wide screen.
    test::WriteFile(dir / "s.txt",
                    "wait 100\n"
                    "move 54 171\n"
                    "key F3\n"
                    "key Up\n"
                    "key KP+\n"
                    "key KP+\n"
                    "key Down alt shift\n"
                    "key KP- button\n"
                    "dump " +
                        at("keys.json") +
                        "\n"
                        "key F10\n"
                        "dump " +
                        at("paused.json") + "\n");
    // Fatal as well, because everything below reads files that the run has to write first.
    ASSERT_EQ(test::RunSim({"--dir", dir.path().string(), "--seed", "1", "--start", "08:00",
                            "--set", "SpinEdit3=3", "--script", at("s.txt")}),
              kExitOk);
    const auto keys = nlohmann::json::parse(test::ReadFile(dir / "keys.json"));
    EXPECT_EQ(keys["settings"][1], 2) << "speed";
    // Fits the 3 given by --set plus the two plain KP+ lines; "KP- button" does not take one off
    // again.
    EXPECT_EQ(keys["settings"][2], 5) << "frequency";
    EXPECT_EQ(keys["run"]["ExtraTrainInterval"], 4973);
    EXPECT_EQ(keys["run"]["KeyPrefix"], "");
    const auto& box = keys["messages"]["infoBox"];
    // Nine characters cover just the category and the number: "Os", three spaces, "3610".
    EXPECT_EQ(box[0].get<std::string>().substr(0, 9), "Os   3610") << box;
    // Entries count from 0, so index 6 is the seventh train.
    EXPECT_NE(box[6], "") << "seven trains listed";
    const auto paused = nlohmann::json::parse(test::ReadFile(dir / "paused.json"));
    // This dump follows F10 in the script, whereas keys.json was written before it.
    EXPECT_EQ(paused["run"]["Paused"], true);
    // The speed and frequency are kept for the next run.
    const std::string settings = test::ReadFile(dir / "Nast04.txt");
    EXPECT_NE(settings.find("ry=2"), std::string::npos) << settings;
    EXPECT_NE(settings.find("fr=5"), std::string::npos) << settings;
}

}  // namespace
}  // namespace kelvor
