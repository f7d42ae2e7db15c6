// The order in which the screen's regions take a click: the dispatcher over a table, and the
// main window's table where its regions overlap.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "layout/track_model.h"
#include "shell/click_regions.h"
#include "shell/main_window.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

// ---- The dispatcher --------------------------------------------------------------------

// The regions of the table below write their names here as they handle a click.
std::vector<std::string> handled;

template <char Name, Next After>
Next Record(Sim&, const Click&) {
    handled.emplace_back(1, Name);
    return After;
}

bool RightOfFifty(const Sim&, const Click& c) {
    return c.x > 50;
}

// "w" a wide box that lets the click go on, "i" an inner box inside it that stops it (left
// button only), "h" a region whose further test needs x > 50, "z" the last, anywhere.
constexpr std::array kTable = {
    ClickRegion{
        "w", kButtonLeft | kButtonRight, {0, 0, 100, 100}, nullptr, &Record<'w', Next::GoOn>},
    ClickRegion{"i", kButtonLeft, {40, 40, 60, 60}, nullptr, &Record<'i', Next::Stop>},
    ClickRegion{"h", kButtonLeft, kAnywhere, &RightOfFifty, &Record<'h', Next::GoOn>},
    ClickRegion{"z", kButtonLeft | kButtonRight, kAnywhere, nullptr, &Record<'z', Next::Stop>},
};

TEST(ClickDispatch, OverlappingRegionsAreTriedInTheirOrderUntilOneStops) {
    struct Case {
        int button;
        int x;
        int y;
        std::string expected;
    };
    const Case cases[] = {
        {kButtonLeft, 50, 50, "wi"},    // the inner box stops the click before "h" and "z"
        {kButtonLeft, 45, 10, "wz"},    // outside the inner box: on to the last region
        {kButtonLeft, 70, 10, "whz"},   // the further test of "h" holds
        {kButtonRight, 50, 50, "wz"},   // the inner box answers only the left button
        {kButtonLeft, 40, 50, "wz"},    // the edges of a box lie outside it
        {kButtonLeft, 100, 50, "hz"},   // likewise the wide box's right edge
        {kButtonMiddle, 50, 50, ""},    // no region answers the middle button
        {kButtonLeft, -500, 900, "z"},  // a box without limits holds every point
    };
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "99"};
    for (const Case& c : cases) {
        handled.clear();
        DispatchClick(sim, kTable, {c.button, c.x, c.y, 0});
        std::string order;
        for (const std::string& name : handled)
            order += name;
        EXPECT_EQ(order, c.expected) << c.button << " at " << c.x << "," << c.y;
    }
}

// ---- The main window's regions ---------------------------------------------------------

constexpr int kEntrySignal[] = {38, 100};  // Signal 1 "AS" of station A
constexpr int kModeBox[] = {288, 25};      // left of station A's label at (300, 20)
constexpr int kLabel[] = {320, 25};
constexpr int kStatusLine[] = {200, 570};
constexpr int kInfoBox[] = {250, 40};

struct ScreenRegions : ::testing::Test {
    test::TopologySim t{test::StationA()};
    Sim& sim = t.sim;

    void SetUp() override {
        for (const char* font : {"spec8.fon", "spec5.fon"}) {
            ASSERT_TRUE(LoadFontFile(sim.display.fonts,
                                     std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / font));
        }
        sim.run.SimClock = 1000;
        PushRouteCommand(sim, 'A', {"A", "", "", ""}, "A", false, 1);
    }
    const Station& A() { return sim.track.stations[1]; }
    char ListStation() { return sim.interlocking.commandList.station; }
    void Left(const int (&at)[2]) { CvaklaMys(sim, kButtonLeft, at[0], at[1], 0); }
    void Right(const int (&at)[2]) { CvaklaMys(sim, kButtonRight, at[0], at[1], 0); }
    bool StatusTextShown() { return sim.display.statusClearTime != kNever; }
    bool InfoBoxShown() { return sim.display.infoBoxClearTime != kNever; }
};

TEST_F(ScreenRegions, AnOpenCommandListTakesTheClicksThatTheStatusAreasLetGoOn) {
    Right(kLabel);
    ASSERT_EQ(ListStation(), 'A');
    ShowStatusText(sim, "INFO", 3);
    sim.display.infoBoxClearTime = 5000;

    Left(kStatusLine);  // cleared, and then the list's (which has nothing there)
    EXPECT_FALSE(StatusTextShown());
    EXPECT_EQ(ListStation(), 'A');
    Left(kInfoBox);  // the list lies over the information box
    EXPECT_TRUE(InfoBoxShown());
    Left(kModeBox);  // the list takes it before the mode box
    EXPECT_EQ(StackMode(A()), 'Z');
    EXPECT_EQ(ListStation(), 'A');

    CvaklaMys(sim, kButtonLeft, 160, 70, 0);  // "ANO" closes the list
    ASSERT_EQ(ListStation(), 0);
    sim.display.infoBoxClearTime = 5000;
    Left(kInfoBox);
    EXPECT_FALSE(InfoBoxShown());
    Left(kModeBox);
    EXPECT_EQ(StackMode(A()), 'P');
}

TEST_F(ScreenRegions, ARightClickClosesAnOpenListBeforeTheLabelOrTheModeBoxSeeIt) {
    Right(kLabel);
    ASSERT_EQ(ListStation(), 'A');
    Right(kLabel);
    EXPECT_EQ(ListStation(), 0) << "closed, not opened again";
    Right(kLabel);
    ASSERT_EQ(ListStation(), 'A');
    Right(kModeBox);
    EXPECT_EQ(ListStation(), 0);
    EXPECT_EQ(StackMode(A()), 'Z');
}

TEST_F(ScreenRegions, ASelectionUnderWayKeepsEveryClickFromTheOtherRegions) {
    Left(kEntrySignal);
    ASSERT_FALSE(sim.interlocking.selection.text.empty());
    ShowStatusText(sim, "INFO", 3);
    Left(kStatusLine);
    Left(kModeBox);
    EXPECT_TRUE(StatusTextShown());
    EXPECT_EQ(StackMode(A()), 'Z');
    EXPECT_FALSE(sim.interlocking.selection.text.empty());

    // The right click ends the selection and nothing else: no list opens on the label.
    Right(kLabel);
    EXPECT_TRUE(sim.interlocking.selection.text.empty());
    EXPECT_EQ(ListStation(), 0);
    Right(kLabel);
    EXPECT_EQ(ListStation(), 'A');
}

TEST_F(ScreenRegions, NoRegionTakesAClickWhileTheSettingsPanelIsShownOrTheRunEnds) {
    ShowStatusText(sim, "INFO", 3);
    sim.run.StopRun = true;
    Left(kStatusLine);
    Right(kLabel);
    EXPECT_TRUE(StatusTextShown());
    EXPECT_EQ(ListStation(), 0);
    sim.run.StopRun = false;
    sim.panel.shown = true;
    Left(kStatusLine);
    Right(kLabel);
    EXPECT_TRUE(StatusTextShown());
    EXPECT_EQ(ListStation(), 0);
    sim.panel.shown = false;
    Left(kStatusLine);
    EXPECT_FALSE(StatusTextShown());
}

}  // namespace
}  // namespace kelvor
