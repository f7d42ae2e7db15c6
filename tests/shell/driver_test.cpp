#include <gtest/gtest.h>

#include <functional>

#include "base/sim.h"
#include "base/text.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "shell/driver.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

class Driver : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        test::WriteFixtureArea(dir.path());
        sim.driver.skipDataCheck = true;  // the fixture is not the delivered data set
    }

    // Presses Start as soon as the start panel is shown, and ends the run after `ticks`.
    void RunFor(std::uint64_t ticks) {
        platform.onPump = [this, ticks] {
            if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
            if (sim.driver.ticksRun >= ticks) sim.run.StopRun = sim.run.EndProgram = true;
        };
        MainDriver(sim);
    }
};

TEST_F(Driver, WithoutAMouseOnlyTheMessageBoxIsShown) {
    platform.mousePresent = false;
    MainDriver(sim);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].text, "Chyba instalace myši, program nelze spustit."_w);
    EXPECT_FALSE(sim.driver.MouseOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt")) << "no run starts";
    EXPECT_TRUE(platform.Terminating());
}

TEST_F(Driver, ARefusedScreenModeEndsTheProgramWithItsMessage) {
    platform.displayAccepts = false;
    MainDriver(sim);
    ASSERT_EQ(platform.messageBoxes.size(), 1u) << "the probe of the wide mode shows no box";
    EXPECT_EQ(platform.messageBoxes[0].caption, "Test grafiky");
    EXPECT_EQ(platform.messageBoxes[0].text, "Chyba v nastavení obrazovky - nízký počet barev"_w);
    EXPECT_FALSE(sim.driver.ModeOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt"));
}

TEST_F(Driver, TooFewColoursAreRefusedToo) {
    platform.bitsPerPixel = 8;
    MainDriver(sim);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].text, "Chyba v nastavení obrazovky"_w);
}

TEST_F(Driver, TheWideModeNeedsItsLayoutFile) {
    platform.onPump = [this] {
        if (sim.panel.shown) PressPanelButton(sim, kButtonEnd);
    };
    MainDriver(sim);
    EXPECT_FALSE(sim.run.WideCapable);

    HeadlessPlatform other;
    Sim wide(other, dir.path(), "04");
    wide.driver.skipDataCheck = true;  // the fixture is not the delivered data set
    test::WriteFile(dir / "SO960_04.DAT", "");
    other.onPump = [&] {
        if (wide.panel.shown) PressPanelButton(wide, kButtonEnd);
    };
    MainDriver(wide);
    EXPECT_TRUE(wide.run.WideCapable);
}

TEST_F(Driver, ARunTicksOnlyAfterStartAndClosesItsDiary) {
    RunFor(500);
    EXPECT_EQ(sim.driver.runsStarted, 1);
    EXPECT_GE(sim.driver.ticksRun, 500u);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find("START PROGRAMU"), std::string::npos);
    EXPECT_NE(diary.find("KONEC PROGRAMU"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "Nast04.txt")) << "the settings are kept";
    EXPECT_EQ(sim.surface.width, 800);
}

TEST_F(Driver, TheEndOfARunForgetsWhereThePointerRested) {
    // The rest time is a clock value of the ending run; the next run starts at 650 again.
    bool rested = false;
    platform.onPump = [&] {
        if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
        if (sim.driver.ticksRun >= 10 && !rested) {
            sim.interlocking.rest = {sim.mouse.x, sim.mouse.y, 90000, true};
            sim.run.StopRun = sim.run.EndProgram = true;
            rested = true;
        }
    };
    MainDriver(sim);
    ASSERT_TRUE(rested);
    EXPECT_FALSE(sim.interlocking.rest.shown);
    EXPECT_EQ(sim.interlocking.rest.since, 0);
}

TEST_F(Driver, NewStartEndsTheRunAndTheNextRunBeginsAfresh) {
    // The first run ends as by "Nový start" (StopRun alone), the second as by the end.
    platform.onPump = [this] {
        if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
        if (sim.driver.ticksRun < 20) return;
        sim.run.StopRun = true;
        if (sim.driver.runsStarted >= 2) sim.run.EndProgram = true;
        if (sim.driver.runsStarted == 1) sim.run.MinuteCount = 7;  // as after seven minutes
    };
    MainDriver(sim);
    EXPECT_EQ(sim.driver.runsStarted, 2);
    EXPECT_EQ(sim.run.MinuteCount, 0) << "the second run counts its own minutes";
    const std::string diary = test::ReadFile(dir / "denik.txt");
    const auto count = [&diary](std::string_view word) {
        int n = 0;
        for (auto at = diary.find(word); at != std::string::npos; at = diary.find(word, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("START PROGRAMU"), 1) << "the first run's diary is overwritten";
    EXPECT_EQ(count("KONEC PROGRAMU"), 1);
}

TEST_F(Driver, ASecondActivationOnlyPumps) {
    RunFor(10);
    const int runs = sim.driver.runsStarted;
    int pumps = 0;
    platform.onPump = [&] { ++pumps; };
    MainDriver(sim);
    EXPECT_EQ(sim.driver.runsStarted, runs);
    EXPECT_EQ(pumps, 5);
}

TEST_F(Driver, AFixedSeedRepeatsTheDraws) {
    sim.driver.fixedSeed = true;
    sim.driver.seed = 7;
    RunFor(1);
    const std::uint32_t first = sim.random.Draw(1000000);

    HeadlessPlatform other;
    test::TempDir otherDir;
    test::WriteFixtureArea(otherDir.path());
    Sim again(other, otherDir.path(), "04");
    again.driver.skipDataCheck = true;  // the fixture is not the delivered data set
    again.driver.fixedSeed = true;
    again.driver.seed = 7;
    other.onPump = [&] {
        if (again.panel.shown) PressPanelButton(again, kButtonStart);
        if (again.driver.ticksRun >= 1) again.run.StopRun = again.run.EndProgram = true;
    };
    MainDriver(again);
    EXPECT_EQ(again.random.Draw(1000000), first);
}

// Every way of ending at the settings panel before the first Start ends the program at
// once: no run starts, nothing is saved, and the diary is closed with its end banner.
TEST_F(Driver, AnEndAtTheStartPanelEndsTheProgramAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Sim&)> end;
    };
    const Case cases[] = {
        {"Alt+F4", [](Sim& s) { CtiKlavesnici(s, vk::F1 + 3, kAlt); }},
        {"Shift+F10", [](Sim& s) { CtiKlavesnici(s, vk::F1 + 9, kShift); }},
        {"Ukončení programu", [](Sim& s) { PressPanelButton(s, kButtonEnd); }},
        {"the window system ends", [](Sim& s) { s.platform.Terminate(); }},
    };
    for (const Case& c : cases) {
        HeadlessPlatform p;
        test::TempDir d;
        test::WriteFixtureArea(d.path());
        std::filesystem::create_directory(d / "ZAZN");  // as the data check makes it
        Sim s(p, d.path(), "04");
        s.driver.skipDataCheck = true;
        int endsSent = 0;
        int pumpsAfterEnd = 0;
        p.onPump = [&] {
            if (endsSent > 0 && ++pumpsAfterEnd > 2000) {
                // Still waiting long after the end: let the test finish, and fail it.
                s.run.StopRun = s.run.EndProgram = true;
                if (s.panel.shown) PressPanelButton(s, kButtonStart);
                return;
            }
            if (!s.panel.shown || endsSent > 0) return;
            // Saving at the end is asked for, but a run not begun has nothing to save.
            s.settings[Setting::SaveAtEnd] = 1;
            ChangePanelControl(s, "CheckBox8", 1);
            c.end(s);
            ++endsSent;
        };
        MainDriver(s);
        EXPECT_EQ(endsSent, 1) << c.name;
        EXPECT_LT(pumpsAfterEnd, 100) << c.name << ": the program ends at once";
        EXPECT_EQ(s.driver.runsStarted, 1) << c.name;
        EXPECT_EQ(s.driver.ticksRun, 0u) << c.name;
        EXPECT_FALSE(s.panel.shown) << c.name;
        EXPECT_TRUE(p.Terminating()) << c.name;
        const std::string diary = test::ReadFile(d / "denik.txt");
        EXPECT_NE(diary.find("KONEC PROGRAMU"), std::string::npos) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(d / "ZAZN")) << c.name << ": no record saved";
    }
}

// The fonts are installed before the diary of the run is open; the ones that cannot be
// installed, missing or damaged, are told in it all the same.
TEST_F(Driver, FontsThatCannotBeInstalledAreToldInTheDiaryOfTheRun) {
    const std::filesystem::path delivered = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    for (const char* font : {"spec5.fon", "8514fix.fon"})
        std::filesystem::copy_file(delivered / font, dir / font);
    test::WriteFile(dir / "vga850.fon", "MZ not a font");  // spec8.fon is missing
    RunFor(1);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    for (const char* font : {"spec8.fon", "vga850.fon"}) {
        const std::string line = "\r\nNezaveden font " + (dir / font).string() + "\r\n";
        EXPECT_NE(diary.find(line), std::string::npos) << font;
        EXPECT_EQ(diary.find(line), diary.rfind(line)) << font << " told once";
    }
    for (const char* font : {"spec5.fon", "8514fix.fon"})
        EXPECT_EQ(diary.find("font " + (dir / font).string()), std::string::npos) << font;
}

TEST(Random, DrawsStayBelowTheirBound) {
    Random r;
    r.Seed(3);
    for (std::uint32_t n : {1u, 2u, 7u, 1000u, 4000000000u}) {
        for (int i = 0; i < 200; ++i)
            EXPECT_LT(r.Draw(n), n);
    }
    EXPECT_EQ(r.Draw(0), 0u);
}

}  // namespace
}  // namespace kelvor
