// Main and shunting signals and the position marks of turnouts.
#include <gtest/gtest.h>

#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using diagram_test::Joined;
using diagram_test::Picture;
using SG = Signal::Field;

using DiagramSignals = DiagramFixture;

// Draws signals and turnout marks and then reads back single pixels, small pictures and stored
// fields. The picture tests of main signals lay a backdrop of colour 22 first, so that a pixel
// painted black can be told from one never touched. The turnout tests share a fixture that builds
// one section, switch and turnout and draws the section, because the marks are black pixels cut
// into lines already there. Several of them call DrawTurnoutMarks repeatedly with the state
// changed in between, since the result depends on the earlier call.
TEST_F(DiagramSignals, TheSymbolPointsToTheSideOfItsDirectionAndMirrorBits) {
    for (const int flags : {0x0000, 0x0080, 0x0100, 0x0180}) {
        ClearSurface(sim.surface);
        Backdrop(10, 10, 30, 30);
        MakeSignal(flags);
        DrawSignal(sim, 1, 10);
        // The two bits cancel each other: one of them alone turns the symbol to the right, while
        // 0x0000 and 0x0180 leave it on the left.
        const bool right = flags == 0x0080 || flags == 0x0100;
        EXPECT_EQ(SignalSide(sim, 1), right ? 1 : -1) << flags;
        // The tip at (x, y), the head three columns to the side.
        EXPECT_EQ(PixelColourIndex(sim.surface, 20, 20), 10);
        EXPECT_EQ(PixelColourIndex(sim.surface, right ? 23 : 17, 20), 10);
        EXPECT_EQ(PixelColourIndex(sim.surface, right ? 17 : 23, 20), 22) << flags;
    }
    ClearSurface(sim.surface);
    Backdrop(10, 10, 30, 30);
    MakeSignal(0x0080);
    DrawSignal(sim, 1, 10);
    // The picture covers x 19..24 and y 16..24. '#' is the aspect colour, '.' black and a blank
    // the untouched backdrop, so the fifth row, y = 20, shows the line from the tip at x = 20 to x
    // = 23.
    EXPECT_EQ(Joined(Picture(sim.surface, 19, 16, 24, 24, 10)),
              "      \n"
              " ...# \n"
              " ..## \n"
              " .### \n"
              " #### \n"
              " .### \n"
              " ..## \n"
              " ...# \n"
              "      \n");
}

TEST_F(DiagramSignals, AHollowHeadLeavesTheInsideBlackAndTheAspectIsStored) {
    Backdrop(10, 10, 30, 30);
    MakeSignal(0x8080);
    DrawSignal(sim, 1, 15);
    EXPECT_EQ(Joined(Picture(sim.surface, 19, 16, 24, 24, 15)),
              "      \n"
              " ...# \n"
              " ..#. \n"
              " .#.. \n"
              " #### \n"
              " .#.. \n"
              " ..#. \n"
              " ...# \n"
              "      \n");
    EXPECT_EQ(sim.track.signals[1].Get(SG::Aspect), 15);
}

TEST_F(DiagramSignals, StopClearsTheClearingLimitButNotDuringARedraw) {
    MakeSignal(0).Set(SG::ClearingLimit, 40);
    // The two draws are identical except for this flag, so it alone decides whether the limit of
    // 40 survives.
    sim.display.redrawInProgress = true;
    DrawSignal(sim, 1, 8);
    EXPECT_EQ(sim.track.signals[1].Get(SG::ClearingLimit), 40);
    sim.display.redrawInProgress = false;
    DrawSignal(sim, 1, 8);
    EXPECT_EQ(sim.track.signals[1].Get(SG::ClearingLimit), 0);
}

TEST_F(DiagramSignals, TheShuntSignalChevronOpensAwayFromItsDirection) {
    Grow(sim.track.shuntSignals, 1);
    using SH = ShuntSignal::Field;
    struct Case {
        int flags;
        int c;
    };
    for (const Case k : {Case{0x00, -2}, Case{0x80, 2}, Case{0x40, 2}, Case{0xC0, -2}}) {
        // Without clearing, pixels of the previous case would remain and break the whole-surface
        // count of 5 below.
        ClearSurface(sim.surface);
        ShuntSignal& s = sim.track.shuntSignals[1];
        s.Set(SH::X, 20);
        s.Set(SH::Y, 20);
        s.Set(SH::Flags, k.flags);
        DrawShuntSignal(sim, 1, 15);
        EXPECT_EQ(PixelColourIndex(sim.surface, 20 + k.c, 18), 15) << k.flags;
        EXPECT_EQ(PixelColourIndex(sim.surface, 20 + k.c, 22), 15) << k.flags;
        EXPECT_EQ(CountColour(0, 0, 799, 599, 15), 5) << k.flags;
        EXPECT_EQ(s.Get(SH::Aspect), 15);
    }
}

struct DiagramTurnouts : DiagramFixture {
    // Turnout 1 with one switch on a section of symbol 1 at (20, 20), orientation type 3.
    void Build(int reference, int state, int type = 3, const char* code = "001") {
        Section(1, code, 20, 20, 4, 4);
        Grow(sim.track.switches, 1);
        sim.track.switches[1].Set(Switch::Field::Section, 1);
        sim.track.switches[1].Set(Switch::Field::Orientation, type);
        Grow(sim.track.turnouts, 1);
        sim.track.turnouts[1].Set(Turnout::Field::Switch1, reference);
        sim.track.turnouts[1].Set(Turnout::Field::State, state);
        DrawTrackSection(sim, 1, 8);
    }
};

TEST_F(DiagramTurnouts, TheBlackPixelCutsTheBranchThatIsNotSet) {
    // Symbol 1: the mark at (21, 20); type 3: dx = -1, dy = +1.
    Build(1, 1);
    DrawTurnoutMarks(sim, 1, TurnoutMarkForm::First);
    EXPECT_EQ(PixelColourIndex(sim.surface, 21, 21), 0);  // '+': the branch below is cut
    EXPECT_EQ(PixelColourIndex(sim.surface, 20, 20), 8);
    sim.track.turnouts[1].Set(Turnout::Field::State, 2);
    // The default form also repairs the earlier cut: (21, 21), black under state 1, is grey again
    // once the cut moves to (21 - 1, 20) = (20, 20).
    DrawTurnoutMarks(sim, 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 20, 20), 0);  // '-': the straight is cut
    EXPECT_EQ(PixelColourIndex(sim.surface, 21, 21), 8);
}

TEST_F(DiagramTurnouts, ANegativeSwitchReferenceCutsTheOtherBranch) {
    // Reference -1 with state 1 cuts the same pixel that reference 1 cuts with state 2.
    Build(-1, 1);
    DrawTurnoutMarks(sim, 1, TurnoutMarkForm::First);
    EXPECT_EQ(PixelColourIndex(sim.surface, 20, 20), 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 21, 21), 8);
}

TEST_F(DiagramTurnouts, SymbolsNineToSixteenExchangeThePositionsAndMoveTheMark) {
    Build(1, 1, 1, "010");  // mark at (22, 15); type 1: dx = +1, dy = -1
    DrawTurnoutMarks(sim, 1, TurnoutMarkForm::First);
    // State 1 now cuts the straight at (22 + 1, 15) instead of the branch at (22, 15 - 1); (24,
    // 15) staying grey shows that the cut does not run on to the next pixel.
    EXPECT_EQ(PixelColourIndex(sim.surface, 23, 15), 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 22, 14), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 24, 15), 8);
}

TEST_F(DiagramTurnouts, AMovingTurnoutBlinksAndIsClearedWhenItStops) {
    Build(1, 0x07);
    // The clock must be away from kRunStartClock, at which the next test expects no blink.
    sim.run.SimClock = 1000;
    const auto before = Area(15, 15, 30, 30);
    DrawTurnoutMarks(sim, 1);  // moving: the block is inverted
    const auto blinked = Area(15, 15, 30, 30);
    EXPECT_NE(blinked, before);
    DrawTurnoutMarks(sim, 1);  // and back
    const auto back = Area(15, 15, 30, 30);
    EXPECT_NE(back, blinked);
    DrawTurnoutMarks(sim, 1);  // inverted again
    sim.track.turnouts[1].Set(Turnout::Field::State, 1);
    DrawTurnoutMarks(sim, 1);  // stopped: the blink is taken back, the mark drawn
    // Builds the reference picture of a resting turnout from a cleared surface. One moving draw
    // and one stopped draw after it must lead back to exactly these pixels, which fails if an
    // inversion is left behind.
    ClearSurface(sim.surface);
    DrawTrackSection(sim, 1, 8);
    DrawTurnoutMarks(sim, 1, TurnoutMarkForm::First);
    const auto fresh = Area(15, 15, 30, 30);
    sim.track.turnouts[1].Set(Turnout::Field::State, 0x07);
    DrawTurnoutMarks(sim, 1);
    sim.track.turnouts[1].Set(Turnout::Field::State, 1);
    DrawTurnoutMarks(sim, 1);
    EXPECT_EQ(Area(15, 15, 30, 30), fresh);
}

TEST_F(DiagramTurnouts, NoBlinkAtTheStartOfARun) {
    Build(1, 0x07);
    sim.run.SimClock = kRunStartClock;
    DrawTurnoutMarks(sim, 1, TurnoutMarkForm::First);
    // The state is still 0x07 here, so only the start clock keeps the second draw from inverting
    // the block.
    const auto marked = Area(15, 15, 30, 30);
    DrawTurnoutMarks(sim, 1);
    EXPECT_EQ(Area(15, 15, 30, 30), marked);
}

}  // namespace
}  // namespace kelvor
