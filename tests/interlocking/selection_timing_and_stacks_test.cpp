// The timed parts of the route selection (the clearing tick and the hover), the stack's
// modes and its command list driven through the mouse.
#include <gtest/gtest.h>

#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/selection.h"
#include "interlocking/signal_view.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"
#include "shell/keys.h"
#include "shell/main_window.h"

namespace kelvor {
namespace {

// Station A of the shared fixture with a second route point, of type 'S', right beside
// the type 'P' point "Pmisto" at (180, 140).
std::vector<std::string> StationAWithTwoRoutePoints() {
    auto lines = test::StationA();
    lines.push_back("8002,183,140,S,Smisto,0,0,0,0");
    return lines;
}

struct SelectionTimingAndStacks : ::testing::Test {
    test::TopologySim t{StationAWithTwoRoutePoints()};
    Sim& sim = t.sim;

    void SetUp() override {
        for (const char* font : {"spec8.fon", "spec5.fon"}) {
            ASSERT_TRUE(LoadFontFile(sim.display.fonts,
                                     std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / font));
        }
        sim.run.SimClock = 1000;
    }
    RouteSelection& Sel() { return sim.interlocking.selection; }
    const Station& A() { return sim.track.stations[1]; }
    int SelectionLineColour() { return PixelColourIndex(sim.surface, 300, 594); }
    void Push(int kind, const std::string& text) {
        PushRouteCommand(sim, 'A', {text, "", "", ""}, text, false, kind);
    }
    // A text shown in the selection line for a while, as the element menus do it.
    void ShowTimedText(std::int32_t clearAt) {
        Sel().text = "UZ PZZ A";
        Sel().routeKind = kSignalShuntRoute;
        ShowSelectionLine(sim, true);
        CancelSelection(sim);
        Sel().lineClearTime = clearAt;
    }
};

constexpr int kEntrySignal[] = {38, 100};  // Signal 1 "AS"
constexpr int kShuntSignal[] = {45, 100};  // ShuntSignal 1 "ASe1"
constexpr int kModeBox[] = {288, 25};      // left of station A's label at (300, 20)
constexpr int kLabel[] = {320, 25};

// ---- The timed clearing of the selection line and of the shown route points ----------

TEST_F(SelectionTimingAndStacks, ATimedTextLeavesTheSelectionLineWhenItsTimeHasCome) {
    ShowTimedText(1060);
    ASSERT_EQ(SelectionLineColour(), 8);
    sim.run.SimClock = 1059;
    ExpireSelectionLine(sim);
    EXPECT_EQ(SelectionLineColour(), 8);
    sim.run.SimClock = 1060;
    ExpireSelectionLine(sim);
    EXPECT_EQ(SelectionLineColour(), 0);
    EXPECT_EQ(Sel().lineClearTime, kNever);
}

TEST_F(SelectionTimingAndStacks, APendingClearDoesNotBlankASelectionUnderWay) {
    ShowTimedText(1060);
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    ASSERT_EQ(SelectionLineColour(), 2);
    sim.run.SimClock = 1100;
    ExpireSelectionLine(sim);
    EXPECT_EQ(SelectionLineColour(), 2);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "V.CESTA ARD AS ");
    // Once the selection is over the pending clear is carried out.
    RouteClick(sim, kClickRight, 500, 300);
    ExpireSelectionLine(sim);
    EXPECT_EQ(Sel().lineClearTime, kNever);
    EXPECT_EQ(SelectionLineColour(), 0);
}

TEST_F(SelectionTimingAndStacks, ShownRoutePointsAreHiddenAfterTheirTimeButNotDuringASelection) {
    ShowAllRoutePoints(sim);
    ASSERT_EQ(PixelColourIndex(sim.surface, 180, 140), 3);
    const std::int32_t hideAt = sim.display.routePointsHideTime;
    sim.run.SimClock = hideAt - 1;
    ExpireSelectionLine(sim);
    EXPECT_TRUE(sim.display.routePointsShown);

    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    sim.run.SimClock = hideAt + 50;
    ExpireSelectionLine(sim);
    EXPECT_TRUE(sim.display.routePointsShown);
    EXPECT_EQ(PixelColourIndex(sim.surface, 180, 140), 3);

    RouteClick(sim, kClickRight, 500, 300);
    ExpireSelectionLine(sim);
    EXPECT_FALSE(sim.display.routePointsShown);
    EXPECT_EQ(PixelColourIndex(sim.surface, 180, 140), 0);
}

// ---- The hover step --------------------------------------------------------------------

TEST_F(SelectionTimingAndStacks, ARestingPointerShowsTheSignalUnderItAfterMoreThanTwoUnits) {
    sim.settings[Setting::SignalDisplay] = 1;
    struct Case {
        const char* what;
        int x, y;
        int kind, index;
    } const cases[] = {
        {"main signal", kEntrySignal[0], kEntrySignal[1], 1, 1},
        {"shunting signal", kShuntSignal[0], kShuntSignal[1], 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSignalView(sim);
        PaintBox1MouseMove(sim, c.x, c.y);
        HoverStep(sim);  // the pointer has just come here
        sim.run.SimClock += 2;
        HoverStep(sim);
        EXPECT_EQ(sim.interlocking.signalView.kind, 0);
        sim.run.SimClock += 1;
        HoverStep(sim);
        EXPECT_EQ(sim.interlocking.signalView.kind, c.kind);
        EXPECT_EQ(sim.interlocking.signalView.index, c.index);
    }
}

TEST_F(SelectionTimingAndStacks, APointerThatMovesOnShowsNothing) {
    sim.settings[Setting::SignalDisplay] = 1;
    PaintBox1MouseMove(sim, 200, 300);
    HoverStep(sim);
    sim.run.SimClock += 2;
    PaintBox1MouseMove(sim, kEntrySignal[0], kEntrySignal[1]);
    HoverStep(sim);  // the rest starts again here
    sim.run.SimClock += 2;
    HoverStep(sim);
    EXPECT_EQ(sim.interlocking.signalView.kind, 0);
    // Resting beside every element shows nothing either.
    PaintBox1MouseMove(sim, 200, 300);
    HoverStep(sim);
    sim.run.SimClock += 10;
    HoverStep(sim);
    EXPECT_EQ(sim.interlocking.signalView.kind, 0);
}

// ---- Selection details -----------------------------------------------------------------

TEST_F(SelectionTimingAndStacks, AUsableRoutePointIsFoundBesideAnUnusableOne) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    RouteClick(sim, kClickLeft, 180, 140);  // "Pmisto" (type 'P') and "Smisto" (type 'S')
    EXPECT_EQ(Sel().viaPoints[0], 8002);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "V.CESTA ARD AS Smisto ");
    EXPECT_EQ(PixelColourIndex(sim.surface, 183, 140), 10);
}

TEST_F(SelectionTimingAndStacks, CancellingTheSelectionForgetsTheElementOfTheInfoPanel) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    sim.display.infoPanelElement = 5001;
    RouteClick(sim, kClickRight, 500, 300);
    EXPECT_EQ(sim.display.infoPanelElement, 0);
}

// ---- The stack's modes -----------------------------------------------------------------

TEST_F(SelectionTimingAndStacks, TheModeChangesByTheStateOfTheStack) {
    struct Case {
        char from;
        bool alt;
        int entries;        // route commands on the stack (kind 1)
        bool crossingLast;  // the last entry is a crossing command instead
        char to;
    } const cases[] = {
        {'Z', false, 2, false, 'P'},
        {'Z', true, 2, false, 'K'},
        {'P', false, 2, false, 'Z'},
        {'P', true, 2, false, 'K'},
        {'K', false, 2, false, 'Z'},
        {'K', true, 2, false, 'Z'},
        // With Alt nothing changes unless exactly two route commands are on the stack.
        {'Z', true, 1, false, 'Z'},
        {'P', true, 1, false, 'P'},
        {'K', true, 1, false, 'K'},
        {'Z', true, 3, false, 'Z'},
        {'Z', true, 0, false, 'Z'},
        {'Z', true, 2, true, 'Z'},
        {'K', false, 1, false, 'Z'},
        {'P', false, 0, false, 'Z'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.alt ? "+Alt " : " ") << c.entries
                                        << (c.crossingLast ? " crossing" : ""));
        test::TopologySim fresh{test::StationA()};
        Sim& s = fresh.sim;
        Station& a = s.track.stations[1];
        for (int i = 0; i < c.entries; ++i) {
            const int kind = c.crossingLast && i == c.entries - 1 ? kCommandCrossing : 1;
            PushRouteCommand(s, 'A', {"r", "", "", ""}, "R", false, kind);
        }
        // Push in 'Z' so that the crossing command stands at the end, then set the mode.
        SetStackMode(a, c.from);
        ToggleStackMode(s, 'A', c.alt);
        EXPECT_EQ(StackMode(a), c.to);
    }
}

TEST_F(SelectionTimingAndStacks, AStationOutsideTheDispatchersControlKeepsItsMode) {
    Station& b = sim.track.stations[2];
    ASSERT_FALSE(UnderControl(b));
    ToggleStackMode(sim, 'B', false);
    EXPECT_EQ(StackMode(b), 'Z');
}

TEST_F(SelectionTimingAndStacks, InModeKANewCommandGoesFirstAndTheOldestFallsOutSilently) {
    for (int i = 1; i <= 5; ++i)
        Push(1, "R" + std::to_string(i));
    SetStackMode(sim.track.stations[1], 'K');
    Push(2, "NEW");
    EXPECT_EQ(StackCount(A()), 5);
    EXPECT_EQ(ReadStackEntry(A(), 1).text, "NEW");
    EXPECT_EQ(ReadStackEntry(A(), 1).kind, 2);
    EXPECT_EQ(ReadStackEntry(A(), 2).text, "R1");
    EXPECT_EQ(ReadStackEntry(A(), 5).text, "R4");
    EXPECT_EQ(StackMode(A()), 'Z');
    // No refusal went to the message lines.
    for (int y = kMessageTop; y < 580; ++y)
        for (int x = 400; x < 800; x += 3)
            ASSERT_EQ(PixelColourIndex(sim.surface, x, y), 0) << x << "," << y;
}

TEST_F(SelectionTimingAndStacks, DeletingFromTheListReturnsAStackInModeKToZ) {
    Push(1, "A");
    Push(1, "B");
    ToggleStackMode(sim, 'A', true);
    ASSERT_EQ(StackMode(A()), 'K');
    ShowCommandList(sim, 'A', true);
    CommandListClick(sim, 160, 70);  // "ANO", nothing marked
    EXPECT_EQ(StackMode(A()), 'Z');
    EXPECT_EQ(StackCount(A()), 2);
}

TEST_F(SelectionTimingAndStacks, TheModeBoxAnswersALeftOrRightClickWithAltAsHeld) {
    Push(1, "A");
    CvaklaMys(sim, kButtonLeft, kModeBox[0], kModeBox[1], kAlt);
    EXPECT_EQ(StackMode(A()), 'Z');  // Alt with one entry changes nothing
    CvaklaMys(sim, kButtonLeft, kModeBox[0], kModeBox[1], 0);
    EXPECT_EQ(StackMode(A()), 'P');
    CvaklaMys(sim, kButtonRight, kModeBox[0], kModeBox[1], 0);
    EXPECT_EQ(StackMode(A()), 'Z');
    EXPECT_EQ(sim.interlocking.commandList.station, 0);  // the mode box opens no list
    Push(1, "B");
    CvaklaMys(sim, kButtonRight, kModeBox[0], kModeBox[1], kAlt);
    EXPECT_EQ(StackMode(A()), 'K');
    // Just beside the box nothing changes.
    CvaklaMys(sim, kButtonLeft, kModeBox[0] + 7, kModeBox[1], 0);
    EXPECT_EQ(StackMode(A()), 'K');
}

// ---- The command list ------------------------------------------------------------------

TEST_F(SelectionTimingAndStacks, AnoWithNothingMarkedOnlyClosesTheListOpenedOnTheLabel) {
    Push(1, "A");
    Push(2, "B");
    CvaklaMys(sim, kButtonRight, kLabel[0], kLabel[1], 0);
    ASSERT_EQ(sim.interlocking.commandList.station, 'A');
    EXPECT_EQ(PixelColourIndex(sim.surface, 100, 40), 8);
    EXPECT_EQ(t.platform.pointer.x, 120);
    EXPECT_EQ(t.platform.pointer.y, 20);

    CvaklaMys(sim, kButtonLeft, 160, 70, 0);  // "ANO"
    EXPECT_EQ(sim.interlocking.commandList.station, 0);
    EXPECT_EQ(StackCount(A()), 2);
    EXPECT_EQ(ReadStackEntry(A(), 1).text, "A");
    EXPECT_EQ(ReadStackEntry(A(), 2).text, "B");
    EXPECT_EQ(ReadStackEntry(A(), 2).kind, 2);
    EXPECT_EQ(StackMode(A()), 'Z');
    EXPECT_EQ(PixelColourIndex(sim.surface, 100, 40), 0);
    EXPECT_EQ(t.platform.pointer.x, kLabel[0]);
    EXPECT_EQ(t.platform.pointer.y, kLabel[1]);
}

}  // namespace
}  // namespace kelvor
