/*
 * Checks the text areas of the screen: the message lines at the bottom right, the status line at
 * the bottom left and the info box at the top. The tests call the show, clear and expire functions
 * on the fixture's sim, then read back the pixels and the texts recorded in sim.display.messages.
 * The areas keep state between calls: messageLines says which line comes next, and the clear times
 * are compared with SimClock, which the tests set by hand. Splitting a status text into rows works
 * on strings alone and is tested from a table of cases.
 */
#include "display/messages.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "display/display_state.h"
#include "display/steps.h"
#include "display/surface.h"
#include "display_test_util.h"
#include "shell/main_window.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;

struct MessagesTest : DisplayFixture {
    // The right half of the 800-pixel screen, 400 by 34 pixels. Its text lines are ten rows high
    // and begin at row 568, so the second one starts at 578.
    std::vector<std::uint32_t> MessageArea() const { return Area(400, 566, 799, 599); }
};

// The background is checked at two opposite corners, and column 399 must stay untouched because it
// belongs to the status line.
TEST_F(MessagesTest, TheFirstMessagePaintsTheBackgroundAndTakesTheFirstLine) {
    ShowMessage(sim, "CHYBNÁ VOLBA"_w);
    EXPECT_EQ(sim.display.messageLines, 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 799, 566), kMessageBackground);
    EXPECT_EQ(PixelColourIndex(sim.surface, 400, 599), kMessageBackground);
    EXPECT_EQ(PixelColourIndex(sim.surface, 399, 599), 0);
    EXPECT_GT(CountColour(410, 568, 799, 577, kMessageColour), 0);
    EXPECT_EQ(CountColour(400, 578, 799, 599, kMessageColour), 0);
}

TEST_F(MessagesTest, TheFourthMessageScrollsTheFirstOneOut) {
    for (const char* text : {"PRVNI", "DRUHA", "TRETI", "CTVRTA"})
        ShowMessage(sim, text);
    // The count stops at 3: the fourth message moves the others up and does not open a new line.
    EXPECT_EQ(sim.display.messageLines, 3);
    const auto scrolled = MessageArea();

    HeadlessPlatform otherPlatform;
    Sim other(otherPlatform, dir.path(), "04");
    // Both sims need the same faces, or the pictures could not be equal pixel by pixel.
    other.display.fonts = sim.display.fonts;
    for (const char* text : {"DRUHA", "TRETI", "CTVRTA"})
        ShowMessage(other, text);
    const auto& s = other.surface;
    std::vector<std::uint32_t> expected;
    // Row by row, the order in which Area() returns the fixture's pixels; the vectors are compared
    // element by element.
    for (int y = 566; y <= 599; ++y) {
        for (int x = 400; x <= 799; ++x)
            expected.push_back(s.At(x, y));
    }
    EXPECT_EQ(scrolled, expected);
}

TEST_F(MessagesTest, AfterAClearTheNextMessageStartsAgainAtTheTop) {
    ShowMessage(sim, "JEDNA");
    ShowMessage(sim, "DVE");
    ClearMessages(sim);
    EXPECT_EQ(CountColour(400, 566, 799, 599, 0), 400 * 34);
    ShowMessage(sim, "TRI");
    const auto afterClear = MessageArea();
    ClearSurface(sim.surface);
    // ClearSurface leaves the count alone, so it is reset by hand to get the picture of a very
    // first message.
    sim.display.messageLines = 0;
    ShowMessage(sim, "TRI");
    EXPECT_EQ(MessageArea(), afterClear);
}

TEST_F(MessagesTest, AClickIntoTheAreaClearsItAndTheNextMessageTakesTheFirstLine) {
    for (const char* text : {"JEDNA", "DVE", "TRI", "CTYRI"})
        ShowMessage(sim, text);
    CvaklaMys(sim, kButtonLeft, 600, 580, 0);
    EXPECT_EQ(sim.display.messageLines, 0);
    EXPECT_EQ(CountColour(400, 566, 799, 599, 0), 400 * 34);

    ShowMessage(sim, "PET");
    EXPECT_EQ(sim.display.messageLines, 1);
    // Background and ink together fill all 13600 pixels, so the message after the click has
    // painted the whole area again and not just its own line.
    EXPECT_EQ(CountColour(400, 566, 799, 599, kMessageBackground) +
                  CountColour(400, 566, 799, 599, kMessageColour),
              400 * 34);
    EXPECT_GT(CountColour(410, 568, 799, 577, kMessageColour), 0);
    EXPECT_EQ(CountColour(400, 578, 799, 599, kMessageColour), 0);
}

TEST_F(MessagesTest, AnAreaPaintedOverGetsItsBackgroundAgain) {
    ShowMessage(sim, "JEDNA");
    ClearSurface(sim.surface);  // a full redraw clears the screen but not the count
    ShowMessage(sim, "DVE");
    EXPECT_EQ(PixelColourIndex(sim.surface, 799, 566), kMessageBackground);
    // The count was still 1, so "DVE" goes to the second line. The first line gets its background
    // back but not its old text.
    EXPECT_EQ(CountColour(400, 568, 799, 577, kMessageColour), 0);
    EXPECT_GT(CountColour(400, 578, 799, 587, kMessageColour), 0);
}

// What the dump shows of the text areas follows the screen: the lines as they scroll, are
// wiped and cleared; the status rows until cleared; the box's texts until framed anew.
TEST_F(MessagesTest, TheShownTextsFollowTheScreen) {
    const ShownTexts& shown = sim.display.messages;
    using Lines = std::array<std::string, 3>;
    for (const char* text : {"JEDNA", "DVE", "TRI", "CTYRI"})
        ShowMessage(sim, text);
    EXPECT_EQ(shown.lines, (Lines{"DVE", "TRI", "CTYRI"}));
    ClearSurface(sim.surface);
    ShowMessage(sim, "PET");
    // The count was 3 when the surface was wiped, so the next message takes the last line and the
    // two above it are recorded as blank.
    EXPECT_EQ(shown.lines, (Lines{"", "", "PET"})) << "painted over, then the fourth line again";
    ClearMessages(sim);
    EXPECT_EQ(shown.lines, Lines{});

    // The recorded entries are row 1, row 2 and the side text. The two blanks after the mark are
    // skipped, so the side text is "KLH".
    ShowStatusText(sim, "VLAK 612" + std::string(1, kSideTextMark) + "  KLH", 1);
    EXPECT_EQ(shown.status, (Lines{"VLAK 612", "", "KLH"}));
    ClearStatusLine(sim);
    EXPECT_EQ(shown.status, Lines{});

    FrameInfoBox(sim);
    InfoBoxText(sim, 192, 4, 3, "Os  3602  8.15");
    InfoBoxText(sim, 290, 4, 3, " +5");
    EXPECT_EQ(shown.infoBox[0], "Os  3602  8.15");
    EXPECT_EQ(shown.infoBox[1], " +5");
    EXPECT_GT(CountColour(190, 4, 316, 12, 3), 0);
    // Two texts are already recorded, so the twelve "X" fill places 3 to 14 and the eight "Y" find
    // no room in the record.
    for (int i = 0; i < 20; ++i)
        InfoBoxText(sim, 192, 14, 3, i < 12 ? "X" : "Y");
    EXPECT_EQ(shown.infoBox.back(), "X") << "the first fourteen are kept";
    ClearInfoBox(sim);
    EXPECT_EQ(shown.infoBox[0], "");
}

// The area begins at half the current width: 960 / 2 = 480, just as 800 gives 400 in the other
// tests.
TEST_F(MessagesTest, WideScreenMessagesStartAtHalfTheWidth) {
    sim.surface.Resize(960);
    ShowMessage(sim, "X");
    EXPECT_EQ(PixelColourIndex(sim.surface, 479, 570), 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 480, 570), kMessageBackground);
}

struct SplitCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    // Selects the splitting rule: 1 and 2 differ in the length from which a text is split, and 3
    // leaves the text as it is.
    int kind;
    std::string row1;
    std::string row2;
    std::string side;
};

// The tails use 'y' instead of 'x', so a split at the wrong place shows in the compared strings.
std::string Letters(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

class StatusSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StatusSplitTest, RowsAreSplitAsTheKindAsks) {
    const SplitCase& c = GetParam();
    const StatusRows rows = SplitStatusText(c.text, c.kind);
    EXPECT_EQ(rows.row1, c.row1);
    EXPECT_EQ(rows.row2, c.row2);
    EXPECT_EQ(rows.sideText, c.side);
}

// Positions count from 1, so substr(0, 50) keeps the comma at the end of row 1 and substr(50) is
// the 20 letters behind it.
const std::string kComma50 = Letters(49) + "," + Letters(20, 'y');     // 70, "," at 50
// With no comma to split at, kind 2 keeps the first 60 characters and drops the other ten; row 2
// stays empty.
const std::string kNoComma70 = Letters(60) + Letters(10, 'y');         // 70, no ","
const std::string kComma55 = Letters(50) + "," + Letters(4, 'y');      // 55, "," at 51
const std::string kComma48At56 = Letters(47) + "," + Letters(8, 'y');  // 56, "," at 48
const std::string kComma60At60 = Letters(59) + ",";                    // 60, "," at 60
const std::string kComma61 = Letters(30) + "," + Letters(30, 'y');     // 61, "," at 31
// The "/" at 47 is no place to split. The comma at 51 is, which leaves 51 characters in row 1 and
// 9 in row 2.
const std::string kComma60 = Letters(46) + "/" + Letters(3) + "," + Letters(9, 'y');  // "/" at 47

// The limits are tested from both sides: kind 2 keeps 60 characters in one row and splits 61, kind
// 1 keeps 55 and splits 56. The side text is taken out before the length counts: 51 letters and
// ",yyyy" leave 56 characters, which split behind the comma at 52. Blanks after the side text are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, StatusSplitTest,
    ::testing::Values(
        SplitCase{"Kind2CommaAt50", kComma50, 2, kComma50.substr(0, 50), kComma50.substr(50), ""},
        SplitCase{"Kind2NoComma", kNoComma70, 2, kNoComma70.substr(0, 60), "", ""},
        SplitCase{"Kind2Short", "A, B", 2, "A, B", "", ""},
        SplitCase{"Kind2SixtyStaysOneRow", kComma60At60, 2, kComma60At60, "", ""},
        SplitCase{"Kind2SixtyOneMovesTheTail", kComma61, 2, kComma61.substr(0, 31),
                  kComma61.substr(31), ""},
        SplitCase{"Kind1FiftyFiveStaysOneRow", kComma55, 1, kComma55, "", ""},
        SplitCase{"Kind1FiftySixSplitsAtPosition48", kComma48At56, 1, kComma48At56.substr(0, 48),
                  kComma48At56.substr(48), ""},
        SplitCase{"Kind1SplitAfterPosition48", kComma60, 1, kComma60.substr(0, 51),
                  kComma60.substr(51), ""},
        // The side text begins three places after the mark; the mark and the 19 places
        // behind it leave the text.
        SplitCase{"Kind1SideText", "R 1143 : 120 km/h\xA8  +3 min" + Letters(11, ' '), 1,
                  "R 1143 : 120 km/h", "", "+3 min"},
        SplitCase{"Kind1SideTextInALongText", Letters(51) + ",yyyy\xA8  ABC" + Letters(14, ' '), 1,
                  Letters(51) + ",", "yyyy", "ABC"},
        SplitCase{"Kind1CutTo80", Letters(90), 1, Letters(80), "", ""},
        SplitCase{"Kind3AsItIs", "SOUBOR A BYL", 3, "SOUBOR A BYL", "", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

TEST_F(MessagesTest, StatusTextShowsInTealOnItsBackgroundAndExpires) {
    sim.run.SimClock = 5000;
    ShowStatusText(sim, "INFO", 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 566), 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 399, 587), 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 400, 587), 0);
    EXPECT_GT(CountColour(5, 567, 40, 576, kStatusColour), 0);
    // Shown at 5000, the text gets the clear time 5600. It is still there at 5599 and goes at
    // exactly 5600, so the limit itself counts as expired.
    EXPECT_EQ(sim.display.statusClearTime, 5600);

    sim.run.SimClock = 5599;
    ExpireStatusLine(sim);
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 566), 1);
    sim.run.SimClock = 5600;
    ExpireStatusLine(sim);
    EXPECT_EQ(CountColour(0, 566, 399, 587, 0), 400 * 22);
    EXPECT_EQ(sim.display.statusClearTime, kNever);

    ShowStatusText(sim, "DLOUHY, TEXT", 2);
    // The background depends on the kind: colour 1 for kind 1, colour 21 for kind 2.
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 566), 21);
}

TEST_F(MessagesTest, AClickIntoTheStatusLineClearsIt) {
    sim.run.SimClock = 5000;
    ShowStatusText(sim, "INFO", 3);
    CvaklaMys(sim, kButtonLeft, 200, 570, 0);
    EXPECT_EQ(CountColour(0, 566, 399, 587, 0), 400 * 22);
    // The click must cancel the pending time as well as wipe the pixels.
    EXPECT_EQ(sim.display.statusClearTime, kNever);
}

TEST_F(MessagesTest, TheSideTextIsRightAlignedInRowTwo) {
    // The text ends at its last letter, not at the blanks behind it, or the ink would lie further
    // left. It fills columns 379 to 396.
    ShowStatusText(sim, "VLAK\xA8   ABC                 ", 1);
    // "ABC" is 18 pixels wide and ends 3 pixels before the middle of the screen.
    EXPECT_GT(CountColour(400 - 21, 577, 400 - 4, 586, kStatusColour), 0);
    EXPECT_EQ(CountColour(400 - 3, 577, 399, 586, kStatusColour), 0);
}

// The box covers columns 186 to 318 and rows 0 to 76, 133 by 77 pixels, with the line in colour 8
// set two pixels in from the edge. The clear time is set by hand here; the first call comes too
// early and must leave the box alone.
TEST_F(MessagesTest, InfoBoxIsFramedAndClearedWhenItsTimeIsOver) {
    FrameInfoBox(sim);
    EXPECT_EQ(PixelColourIndex(sim.surface, 186, 0), 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, 188, 2), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 316, 74), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 200, 40), 1);
    sim.run.SimClock = 1000;
    sim.display.infoBoxClearTime = 1600;
    ExpireInfoBox(sim);
    EXPECT_EQ(PixelColourIndex(sim.surface, 200, 40), 1);
    sim.run.SimClock = 1600;
    ExpireInfoBox(sim);
    EXPECT_EQ(CountColour(186, 0, 318, 76, 0), 133 * 77);
    EXPECT_EQ(sim.display.infoBoxClearTime, kNever);
}

}  // namespace
}  // namespace kelvor
