/*
 * Checks the choice of screen mode, from probing for the wide 960 x 600 layout to setting a mode,
 * leaving to the desktop and coming back. The tests steer a headless platform that accepts or
 * refuses a switch and reports a colour depth, then read the resulting state from the simulation
 * and the size, message boxes and minimised flag from the platform. Probing stays silent, while
 * setting a mode may show a box. Returning is tested after leaving, as it restores what leaving
 * gave up.
 */
#include "display/screen_mode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "base/text.h"
#include "display/surface.h"
#include "display_test_util.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;

struct ScreenModeTest : DisplayFixture {
    // The name carries both the width and the area, 960 and 04, and the probe looks for exactly
    // this file. One line break is content enough for it.
    void WriteWideLayout() { std::ofstream(sim.File("SO960_04.DAT")) << "\n"; }
};

TEST_F(ScreenModeTest, TheWideModeNeedsTheSwitchAGoodDepthAndTheLayoutFile) {
    struct Case {
        bool accepts;
        int bits;
        bool layoutFile;
        bool wide;
    };
    // Depths of 16, 24 and 32 bits qualify, 8 and 15 do not. Each refused case breaks a single
    // condition, so a failure points at the check that went wrong.
    for (const Case c :
         {Case{true, 32, true, true}, Case{true, 16, true, true}, Case{true, 24, true, true},
          Case{true, 32, false, false}, Case{true, 8, true, false}, Case{true, 15, true, false},
          Case{false, 32, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.accepts << " " << c.bits << " " << c.layoutFile);
        // The cases share one folder, so a file left by an earlier case would make a later one
        // without a file pass the probe.
        std::filesystem::remove(sim.File("SO960_04.DAT"));
        if (c.layoutFile) WriteWideLayout();
        platform.displayAccepts = c.accepts;
        platform.bitsPerPixel = c.bits;
        // Starting from the opposite value shows that the probe writes the flag in both directions
        // instead of leaving it as it was.
        sim.run.WideCapable = !c.wide;
        ProbeWideMode(sim, 960, 600);
        EXPECT_EQ(sim.run.WideCapable, c.wide);
    }
    EXPECT_TRUE(platform.messageBoxes.empty()) << "the probe never shows a box";
}

TEST_F(ScreenModeTest, TheLayoutFileOfTheProbeIsTheAreasOwn) {
    std::ofstream(sim.File("SO960_05.DAT")) << "\n";  // another area's file
    ProbeWideMode(sim, 960, 600);
    EXPECT_FALSE(sim.run.WideCapable);
}

TEST_F(ScreenModeTest, AnAcceptedModeRecordsItsDepth) {
    platform.bitsPerPixel = 24;
    SetScreenMode(sim, 800, 600);
    EXPECT_TRUE(sim.driver.ModeOk);
    EXPECT_EQ(sim.driver.colourDepth, 24);
    EXPECT_EQ(platform.screen.width, 800);
    EXPECT_EQ(platform.screen.height, 600);
    EXPECT_TRUE(platform.messageBoxes.empty());
}

TEST_F(ScreenModeTest, ARefusedModeOfTheScreenWidthShowsWhyAndClearsModeOk) {
    struct Case {
        bool accepts;
        int bits;
        std::string_view text;
    };
    // The two causes have different texts: a switch the display refuses mentions the low number of
    // colours, while an accepted switch with a depth of 8 bits gives the shorter text.
    for (const Case c : {Case{false, 32, "Chyba v nastavení obrazovky - nízký počet barev"_w},
                         Case{true, 8, "Chyba v nastavení obrazovky"_w}}) {
        SCOPED_TRACE(c.bits);
        platform.messageBoxes.clear();
        platform.displayAccepts = c.accepts;
        platform.bitsPerPixel = c.bits;
        // Both values are set again for each case, since the call clears ModeOk and the depth must
        // be seen to survive.
        sim.driver.ModeOk = true;
        sim.driver.colourDepth = 32;
        SetScreenMode(sim, 800, 600);
        EXPECT_FALSE(sim.driver.ModeOk);
        EXPECT_EQ(sim.driver.colourDepth, 32) << "a refused switch records no depth";
        ASSERT_EQ(platform.messageBoxes.size(), 1u);
        EXPECT_EQ(platform.messageBoxes[0].caption, "Test grafiky");
        EXPECT_EQ(platform.messageBoxes[0].text, c.text);
    }
}

TEST_F(ScreenModeTest, ARefusedModeOfAnotherSizeShowsNoBox) {
    platform.displayAccepts = false;
    sim.driver.ScreenWidth = 800;
    // With a screen width of 800, the first pair differs in width and the second in height. Either
    // difference is enough to suppress the box, yet ModeOk is still cleared.
    for (const auto& [width, height] : {std::pair{960, 600}, std::pair{800, 768}}) {
        sim.driver.ModeOk = true;
        SetScreenMode(sim, width, height);
        EXPECT_FALSE(sim.driver.ModeOk);
    }
    sim.driver.ScreenWidth = 960;  // the wide screen: now 960 x 600 is the one that counts
    SetScreenMode(sim, 800, 600);
    EXPECT_TRUE(platform.messageBoxes.empty());
    SetScreenMode(sim, 960, 600);
    EXPECT_EQ(platform.messageBoxes.size(), 1u);
}

TEST_F(ScreenModeTest, LeavingGivesTheDesktopBackAndReturningTakesTheScreenAgain) {
    sim.driver.DesktopWidth = 1280;
    sim.driver.DesktopHeight = 1024;
    sim.driver.ScreenWidth = 960;
    // The surface is widened by hand to match ScreenWidth, because the box drawn below reaches
    // column 959.
    sim.surface.Resize(960);
    SetScreenMode(sim, 960, 600);
    LeaveToDesktop(sim);
    EXPECT_EQ(platform.screen.width, 1280);
    EXPECT_EQ(platform.screen.height, 1024);
    EXPECT_TRUE(platform.minimised);

    // Colour 9 over the whole surface marks the old picture, so any other colour in the middle
    // shows that returning redrew it.
    BoxFilled(sim.surface, 0, 0, 959, 599, 9);
    ReturnFromDesktop(sim);
    EXPECT_NE(PixelColourIndex(sim.surface, 480, 300), 9) << "the screen is drawn again";
    EXPECT_EQ(platform.screen.width, 960);
    EXPECT_EQ(platform.screen.height, 600);
    EXPECT_TRUE(sim.driver.ModeOk);
    EXPECT_FALSE(platform.minimised);
}

// The headless platform with the sizes the window was given.
struct WindowSizesPlatform : HeadlessPlatform {
    std::vector<std::pair<int, int>> fits;
    void FitWindow(int width, int height) override { fits.emplace_back(width, height); }
};

// The test sets ScreenWidth but never resizes the surface itself. After the round trip the surface
// must have that width, and each window size asked for on the way must match it, so a passing fit
// to another width also fails.
TEST(ScreenModeWindowTest, TheWindowComesBackAsWideAsTheSurface) {
    for (const int width : {800, 960}) {
        SCOPED_TRACE(width);
        display_test::TemporaryDirectory dir;
        WindowSizesPlatform platform;
        Sim sim(platform, dir.path(), "04");
        sim.driver.ScreenWidth = width;
        FitWindow(sim);
        ASSERT_EQ(platform.fits.back(), std::pair(width, 600));
        LeaveToDesktop(sim);
        ReturnFromDesktop(sim);
        EXPECT_EQ(sim.surface.width, width);
        for (const auto& fit : platform.fits)
            EXPECT_EQ(fit, std::pair(width, 600));
    }
}

TEST_F(ScreenModeTest, ReturningDoesNothingWhileTheRunIsBeingEnded) {
    sim.driver.DesktopWidth = 1280;
    sim.driver.DesktopHeight = 1024;
    LeaveToDesktop(sim);
    BoxFilled(sim.surface, 0, 0, 799, 599, 9);
    // The stop is set after leaving, so the return meets a minimised window and a desktop-sized
    // screen. Both must stay as they are, and so must the painted surface.
    sim.run.StopRun = true;
    ReturnFromDesktop(sim);
    EXPECT_EQ(platform.screen.width, 1280);
    EXPECT_TRUE(platform.minimised);
    EXPECT_EQ(PixelColourIndex(sim.surface, 400, 300), 9) << "nothing redrawn";
}

}  // namespace
}  // namespace kelvor
