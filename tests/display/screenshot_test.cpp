/*
 * Checks saving the surface as a BMP under a name made from area and clock, and writing it as a
 * PNG. The files are read back as raw bytes and compared with known header offsets and pixel
 * positions. Saving also puts a message in the status line, so the tests follow its text and its
 * expiry by the simulation clock. File names follow the real clock instead, and earlier pictures
 * in the folder influence the next name.
 */
#include "display/screenshot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/text.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/steps.h"
#include "display/surface.h"
#include "display_test_util.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;
using display_test::ReadFileText;
using ScreenshotTest = DisplayFixture;

// BMP numbers are stored lowest byte first, so the loop starts at the fourth byte. The cast to
// unsigned char keeps bytes above 127 from being sign-extended into the higher bits.
std::uint32_t U32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}
// PNG stores its numbers highest byte first, so the bytes are taken in file order.
std::uint32_t BigU32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(ScreenshotNameTest, AreaIsCutAndTheTimeWrittenInTwoDigitFields) {
    // The name takes day, month and year, then hour, minute and second: 07 03 26 and 08 05 09. The
    // fourth value, 6, does not appear in it. A one-character area is not padded.
    const LocalTime t{2026, 3, 7, 6, 8, 5, 9, 0};
    EXPECT_EQ(ScreenshotFileName("04", t), "Obl_04_070326-080509.bmp");
    EXPECT_EQ(ScreenshotFileName("0412", t), "Obl_04_070326-080509.bmp");
    EXPECT_EQ(ScreenshotFileName("7", t), "Obl_7_070326-080509.bmp");
}

TEST_F(ScreenshotTest, SavesTheWholeSurfaceAsABmpAndTellsTheName) {
    PixelSet(sim.surface, 0, 0, 12);      // top left
    PixelSet(sim.surface, 799, 599, 14);  // bottom right
    sim.display.realClock = LocalTime{2026, 12, 22, 2, 8, 0, 5, 0};
    sim.run.SimClock = 1000;
    SaveScreenshot(sim);

    const std::string bmp = ReadFileText(sim.File("Obl_04_221226-080005.bmp"));
    // The headers take 54 bytes. A row of 800 pixels has 2400 bytes, a multiple of four, so it
    // needs no padding.
    ASSERT_EQ(bmp.size(), 54u + 800u * 3u * 600u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bmp, 18), 800u);
    EXPECT_EQ(U32At(bmp, 22), 600u);
    // Rows are stored bottom first, blue green red.
    const std::size_t bottomRight = 54 + 799 * 3;
    EXPECT_EQ(static_cast<unsigned char>(bmp[bottomRight + 2]), 240);
    EXPECT_EQ(static_cast<unsigned char>(bmp[bottomRight + 1]), 192);
    const std::size_t topLeft = 54 + 599u * 2400u;
    EXPECT_EQ(static_cast<unsigned char>(bmp[topLeft + 2]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bmp[topLeft + 1]), 5);

    EXPECT_EQ(sim.display.statusClearTime, 1600);
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 566), 1);
    EXPECT_FALSE(std::filesystem::exists(sim.File("Obl_04_221226-080005.bmp.tmp")));

    // The status line tells the name, and only for 600 clock units.
    const auto told = Area(0, 566, 399, 587);
    // Drawing the expected text again must change no pixel, which proves the wording without
    // reading the picture as text.
    ShowStatusText(sim, "SOUBOR Obl_04_221226-080005.bmp BYL ULOŽEN"_w, 3);
    EXPECT_EQ(Area(0, 566, 399, 587), told);
    sim.run.SimClock = 1599;
    ExpireStatusLine(sim);
    EXPECT_EQ(PixelColourIndex(sim.surface, 0, 566), 1);
    sim.run.SimClock = 1600;
    ExpireStatusLine(sim);
    EXPECT_EQ(CountColour(0, 566, 399, 587, 0), 400 * 22);
}

// The name follows the real clock as last read; a second picture under a name taken
// already reads the clock afresh, and within the same second takes the next number.
TEST_F(ScreenshotTest, EveryPictureGetsANameOfItsOwn) {
    // The platform clock stands at 08:07:30, while the stored clock set next still says 08:07:00.
    // The gap shows which of the two a name came from.
    platform.SetClock(2026, 12, 22, 2, (8LL * 3600 + 7 * 60 + 30) * 1000);
    sim.display.realClock = LocalTime{2026, 12, 22, 2, 8, 7, 0, 0};
    const char* expected[] = {
        "Obl_04_221226-080700.bmp",    // the clock as the daylight last read it
        "Obl_04_221226-080730.bmp",    // read afresh: the first name is taken
        "Obl_04_221226-080730_2.bmp",  // the same second
        "Obl_04_221226-080730_3.bmp",
    };
    for (const char* name : expected) {
        SaveScreenshot(sim);
        EXPECT_TRUE(std::filesystem::exists(sim.File(name))) << name;
        EXPECT_EQ(sim.display.messages.status[0],
                  "SOUBOR " + std::string(name) + std::string(" BYL ULOŽEN"_w));
    }
    platform.Advance(1000);
    SaveScreenshot(sim);
    EXPECT_TRUE(std::filesystem::exists(sim.File("Obl_04_221226-080731.bmp")));
    EXPECT_EQ(NumberedScreenshotName("Obl_04_221226-080730.bmp", 12),
              "Obl_04_221226-080730_12.bmp");
}

TEST_F(ScreenshotTest, AScreenshotThatCannotBeWrittenSaysSo) {
    HeadlessPlatform otherPlatform;
    // The parent folder is missing as well, so the file cannot be opened, and saving must not
    // create the folders.
    Sim other(otherPlatform, dir.path() / "missing" / "directory", "04");
    other.display.realClock = LocalTime{2026, 12, 22, 2, 8, 0, 5, 0};
    SaveScreenshot(other);
    EXPECT_EQ(other.display.messages.status[0], "SOUBOR Obl_04_221226-080005.bmp NELZE ULOŽIT"_w);
    EXPECT_NE(other.display.statusClearTime, kNever);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST_F(ScreenshotTest, PngHoldsTheSurfacePixels) {
    sim.surface.Resize(960);
    BoxFilled(sim.surface, 10, 20, 30, 40, 13);
    const auto file = dir.path() / "a.png";
    ASSERT_TRUE(WriteSurfacePng(sim.surface, file));
    const std::string png = ReadFileText(file);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigU32At(png, 16), 960u);
    EXPECT_EQ(BigU32At(png, 20), 600u);
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33: its
    // length there, its type at 37 and its data from 41.
    const std::uint32_t idatLength = BigU32At(png, 33);
    ASSERT_EQ(png.substr(37, 4), "IDAT");
    // Each unpacked row has one filter byte before its 960 pixels of three bytes.
    std::vector<unsigned char> raw(600u * (1u + 960u * 3u));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(png.data() + 41),
                         idatLength),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    const auto pixel = [&](int x, int y) {
        // The added 1 steps over the filter byte of the row. The bytes after it are compared
        // directly as colours, which holds for rows stored with filter type 0.
        const std::size_t at =
            static_cast<std::size_t>(y) * (1 + 960 * 3) + 1 + static_cast<std::size_t>(x) * 3;
        return Rgb(raw[at], raw[at + 1], raw[at + 2]);
    };
    EXPECT_EQ(pixel(10, 20), sim.surface.palette[13]);
    // Column 31 is the first one right of the box, which ends at column 30.
    EXPECT_EQ(pixel(31, 20), sim.surface.palette[0]);
    EXPECT_EQ(pixel(959, 599), sim.surface.palette[0]);
}

}  // namespace
}  // namespace kelvor
