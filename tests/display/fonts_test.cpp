/*
 * Checks the table that faces are looked up in, the text drawn from it onto the surface, and the
 * reader that turns the bytes of a font file into faces. The fixture's sim starts with faces in
 * its table, while the headless platform's list of installed fonts is still empty. Loading and
 * installing are therefore separate: InstallFont and RemoveFont change the table and that list
 * together, and drawing needs the table only. Drawn text is judged by counting pixels of its
 * colour or by comparing whole areas.
 */
#include "display/fonts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/diary.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fon.h"
#include "display/surface.h"
#include "display_test_util.h"
#include "shell/diary_file.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;
using display_test::ReadFileText;

using FontsTest = DisplayFixture;

// The lookup ignores case, as "SPEC8" shows. An unknown name gives null here; the substitute face
// comes in only when text is drawn.
TEST_F(FontsTest, TheFacesAreFoundByName) {
    for (const std::string_view name : {"spec8", "spec5", "Fixedsys", "Terminal", "SPEC8"}) {
        EXPECT_NE(FindFace(sim.display.fonts, name), nullptr) << name;
    }
    EXPECT_EQ(FindFace(sim.display.fonts, "Arial"), nullptr);
}

TEST_F(FontsTest, TheMetricsTheLayoutsRelyOn) {
    // spec8: 6 pixels a character, within the 10-pixel rows of the message lines; spec5 at
    // most 5 (six characters fit a 30-pixel box); the clock's face 8 and at most 13 rows.
    const std::string all = [] {
        std::string s;
        // The counter is an int because a char could never exceed 0xFF and the loop would not end.
        // The string gets 224 characters, so the expected width is 1344.
        for (int c = 0x20; c <= 0xFF; ++c)
            s.push_back(static_cast<char>(c));
        return s;
    }();
    EXPECT_EQ(TextWidth(sim.display.fonts, kFaceSpec8, all), 6 * static_cast<int>(all.size()));
    EXPECT_LE(TextWidth(sim.display.fonts, kFaceSpec5, "123456"), 30);
    EXPECT_EQ(TextWidth(sim.display.fonts, kFaceFixedsys, "08:15:42"), 64);
    EXPECT_LE(FindFace(sim.display.fonts, kFaceSpec8)->height, 10);
    EXPECT_LE(FindFace(sim.display.fonts, kFaceFixedsys)->height, 13);
}

TEST_F(FontsTest, TextIsTransparentAndReturnsItsWidth) {
    BoxFilled(sim.surface, 0, 0, 99, 19, 4);
    // Three letters at 6 pixels make 18, so the literal must yield one byte a letter; in UTF-8 the
    // same word has five bytes.
    const int width = TextAt(sim, 2, 2, 15, false, kFaceSpec8, "ŘEŽ"_w);
    EXPECT_EQ(width, 18);
    const int ink = CountColour(0, 0, 99, 19, 15);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(CountColour(0, 0, 99, 19, 4) + ink, 100 * 20);  // nothing else was painted
}

TEST_F(FontsTest, UnderlineRunsUnderTheWholeText) {
    const int width = TextAt(sim, 10, 10, 14, true, kFaceSpec8, "AB");
    // The line lies on the row just below the ascent. "AB" is 12 wide, so columns 10 to 21 are
    // inked without a gap and column 22 stays empty.
    const int row = 10 + FindFace(sim.display.fonts, kFaceSpec8)->ascent;
    EXPECT_EQ(CountColour(10, row, 10 + width - 1, row, 14), width);
    EXPECT_EQ(PixelColourIndex(sim.surface, 10 + width, row), 0);
}

TEST_F(FontsTest, TextAtAutoUsesSpec8UpToFiveCharactersAndSpec5Above) {
    for (const std::string_view text : {"12345", "123456"}) {
        SCOPED_TRACE(text);
        // Text is transparent, so each drawing needs a cleared surface or the previous one would
        // show through.
        ClearSurface(sim.surface);
        TextAtAuto(sim, 0, 0, 12, text);
        const auto autoDrawn = Area(0, 0, 59, 9);
        ClearSurface(sim.surface);
        TextAt(sim, 0, 0, 12, false, text.size() == 5 ? kFaceSpec8 : kFaceSpec5, text);
        EXPECT_EQ(Area(0, 0, 59, 9), autoDrawn);
        ClearSurface(sim.surface);
        // The other face must give a different picture; otherwise the equality above would also
        // hold if both faces looked alike.
        TextAt(sim, 0, 0, 12, false, text.size() == 5 ? kFaceSpec5 : kFaceSpec8, text);
        EXPECT_NE(Area(0, 0, 59, 9), autoDrawn);
    }
}

TEST_F(FontsTest, AFaceThatIsNotInstalledComesOutInAStandIn) {
    DropFontFile(sim.display.fonts, display_test::DeliveredFontDir() / "8514fix.fon");
    DropFontFile(sim.display.fonts, display_test::DeliveredFontDir() / "vga850.fon");
    TextAt(sim, 0, 0, 2, false, kFaceFixedsys, "12");
    EXPECT_GT(CountColour(0, 0, 20, 12, 2), 0);

    sim.display.fonts.files.clear();  // nothing installed at all
    ClearSurface(sim.surface);
    // Even with an empty table the width is 2 * 6 = 12, as with the real spec8, so layouts that
    // count on 6 pixels a character keep their places.
    EXPECT_EQ(TextAt(sim, 0, 0, 2, false, kFaceSpec8, "AB"), 12);
    EXPECT_GT(CountColour(0, 0, 20, 12, 2), 0);
}

// From x = 795 only 5 of the 24 columns fit on the surface, and the second text starts left of and
// above it. What fits must still be drawn.
TEST_F(FontsTest, TextIsClippedAtTheSurfaceEdges) {
    TextAt(sim, 795, 595, 15, true, kFaceSpec8, "WWWW");
    TextAt(sim, -3, -4, 15, false, kFaceFixedsys, "88");
    EXPECT_GT(CountColour(795, 595, 799, 599, 15), 0);
}

TEST_F(FontsTest, AMissingFontFileIsToldInTheDiary) {
    OpenDiary(sim);
    const auto file = sim.File("spec8.fon");
    EXPECT_FALSE(InstallFont(sim, file));
    // The diary is closed before it is read back, so that the check sees the finished file.
    CloseDiary(sim);
    EXPECT_NE(ReadFileText(sim.File("denik.txt")).find("Nezaveden font " + file.string()),
              std::string::npos);
    EXPECT_TRUE(platform.fontsInstalled.empty());
}

TEST_F(FontsTest, ADamagedFontFileIsToldInTheDiary) {
    const auto file = sim.File("spec8.fon");
    // The temporary stream closes at the end of this statement, so the file is complete when
    // InstallFont opens it. Unlike the missing file above, it can be read and has to be refused
    // for its content.
    std::ofstream(file, std::ios::binary) << "MZ this is not a font";
    OpenDiary(sim);
    EXPECT_FALSE(InstallFont(sim, file));
    CloseDiary(sim);
    EXPECT_NE(ReadFileText(sim.File("denik.txt")).find("Nezaveden font " + file.string()),
              std::string::npos);
    EXPECT_TRUE(platform.fontsInstalled.empty());
}

TEST_F(FontsTest, InstallAndRemoveReachTheTableAndTheWindowSystem) {
    // Empties the table first, so that spec5 can only come from the install below.
    sim.display.fonts.files.clear();
    const auto file = display_test::DeliveredFontDir() / "spec5.fon";
    ASSERT_TRUE(InstallFont(sim, file));
    EXPECT_NE(FindFace(sim.display.fonts, kFaceSpec5), nullptr);
    EXPECT_EQ(platform.fontsInstalled, std::vector<std::string>{"spec5.fon"});
    ASSERT_TRUE(InstallFont(sim, file));  // a second install replaces the first copy
    EXPECT_EQ(sim.display.fonts.files.size(), 1u);
    // One removal undoes both installs: they are not counted. The platform knows the font by its
    // bare file name, though the calls take the full path.
    RemoveFont(sim, file);
    EXPECT_EQ(FindFace(sim.display.fonts, kFaceSpec5), nullptr);
    EXPECT_TRUE(platform.fontsInstalled.empty());
}

TEST(FontReaderTest, CutOrBrokenFilesAreRefusedWithoutReadingOutside) {
    const std::string text = ReadFileText(display_test::DeliveredFontDir() / "spec8.fon");
    const std::vector<std::uint8_t> whole(text.begin(), text.end());
    ASSERT_TRUE(ReadFontFile(whole).has_value());
    // Every cut before the end of the font resource fails; the padding behind it (less
    // than 16 bytes) may go.
    for (std::size_t size = 0; size + 15 < whole.size(); ++size) {
        // For a file of 1000 bytes the cuts to 0 up to 984 bytes must fail; longer ones are not
        // judged.
        EXPECT_FALSE(ReadFontFile(std::span(whole).first(size)).has_value()) << size;
    }
    // Single damaged bytes must never make the reader run off the data.
    for (std::size_t at = 0; at < whole.size(); at += 7) {
        std::vector<std::uint8_t> damaged = whole;
        // XOR with 0xFF changes the byte whatever its value. The result is ignored, since a file
        // with a damaged byte may still be readable.
        damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ 0xFF);
        (void)ReadFontFile(damaged);
    }
}

}  // namespace
}  // namespace kelvor
