/*
 * Checks the drawing primitives on a surface: pixels, lines, boxes, lamps, clearing and copying
 * rows. Each test draws on a fresh surface, which starts black, and reads it back by palette
 * index, as a small text picture or as a count of pixels that are not black. Reading back compares
 * colour values with the palette, so its result depends on the palette at that moment.
 */
#include "display/surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvor {
namespace {

// The palette indices of the rows y1..y2, columns x1..x2, as text: '.' for 0, a letter
// ('a' = 1, ...) otherwise, so shapes can be compared against a drawing.
std::vector<std::string> Picture(const Surface& s, int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            // A foreign colour has to be caught before the letter is computed, since 128 would
            // fall far outside the alphabet.
            const int c = PixelColourIndex(s, x, y);
            row.push_back(c == 0                ? '.'
                          : c == kForeignColour ? '?'
                                                : static_cast<char>('a' + c - 1));
        }
        rows.push_back(row);
    }
    return rows;
}

int CountNonBlack(const Surface& s) {
    int n = 0;
    // Raw colours are compared with the current palette entry 0, so foreign colours count as well,
    // and changing that entry after drawing would distort the count.
    for (const std::uint32_t p : s.pixels)
        n += p != s.palette[0];
    return n;
}

TEST(SurfaceTest, PaletteHasTheFixedColours) {
    const Surface s;
    EXPECT_EQ(s.palette[0], 0xFF000000u);
    EXPECT_EQ(s.palette[8], 0xFF78787Bu);
    EXPECT_EQ(s.palette[11], 0xFF00C0C0u);
    EXPECT_EQ(s.palette[22], 0xFF262622u);
}

TEST(SurfaceTest, PixelColourIndexReadsBackThePaletteIndex) {
    Surface s;
    PixelSet(s, 10, 20, 8);
    EXPECT_EQ(PixelColourIndex(s, 10, 20), 8);
    EXPECT_EQ(PixelColourIndex(s, 11, 20), 0);
}

TEST(SurfaceTest, PixelColourIndexGives128ForAForeignColourOrAPointOutside) {
    Surface s;
    // This colour matches no palette entry, so it has no index to read back.
    BoxFilledRgb(s, 5, 5, 5, 5, 0x123456);
    EXPECT_EQ(PixelColourIndex(s, 5, 5), kForeignColour);
    EXPECT_EQ(PixelColourIndex(s, -1, 0), kForeignColour);
    EXPECT_EQ(PixelColourIndex(s, 800, 0), kForeignColour);
    EXPECT_EQ(PixelColourIndex(s, 0, 600), kForeignColour);
}

TEST(SurfaceTest, PixelColourIndexPrefersTheLowestOfEqualColours) {
    Surface s;
    // Only the colour value is stored in a pixel, so one set with index 11 now matches entry 8 as
    // well, and the lower index is returned.
    s.palette[11] = s.palette[8];  // the daylight can make the sky equal to another entry
    PixelSet(s, 3, 3, 11);
    EXPECT_EQ(PixelColourIndex(s, 3, 3), 8);
}

TEST(SurfaceTest, LineFromAPointToItselfSetsExactlyThatPixel) {
    Surface s;
    LineAt(s, 100, 200, 100, 200, 12);
    EXPECT_EQ(CountNonBlack(s), 1);
    EXPECT_EQ(PixelColourIndex(s, 100, 200), 12);
}

TEST(SurfaceTest, LinesIncludeBothEndsAndAreTheSameInEitherDirection) {
    struct Case {
        int x1, y1, x2, y2, pixels;
    };
    // The count is the longer of the two distances plus one: from (10, 3) to (2, 7) that is 8 + 1
    // = 9. The steep last case has its longer distance in y.
    for (const Case c : {Case{0, 0, 9, 0, 10}, Case{4, 2, 4, 8, 7}, Case{0, 0, 5, 5, 6},
                         Case{10, 3, 2, 7, 9}, Case{1, 1, 3, 9, 9}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        Surface forward;
        LineAt(forward, c.x1, c.y1, c.x2, c.y2, 8);
        Surface backward;
        LineAt(backward, c.x2, c.y2, c.x1, c.y1, 8);
        EXPECT_EQ(CountNonBlack(forward), c.pixels);
        EXPECT_EQ(PixelColourIndex(forward, c.x1, c.y1), 8);
        EXPECT_EQ(PixelColourIndex(forward, c.x2, c.y2), 8);
        // The area of 13 by 13 pixels holds each of these lines completely, so a different
        // rounding in one direction would show.
        EXPECT_EQ(Picture(forward, 0, 0, 12, 12), Picture(backward, 0, 0, 12, 12));
    }
}

TEST(SurfaceTest, AColourOutsideThePaletteDrawsNothing) {
    // 23 lies just past index 22, the highest one the palette test reads. 128 is the value that
    // reading back gives for a foreign colour, so passing such a result on to a drawing call has
    // no effect.
    for (const int colour : {23, -1, 128}) {
        SCOPED_TRACE(colour);
        Surface s;
        BoxFilled(s, 0, 0, 50, 50, colour);
        BoxFrame(s, 0, 0, 50, 50, colour);
        LineAt(s, 0, 0, 50, 30, colour);
        PixelSet(s, 1, 1, colour);
        LampAt(s, 20, 20, colour);
        EXPECT_EQ(CountNonBlack(s), 0);
    }
}

TEST(SurfaceTest, BoxFrameDrawsTheFourSidesOnly) {
    Surface s;
    BoxFrame(s, 1, 1, 4, 3, 2);
    EXPECT_EQ(Picture(s, 0, 0, 5, 4),
              (std::vector<std::string>{"......", ".bbbb.", ".b..b.", ".bbbb.", "......"}));
}

TEST(SurfaceTest, BoxFilledCoversBothCornersInAnyOrder) {
    Surface s;
    // The bottom right corner is given first, so the call has to put the coordinates in order.
    BoxFilled(s, 4, 3, 1, 1, 3);
    EXPECT_EQ(Picture(s, 0, 0, 5, 4),
              (std::vector<std::string>{"......", ".cccc.", ".cccc.", ".cccc.", "......"}));
}

TEST(SurfaceTest, LampIsARoundedFiveByFiveSpot) {
    Surface s;
    LampAt(s, 10, 10, 10);
    EXPECT_EQ(Picture(s, 7, 7, 13, 13),
              (std::vector<std::string>{".......", "..jjj..", ".jjjjj.", ".jjjjj.", ".jjjjj.",
                                        "..jjj..", "......."}));
}

TEST(SurfaceTest, DrawingIsClippedToTheSurface) {
    Surface s;
    // The box starts outside and ends at (2, 1), so the visible part must keep its true edge and
    // leave column 3 black. The line and the lamp cross the opposite corner.
    BoxFilled(s, -10, -10, 2, 1, 5);
    LineAt(s, 795, 598, 805, 602, 5);
    LampAt(s, 799, 599, 5);
    EXPECT_EQ(PixelColourIndex(s, 0, 0), 5);
    EXPECT_EQ(PixelColourIndex(s, 2, 1), 5);
    EXPECT_EQ(PixelColourIndex(s, 3, 1), 0);
    EXPECT_EQ(PixelColourIndex(s, 799, 599), 5);
}

TEST(SurfaceTest, ClearSurfaceBlackensTheWholeWidth) {
    Surface s;
    s.Resize(960);
    // Filling all 960 columns first shows whether clearing still assumes a width of 800.
    BoxFilled(s, 0, 0, 959, 599, 15);
    ClearSurface(s);
    EXPECT_EQ(CountNonBlack(s), 0);
    EXPECT_EQ(s.pixels.size(), 960u * 600u);
}

TEST(SurfaceTest, CopyRowsMovesStripsUpAndFillsFromBelowTheSurface) {
    Surface s;
    // Rows 590 to 599 get colours 1 to 10, so each row can be recognised after the move.
    for (int y = 590; y < 600; ++y)
        LineAt(s, 0, y, 9, y, y - 589);
    // Ten rows from 595 go to 585. Row 585 receives row 595, which has colour 585 + 10 - 589 = 6.
    // The sources for rows 590 to 594 would be 600 to 604, below the surface, so these rows get
    // the fill colour 4.
    CopyRows(s, 0, 9, 595, 585, 10, 4);
    for (int y = 585; y < 590; ++y)
        EXPECT_EQ(PixelColourIndex(s, 0, y), y + 10 - 589) << y;
    for (int y = 590; y < 595; ++y)
        EXPECT_EQ(PixelColourIndex(s, 5, y), 4) << y;
    EXPECT_EQ(PixelColourIndex(s, 10, 585), 0);  // outside the columns
}

}  // namespace
}  // namespace kelvor
