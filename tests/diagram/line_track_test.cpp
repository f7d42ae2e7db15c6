// Line tracks, their blocks and train labels, the halt marks and the route points.
#include <gtest/gtest.h>

#include "base/diary.h"
#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "shell/diary_file.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using LT = LineTrack::Field;
using LB = LineBlock::Field;

// Both tracks run over the same two blocks and differ in their row, 100 and 200, so a test can
// tell by the row which one was drawn. Build may run several times in one test. It keeps the
// fields it does not set, such as SecondState, because Grow copies the old records.
struct DiagramLineTrack : DiagramFixture {
    // Line track 1 "A1B" at (100, 100) over blocks 1 and 2, partner 2 when asked.
    void Build(int flagsByte, int flagsWord = 0, bool partner = false) {
        // Grow assigns a new array, so take references to records only after Build, as the tests
        // below do.
        Grow(sim.track.lineTracks, 2);
        Grow(sim.track.lineBlocks, 2);
        for (int i = 1; i <= 2; ++i) {
            LineTrack& t = sim.track.lineTracks[i];
            t.Set(LT::X, 100);
            t.Set(LT::Y, i == 1 ? 100 : 200);
            t.SetText(LT::Stations, "A1B");
            t.Set(LT::FirstBlock, 1);
            t.Set(LT::LastBlock, 2);
            t.Set(LT::State, flagsByte);
            t.Set(LT::Flags, flagsWord);
            t.Set(LT::LabelOffset, 10);
            // 3 - i turns 1 into 2 and 2 into 1, so the partners name each other; 0 stands for
            // none.
            t.Set(LT::Partner, partner ? 3 - i : 0);
            LineBlock& b = sim.track.lineBlocks[i];
            b.Set(LB::X, 100 + 20 * i);
            b.Set(LB::Y, 120);
            b.SetLink(1, 6001);
            b.Set(LB::Colour, 8);
        }
    }
};

TEST_F(DiagramLineTrack, TheArrowPointsByTheDirectionBitAndItsReversal) {
    struct Case {
        int flagsByte;
        int word;
        bool right;
    };
    // Bit 0x01 of the state byte gives the direction and 0x100 of the flags word turns it round:
    // 0x81 with 0x100 points left, as 0x80 does alone. Bit 0x80 stays set throughout to keep the
    // arrow grey.
    for (const Case c : {Case{0x81, 0, true}, Case{0x80, 0, false}, Case{0x81, 0x100, false},
                         Case{0x80, 0x100, true}}) {
        ClearSurface(sim.surface);
        Build(c.flagsByte, c.word);
        DrawLineTrack(sim, 1);
        // Base line x-1..x+4 at y-1; the long stroke at x+2 (right) or x+1 (left).
        EXPECT_EQ(CountColour(99, 99, 104, 99, 8), 6);
        EXPECT_EQ(PixelColourIndex(sim.surface, c.right ? 102 : 101, 97), 8) << c.flagsByte;
        EXPECT_EQ(PixelColourIndex(sim.surface, c.right ? 103 : 100, 98), 8) << c.flagsByte;
        EXPECT_EQ(PixelColourIndex(sim.surface, c.right ? 101 : 102, 97), 0) << c.flagsByte;
    }
}

TEST_F(DiagramLineTrack, TheArrowColourTellsTheStateAndGreyRedrawsTheBlocks) {
    struct Case {
        int flagsByte;
        int colour;
        bool blocks;
    };
    // With 0x80 set, 0x20 gives 14 and 0x10 gives 12; without it the arrow is 9. The blocks take
    // the arrow's colour only for 14 and 8.
    for (const Case c :
         {Case{0xA0, 14, true}, Case{0x90, 12, false}, Case{0x00, 9, false}, Case{0x80, 8, true}}) {
        ClearSurface(sim.surface);
        Build(c.flagsByte);
        // Must follow Build, which puts the blocks back to 8; with 8 the stored colour would look
        // right for 0x80 even if nothing had been written.
        for (int i = 1; i <= 2; ++i)
            sim.track.lineBlocks[i].Set(LB::Colour, 12);
        DrawLineTrack(sim, 1);
        EXPECT_EQ(PixelColourIndex(sim.surface, 100, 99), c.colour) << c.flagsByte;
        EXPECT_EQ(sim.track.lineBlocks[2].Get(LB::Colour), c.blocks ? c.colour : 12);
        // For 0x90 the arrow and the preset blocks are both 12, so only this pixel count shows
        // that block 2 was not drawn.
        EXPECT_EQ(CountColour(140, 120, 144, 120, c.colour), c.blocks ? 5 : 0);
    }
}

TEST_F(DiagramLineTrack, TheEntryBoxLightsRedBesideTheArrow) {
    Build(0x80, 0x04);
    sim.track.lineTracks[1].Set(LT::SecondState, 0x01);
    DrawLineTrack(sim, 1);
    // The box is 4 by 4 pixels, from x + 8 and y - 2.
    EXPECT_EQ(CountColour(108, 98, 111, 101, 12), 16);
    sim.track.lineTracks[1].Set(LT::SecondState, 0x05);  // no entry box
    ClearSurface(sim.surface);
    DrawLineTrack(sim, 1);
    // The arrow is grey here, so any red on the surface would be the box.
    EXPECT_EQ(CountColour(0, 0, 799, 599, 12), 0);
}

TEST_F(DiagramLineTrack, APartnerTakesTheFlagsAndIsDrawnOnce) {
    Build(0x80, 0, true);
    // Only track 1 is changed after Build; the draw itself has to carry the state and the change
    // time over to track 2.
    sim.track.lineTracks[1].Set(LT::State, 0xA1);
    sim.track.lineTracks[1].Set(LT::ChangeTime, 1234);
    DrawLineTrack(sim, 1);
    EXPECT_EQ(sim.track.lineTracks[2].Get(LT::State), 0xA1);
    EXPECT_EQ(sim.track.lineTracks[2].Get(LT::ChangeTime), 1234);
    EXPECT_EQ(PixelColourIndex(sim.surface, 100, 199), 14);
}

TEST_F(DiagramLineTrack, TrainLabelsStandInAColumnBesideTheArrowAndPassToThePartner) {
    Build(0x80, 0, true);
    Grow(sim.trains.table, 2);
    auto image = sim.trains.table[2].Image();
    const std::string text = "  612 0800";
    // The image is a length byte, here 10, followed by the characters from position 1.
    image[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), image.begin() + 1);
    LineTrack& t = sim.track.lineTracks[1];
    t.Set(LT::TrainCount, 1);
    // The list holds indices into the train table: train 2 at position 0.
    t.Set(LT::TrainList, 2, 0);
    DrawLineTrackTrains(sim, 1, false);
    // A numbered track without flag 0x80, direction bit clear: rows go down from
    // y0 = y - 2 = 98; row 1 at 106, its label at (x + a, 102) in teal.
    EXPECT_GT(CountColour(110, 102, 130, 112, 3), 10);
    EXPECT_EQ(CountColour(0, 0, 799, 101, 3), 0);
    EXPECT_EQ(sim.track.lineTracks[2].Get(LT::TrainList, 0), 2);
    // The partner lies 100 rows lower, so its label is expected at the same offset from row 200.
    EXPECT_GT(CountColour(110, 202, 130, 212, 3), 10);
    // Redrawing the leader in 12 also sets 0x08 in SecondState, and going back to 3 clears it; the
    // next test shows that bit colouring the marks.
    DrawLineTrackLeader(sim, 1, 12);
    EXPECT_GT(CountColour(110, 102, 130, 112, 12), 10);
    EXPECT_NE(sim.track.lineTracks[1].Get(LT::SecondState) & 0x08, 0);
    DrawLineTrackLeader(sim, 1, 3);
    EXPECT_EQ(sim.track.lineTracks[1].Get(LT::SecondState) & 0x08, 0);
}

TEST_F(DiagramLineTrack, MarksStandBesideTheLabelsAndTheEraseBoxCoversBoth) {
    // Marks shown (0x02): one row for the two blocks, at y 106 from x + a = 110.
    Build(0x80, 0x02);
    LineTrack& t = sim.track.lineTracks[1];
    auto marks = t.Area(LT::Marks);
    // Stored like the train text: the length 2, then the two characters.
    marks[0] = 2;
    marks[1] = 'Z';
    marks[2] = '1';
    // On a black surface the erase box could not be seen, so its extent is measured against colour
    // 22: x 110 to 150, rows 103 to 109.
    Backdrop(100, 90, 160, 120);
    DrawLineTrackTrains(sim, 1, true);
    // Box (x + a, y1 - 3)-(x + a + 40, y1 + 3) black apart from the marks in red.
    EXPECT_EQ(CountColour(110, 103, 150, 109, 22), 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 151, 106), 22);
    EXPECT_EQ(PixelColourIndex(sim.surface, 109, 106), 22);
    // 61 columns by 13 rows: nothing above the box is touched.
    EXPECT_EQ(CountColour(100, 90, 160, 102, 22), 61 * 13);
    EXPECT_GT(CountColour(140, 102, 152, 110, 12), 4);
    EXPECT_EQ(CountColour(100, 90, 160, 120, 14), 0);
    // With the leader mark the first row's marks turn yellow.
    t.Set(LT::SecondState, 0x08);
    DrawLineTrackTrains(sim, 1, true);
    EXPECT_GT(CountColour(140, 102, 152, 110, 14), 4);
    EXPECT_EQ(CountColour(140, 102, 152, 110, 12), 0);
    // A line track at y 0 shows no labels.
    ClearSurface(sim.surface);
    // The marks are still set, so it is Y alone that keeps them off.
    t.Set(LT::Y, 0);
    DrawLineTrackTrains(sim, 1, true);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 0), 800 * 600);
}

TEST_F(DiagramLineTrack, HaltMarksSitBesideTheirBlocksAndF4TogglesThem) {
    Build(0x80);
    for (int i = 1; i <= 2; ++i)
        sim.track.lineBlocks[i].Set(LB::Flags, 0x01);
    sim.track.lineBlocks[2].Set(LB::Flags, 0x09);
    sim.track.lineTracks[1].Set(LT::Flags, 0x01);
    DrawHaltMarks(sim);
    // A mark is five pixels wide, two rows above or below the block's row 120.
    EXPECT_EQ(CountColour(120, 118, 124, 118, 6), 5);  // above: line track flag 0x01
    EXPECT_EQ(CountColour(140, 122, 144, 122, 6), 5);  // 0x08 turns it below
    // The diary must be open before the toggles, whose lines are looked for in the file, and
    // closed before the file is read.
    OpenDiary(sim);
    // Marks start out shown, so the first call hides them and the second brings back both, 2 * 5
    // pixels.
    ToggleHaltMarks(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 6), 0);
    ToggleHaltMarks(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 6), 10);
    CloseDiary(sim);
    const std::string diary = display_test::ReadFileText(sim.File("denik.txt"));
    const auto off = diary.find("F4-Zobrazeni zastavek vypnuto");
    const auto on = diary.find("F4-Zobrazeni zastavek zapnuto");
    ASSERT_NE(off, std::string::npos);
    ASSERT_NE(on, std::string::npos);
    EXPECT_LT(off, on);
}

TEST_F(DiagramLineTrack, AHaltOnTrackNumberZeroHasNoMark) {
    Build(0x80);
    // The middle character is the track number; the halt flag is set just as in the test above.
    sim.track.lineTracks[1].SetText(LT::Stations, "A0B");
    sim.track.lineBlocks[1].Set(LB::Flags, 0x01);
    DrawHaltMarks(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 6), 0);
}

TEST_F(DiagramLineTrack, ABlockDrawsItsLineItsFurtherPieceAndItsDiagramLine) {
    Build(0x80);
    sim.track.lineBlocks[1].Set(LB::Flags, 0x04);  // the long form x-12 .. x+16
    sim.track.lineBlocks[1].Set(LB::NextPiece, 2);
    Grow(sim.track.diagramLines, 1);
    using L = DiagramLine::Field;
    DiagramLine& d = sim.track.diagramLines[1];
    d.Set(L::X1, 300);
    d.Set(L::Y1, 300);
    d.Set(L::X2, 309);
    d.Set(L::Y2, 300);
    sim.track.lineBlocks[2].Set(LB::DiagramLine, 1);
    DrawLineBlock(sim, 1, 14);
    // Block 1 in its long form covers 108..136, 29 pixels; its next piece, block 2, covers
    // 140..144; that block's diagram line covers 300..309 with both ends. None overlap, so the sum
    // is exact.
    EXPECT_EQ(CountColour(0, 0, 799, 599, 14), 29 + 5 + 10);
    EXPECT_EQ(sim.track.lineBlocks[2].Get(LB::Colour), 14);
}

struct DiagramRoutePoints : DiagramFixture {
    void SetUp() override {
        DiagramFixture::SetUp();
        Grow(sim.track.routePoints, 3);
        using R = RoutePoint::Field;
        sim.track.routePoints[1].Set(R::X, 50);
        sim.track.routePoints[1].Set(R::Y, 50);
        sim.track.routePoints[2].Set(R::X, 60);
        sim.track.routePoints[2].Set(R::Y, 50);
        // Point 3 at (0, 0) is never drawn.
    }
};

TEST_F(DiagramRoutePoints, ShowAllLastsThreeHundredUnitsOrUntilAskedAgain) {
    sim.run.SimClock = 1000;
    ShowAllRoutePoints(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 3), 10);
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 0), 0);
    // Shown at 1000, the points stay through 1299 and go at 1300, when the full 300 units have
    // passed.
    sim.run.SimClock = 1299;
    ExpireShownRoutePoints(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 3), 10);
    sim.run.SimClock = 1300;
    ExpireShownRoutePoints(sim);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 3), 0);
    // This also proves that expiry forgot the shown state: otherwise this call would hide and the
    // next one show, leaving 10 teal pixels.
    ShowAllRoutePoints(sim);
    ShowAllRoutePoints(sim);  // shown already: hidden at once
    EXPECT_EQ(CountColour(0, 0, 799, 599, 3), 0);
}

TEST_F(DiagramRoutePoints, DrawingOneInARouteColourHidesTheOthers) {
    ShowAllRoutePoints(sim);
    DrawRoutePoint(sim, 2, 10);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 3), 0);
    // Point 2 was teal as well, so hiding has to come before its own drawing, or its five rows,
    // 48..52, could be blanked again.
    EXPECT_EQ(CountColour(60, 48, 60, 52, 10), 5);
}

}  // namespace
}  // namespace kelvor
