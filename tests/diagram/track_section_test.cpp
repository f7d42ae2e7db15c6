// The line forms and the 32 symbols of track sections, pixel for pixel, and the state
// bits that go with a section's colour.
#include <gtest/gtest.h>

#include <string>

#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using F = TrackSection::Field;

struct Form {
    const char* code;
    int left;
    int right;
};

// Every form, drawn at (20, 20) in bright green with the legs 4 (left) and 3 (right) on a
// dark backdrop: '#' track, '.' a black gap, ' ' untouched.
constexpr Form kForms[] = {
    {"R05", 0, 0}, {"S04", 0, 0}, {"D03", 0, 0}, {"U03", 0, 0}, {"001", 4, 3}, {"002", 4, 3},
    {"003", 4, 3}, {"004", 4, 3}, {"005", 4, 3}, {"006", 4, 3}, {"007", 4, 3}, {"008", 4, 3},
    {"009", 4, 3}, {"010", 4, 3}, {"011", 4, 3}, {"012", 4, 3}, {"013", 4, 3}, {"014", 4, 3},
    {"015", 4, 3}, {"016", 4, 3}, {"017", 4, 3}, {"018", 4, 3}, {"019", 4, 3}, {"020", 4, 3},
    {"021", 4, 3}, {"022", 4, 3}, {"023", 4, 3}, {"024", 4, 3}, {"025", 2, 3}, {"026", 2, 3},
    {"027", 4, 2}, {"028", 4, 2}, {"029", 4, 3}, {"030", 4, 3}, {"031", 4, 3}, {"032", 4, 3},
};

struct DiagramTrackSection : DiagramFixture {};

TEST_F(DiagramTrackSection, EveryFormMatchesItsGoldenPicture) {
    std::string all;
    for (const Form& f : kForms) {
        ClearSurface(sim.surface);
        Backdrop(8, 8, 34, 32);
        Section(1, f.code, 20, 20, f.left, f.right);
        DrawTrackSection(sim, 1, 10);
        all += std::string("form ") + f.code + " L=" + std::to_string(f.left) +
               " R=" + std::to_string(f.right) + "\n";
        all += diagram_test::Joined(diagram_test::Picture(sim.surface, 8, 8, 34, 32, 10));
        // Nothing is drawn outside the picture.
        EXPECT_EQ(CountColour(0, 0, 799, 599, 10), CountColour(8, 8, 34, 32, 10)) << f.code;
    }
    diagram_test::ExpectGolden("track_forms.txt", all);
}

TEST_F(DiagramTrackSection, TheLegsAreAsLongAsTheirFields) {
    Backdrop(0, 0, 60, 30);
    Section(1, "001", 20, 10, 7, 11);
    DrawTrackSection(sim, 1, 8);
    // H(x-7, y, 7), H(x, y, 5), H(x+5, y, 11): x-7 .. x+15, with the gap above x+1.
    EXPECT_EQ(PixelColourIndex(sim.surface, 12, 10), 22);
    EXPECT_EQ(PixelColourIndex(sim.surface, 13, 10), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 35, 10), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 36, 10), 22);
    EXPECT_EQ(PixelColourIndex(sim.surface, 21, 9), 0);
}

TEST_F(DiagramTrackSection, AnRWithLengthZeroDrawsNothingButStoresItsColour) {
    Section(1, "R00", 20, 20);
    DrawTrackSection(sim, 1, 12);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 12), 0);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Colour), 12);
}

TEST_F(DiagramTrackSection, ASymbolNumberOutsideTheTableDrawsNothing) {
    for (const char* code : {"000", "033", "099", "X05"}) {
        Section(1, code, 20, 20, 4, 4);
        DrawTrackSection(sim, 1, 10);
        EXPECT_EQ(CountColour(0, 0, 799, 599, 10), 0) << code;
    }
}

TEST_F(DiagramTrackSection, TheColourSetsTheStateBitsOfTheFlagsWord) {
    struct Case {
        int colour;
        std::uint16_t before;
        std::uint16_t after;
    };
    const Case cases[] = {
        {8, 0xFFFF & ~0x3000, 0x07FF},  // free: only the low 11 bits stay
        {8, 0x4C25, 0x0425},           {10, 0x0001, 0x4001},
        {2, 0x0001, 0x4001},           {12, 0x0801, 0x0801},  // occupied: no bit of its own
        {14, 0x0002, 0x0802},          {15, 0x0000, 0x2000},  // shunting route
        {15, 0x2000, 0x3000},  // shunting route inside a local post's area
        {18, 0x0004, 0x2004},          {3, 0x0004, 0x0004},
    };
    for (const Case& c : cases) {
        Section(1, "R05", 20, 20).Set(F::Flags, c.before);
        DrawTrackSection(sim, 1, c.colour);
        EXPECT_EQ(sim.track.trackSections[1].Get(F::Flags), c.after)
            << "colour " << c.colour << " from " << std::hex << c.before;
    }
}

// Each state is drawn in the palette colour the users know it by, and the stored colour
// reads back as that state.
TEST_F(DiagramTrackSection, EachStateIsDrawnInItsPaletteColourAndReadsBack) {
    struct Case {
        StateColour state;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {StateColour::Free, Rgb(120, 120, 123)},
        {StateColour::TrainRoute, Rgb(0, 192, 0)},
        {StateColour::TrainRouteHeld, Rgb(0, 160, 16)},
        {StateColour::Occupied, Rgb(255, 5, 5)},
        {StateColour::Closed, Rgb(240, 192, 0)},
        {StateColour::ShuntRoute, Rgb(224, 224, 226)},
        {StateColour::PostArea, Rgb(0, 64, 239)},
    };
    for (const Case& c : cases) {
        Section(1, "R05", 20, 20).Set(F::Flags, 0);
        DrawTrackSection(sim, 1, c.state);
        EXPECT_EQ(sim.surface.At(22, 20), c.rgb) << ColourOf(c.state);
        EXPECT_TRUE(sim.track.trackSections[1].Get(F::Colour) == c.state) << ColourOf(c.state);
        for (const Case& other : cases) {
            if (ColourOf(other.state) == ColourOf(c.state)) continue;
            EXPECT_FALSE(sim.track.trackSections[1].Get(F::Colour) == other.state);
        }
    }
}

TEST_F(DiagramTrackSection, WhiteKeepsItsBitsWhileASituationIsRestored) {
    Section(1, "R05", 20, 20).Set(F::Flags, 0x0001);
    sim.display.restoringSituation = true;
    DrawTrackSection(sim, 1, 15);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Flags), 0x0001);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Colour), 15);
}

TEST_F(DiagramTrackSection, GreyInsideAConsentAreaOnlyDropsTheShuntingBitAndStaysBlue) {
    Section(1, "R05", 20, 20);
    DrawTrackSection(sim, 1, 18);
    DrawTrackSection(sim, 1, 15);
    ASSERT_EQ(sim.track.trackSections[1].Get(F::Flags), 0x3000);
    DrawTrackSection(sim, 1, 8);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Flags), 0x2000);
    // Not redrawn: the picture is still the shunting route's white.
    EXPECT_EQ(CountColour(20, 20, 24, 20, 15), 5);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Colour), 15);
    // The next grey frees it.
    DrawTrackSection(sim, 1, 8);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Flags), 0);
    EXPECT_EQ(CountColour(20, 20, 24, 20, 8), 5);
}

TEST_F(DiagramTrackSection, NoBitChangesDuringARedrawInTheCurrentState) {
    Section(1, "R05", 20, 20).Set(F::Flags, 0x0003);
    sim.display.redrawInProgress = true;
    for (const int colour : {8, 10, 14, 15, 18})
        DrawTrackSection(sim, 1, colour);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Flags), 0x0003);
    EXPECT_EQ(sim.track.trackSections[1].Get(F::Colour), 18);
}

TEST_F(DiagramTrackSection, TheAttachedDiagramLineChainTakesTheColour) {
    Grow(sim.track.diagramLines, 3);
    using L = DiagramLine::Field;
    const auto line = [&](int i, int x1, int y1, int x2, int y2, int next) {
        DiagramLine& d = sim.track.diagramLines[i];
        d.Set(L::X1, x1);
        d.Set(L::Y1, y1);
        d.Set(L::X2, x2);
        d.Set(L::Y2, y2);
        d.Set(L::Next, next);
        d.Set(L::Colour, 8);
    };
    line(1, 30, 20, 40, 20, 2);
    line(2, 40, 20, 40, 30, 1);  // comes back to the first: the chain still ends
    line(3, 50, 50, 60, 50, 0);
    Section(1, "R05", 20, 20).Set(F::DiagramLine, 1);
    DrawTrackSection(sim, 1, 12);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 12), 5 + 11 + 10);
    EXPECT_EQ(sim.track.diagramLines[1].Get(L::Colour), 12);
    EXPECT_EQ(sim.track.diagramLines[2].Get(L::Colour), 12);
    EXPECT_EQ(sim.track.diagramLines[3].Get(L::Colour), 8);
}

TEST_F(DiagramTrackSection, ALevelCrossingLosesAHoldWhenItsSectionTurnsFree) {
    Grow(sim.track.levelCrossings, 1);
    using X = LevelCrossing::Field;
    sim.track.levelCrossings[1].Set(X::HoldCount, 2);
    TrackSection& t = Section(1, "R05", 20, 20);
    t.Set(F::Turnout2, 1);  // no turnout: the second reference names the crossing
    DrawTrackSection(sim, 1, 12);
    EXPECT_EQ(sim.track.levelCrossings[1].Get(X::HoldCount), 2);
    DrawTrackSection(sim, 1, 10);  // green after red: the train has passed
    EXPECT_EQ(sim.track.levelCrossings[1].Get(X::HoldCount), 1);
    DrawTrackSection(sim, 1, 10);  // green again: no change
    EXPECT_EQ(sim.track.levelCrossings[1].Get(X::HoldCount), 1);
    DrawTrackSection(sim, 1, 8);
    DrawTrackSection(sim, 1, 8);
    EXPECT_EQ(sim.track.levelCrossings[1].Get(X::HoldCount), 0);
}

}  // namespace
}  // namespace kelvor
