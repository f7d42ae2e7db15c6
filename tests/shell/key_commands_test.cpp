// The keyboard commands: a row answers its key only with exactly its modifiers and only
// while its gate is open.
#include <gtest/gtest.h>

#include <array>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/display_state.h"
#include "shell/key_commands.h"
#include "shell/keys.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

struct KeyCommands : ::testing::Test {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "99"};
};

TEST_F(KeyCommands, TheEndOfTheProgramComesOnlyWithExactlyItsModifiers) {
    struct Case {
        int key;
        int modifiers;
        bool ends;
        bool keepsRecord;
    };
    const Case cases[] = {
        {vk::F4, kAlt, true, true},              // Alt+F4: the record at the end as set
        {vk::F10, kShift, true, false},          // Shift+F10: without the record
        {vk::F4, 0, false, true},                // F4 alone is not the end
        {vk::F4, kCtrl, false, true},            // nor with the wrong modifier
        {vk::F4, kShift, false, true},           //
        {vk::F4, kAlt | kShift, false, true},    // nor with a second one held
        {vk::F4, kAlt | kCtrl, false, true},     //
        {vk::F10, kShift | kCtrl, false, true},  //
        {vk::F10, kAlt, false, true},            //
        {vk::F1 + 2, kAlt, false, true},         // Alt with the key beside
    };
    for (const Case& c : cases) {
        sim.run.StopRun = sim.run.EndProgram = false;
        sim.settings[Setting::SaveAtEnd] = 1;
        KeyCommand(sim, c.key, c.modifiers);
        EXPECT_EQ(sim.run.StopRun, c.ends) << c.key << " with " << c.modifiers;
        EXPECT_EQ(sim.run.EndProgram, c.ends) << c.key << " with " << c.modifiers;
        EXPECT_EQ(sim.settings[Setting::SaveAtEnd] == 1, c.keepsRecord) << c.key;
    }
}

TEST_F(KeyCommands, SpaceLetsTheDataCheckRunOnOnlyWithoutModifiers) {
    sim.driver.CheckWaitActive = true;
    KeyCommand(sim, vk::Space, kShift);
    KeyCommand(sim, vk::Space, kCtrl);
    EXPECT_TRUE(sim.driver.CheckWaitActive);
    KeyCommand(sim, vk::Space, 0);
    EXPECT_FALSE(sim.driver.CheckWaitActive);
}

TEST_F(KeyCommands, ARowThatActsWhileRunningIgnoresTheKeyAtTheSettingsPanel) {
    // Two rows for one key: the first acts only while running, the second at any time and
    // only with Shift. The count of each lands in a run variable of its own.
    constexpr std::array rows = {
        KeyCommandRow{vk::F1, 0, "WhileRunning", [](Sim& s, int) { ++s.run.MinuteCount; },
                      KeyGate::Running},
        KeyCommandRow{vk::F1, kShift, "Always", [](Sim& s, int) { ++s.run.BlinkMark; },
                      KeyGate::Always},
    };
    sim.panel.shown = true;
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 0);
    EXPECT_TRUE(RunKeyCommand(sim, rows, vk::F1, kShift)) << "the other row's gate is open";
    EXPECT_EQ(sim.run.BlinkMark, 1);

    sim.panel.shown = false;
    sim.run.FirstStart = true;  // the run is still opening
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    sim.run.FirstStart = false;
    EXPECT_TRUE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 1);
    EXPECT_EQ(sim.run.BlinkMark, 1) << "one key, one row";
    sim.run.StopRun = true;  // the run is ending
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 1);
}

TEST_F(KeyCommands, TheFirstRowWhoseGateIsOpenTakesTheKey) {
    constexpr std::array rows = {
        KeyCommandRow{vk::Space, 0, "DuringTheCheck", [](Sim& s, int) { ++s.run.MinuteCount; },
                      KeyGate::DataCheckWaits},
        KeyCommandRow{vk::Space, 0, "Otherwise", [](Sim& s, int) { ++s.run.BlinkMark; },
                      KeyGate::Always},
    };
    sim.driver.CheckWaitActive = true;
    RunKeyCommand(sim, rows, vk::Space, 0);
    sim.driver.CheckWaitActive = false;
    RunKeyCommand(sim, rows, vk::Space, 0);
    EXPECT_EQ(sim.run.MinuteCount, 1);
    EXPECT_EQ(sim.run.BlinkMark, 1);
}

// Alt+F2 saves a picture of the surface while a run is on, and not at the settings panel.
TEST(KeyCommandsScreenshot, AltF2SavesThePictureWhileRunning) {
    test::TempDir dir;
    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "04"};
    sim.display.realClock = LocalTime{2026, 1, 5, 1, 8, 0, 0, 0};
    const auto file = dir.path() / "Obl_04_050126-080000.bmp";
    sim.run.FirstStart = false;
    sim.panel.shown = true;
    KeyCommand(sim, vk::F2, kAlt);
    EXPECT_FALSE(std::filesystem::exists(file));
    sim.panel.shown = false;
    KeyCommand(sim, vk::F2, 0);
    KeyCommand(sim, vk::F2, kAlt | kShift);
    EXPECT_FALSE(std::filesystem::exists(file));
    KeyCommand(sim, vk::F2, kAlt);
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace kelvor
