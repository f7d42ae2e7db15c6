// The delivered font files as another program reads them: FreeType's Windows FNT driver
// must open each one, find a glyph for every character of the code page, and see the same
// pixels that the program's own reader draws.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "display/fon.h"

namespace kelvor {
namespace {

// What one font file must show: its face name and, in pixels, the height and the advance shared by
// its characters.
struct Expected {
    const char* file;
    const char* face;
    int height;
    int advance;
};
constexpr std::array<Expected, 4> kFonts = {{
    {"spec8.fon", "spec8", 10, 6},
    {"spec5.fon", "spec5", 10, 5},
    {"vga850.fon", "Terminal", 13, 8},
    {"8514fix.fon", "Fixedsys", 13, 8},
}};

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns the FreeType handle. The destructor releases it only if the start succeeded, so a test must
// ask ok() before it uses get().
class FreeTypeLibrary {
  public:
    FreeTypeLibrary() { ok_ = FT_Init_FreeType(&library_) == 0; }
    ~FreeTypeLibrary() {
        if (ok_) FT_Done_FreeType(library_);
    }
    // A copy would release the same handle a second time.
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library get() const { return library_; }
    bool ok() const { return ok_; }

  private:
    FT_Library library_{};
    bool ok_ = false;
};

// Owns the first face of a font file. It must be destroyed before its library, since
// FT_Done_FreeType also frees the faces still open; the tests declare it after the library for
// this reason.
class Face {
  public:
    Face(FT_Library library, const std::string& path) {
        ok_ = FT_New_Face(library, path.c_str(), 0, &face_) == 0;
    }
    ~Face() {
        if (ok_) FT_Done_Face(face_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return face_; }
    bool ok() const { return ok_; }

  private:
    FT_Face face_{};
    bool ok_ = false;
};

// Every byte that Windows-1250 defines from 0x20 up, and the track-name marks 0x83, 0x84.
std::vector<int> CodePageCharacters() {
    std::vector<int> codes;
    for (int c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    for (int c = 0x80; c <= 0xFF; ++c) {
        // 0x83 has no character in Windows-1250, so it is let in by name; 0x84 is a defined
        // character and needs no exception.
        if (kCp1250High[static_cast<std::size_t>(c - 0x80)] != 0 || c == 0x83) codes.push_back(c);
    }
    return codes;
}

// The blank and the no-break space are the only characters allowed to have no ink.
bool IsBlank(int c) {
    return c == 0x20 || c == 0xA0;
}

// The glyph as rows of bits, bit 31 leftmost, from FreeType's monochrome bitmap.
std::vector<std::uint32_t> RowsOf(const FT_Bitmap& bitmap) {
    std::vector<std::uint32_t> rows;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        std::uint32_t bits = 0;
        // Pixels past the 32nd are ignored, as a row has to fit in 32 bits.
        for (unsigned x = 0; x < bitmap.width && x < 32; ++x) {
            // The row offset is calculated with a signed type because FreeType's pitch can be
            // negative.
            const unsigned char byte =
                bitmap.buffer[static_cast<std::ptrdiff_t>(r) * bitmap.pitch + x / 8];
            // Pixel 9, for example, is mask 0x40 of byte 1 and becomes 0x00400000 in the result.
            if (byte & (0x80 >> (x % 8))) bits |= 0x80000000u >> x;
        }
        rows.push_back(bits);
    }
    return rows;
}

class FontFileTest : public ::testing::TestWithParam<Expected> {};

TEST_P(FontFileTest, FreeTypeOpensItAndFindsEveryCharacter) {
    const Expected& expected = GetParam();
    const std::string path = std::string(KELVOR_FONT_DIR) + "/" + expected.file;
    FreeTypeLibrary library;
    ASSERT_TRUE(library.ok());
    Face face(library.get(), path);
    ASSERT_TRUE(face.ok()) << path;
    EXPECT_STREQ(face.get()->family_name, expected.face);
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(face.get()));
    // The FNT driver's one character map takes the bytes of the code page as they are.
    ASSERT_EQ(face.get()->num_charmaps, 1);
    // FreeType selects a map by itself only when it is a Unicode one, so this one is set by hand.
    ASSERT_EQ(FT_Set_Charmap(face.get(), face.get()->charmaps[0]), 0);

    FT_WinFNT_HeaderRec header{};
    ASSERT_EQ(FT_Get_WinFNT_Header(face.get(), &header), 0);
    EXPECT_EQ(header.charset, 238);
    EXPECT_EQ(header.pixel_height, expected.height);

    const auto own = ReadFontFile(ReadBytes(path));
    // The assertions end the test here on failure, so front() below is not called on a missing or
    // empty result.
    ASSERT_TRUE(own.has_value());
    ASSERT_EQ(own->size(), 1u);
    const FontFace& ours = own->front();
    EXPECT_EQ(ours.name, expected.face);

    for (const int c : CodePageCharacters()) {
        // Adds the character code to failure messages, which would otherwise not tell which
        // character of the loop failed.
        SCOPED_TRACE(c);
        // FreeType answers with index 0 for a character that its map lacks.
        ASSERT_NE(FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(c)), 0u);
        // The monochrome flag gives one bit per pixel, the layout that RowsOf reads.
        ASSERT_EQ(
            FT_Load_Char(face.get(), static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_MONOCHROME),
            0);
        const FT_GlyphSlot slot = face.get()->glyph;
        // Advances are in 1/64 pixel: 384 >> 6 is 6 pixels.
        EXPECT_EQ(slot->advance.x >> 6, expected.advance);
        // This must be an assertion: the comparison below indexes `rows` up to the expected
        // height.
        ASSERT_EQ(static_cast<int>(slot->bitmap.rows), expected.height);
        const std::vector<std::uint32_t> rows = RowsOf(slot->bitmap);
        const bool ink =
            std::any_of(rows.begin(), rows.end(), [](std::uint32_t r) { return r != 0; });
        EXPECT_EQ(ink, !IsBlank(c));

        // The program's own reader sees exactly the same pixels.
        const FontFace::Glyph& g = ours.GlyphOf(static_cast<unsigned char>(c));
        EXPECT_EQ(g.width, expected.advance);
        // The reader keeps the rows of its glyphs in one array, where rowsAt is the first row of
        // this glyph. Its bits lie as in RowsOf, so whole rows can be compared.
        for (int r = 0; r < expected.height; ++r) {
            EXPECT_EQ(ours.rows[static_cast<std::size_t>(g.rowsAt + r)],
                      rows[static_cast<std::size_t>(r)])
                << "row " << r;
        }
    }
}

// Catches a letter whose accent is missing from its bitmap, as it would then look like its base
// letter.
TEST_P(FontFileTest, CzechLettersAreAllDistinct) {
    const Expected& expected = GetParam();
    const auto own = ReadFontFile(ReadBytes(std::string(KELVOR_FONT_DIR) + "/" + expected.file));
    ASSERT_TRUE(own.has_value());
    const FontFace& face = own->front();
    // After the conversion each letter is one byte, so the loop can go through it char by char; in
    // UTF-8 an accented letter takes two.
    const std::string letters = Cp1250FromUtf8(
        "aábcčdďeéěfghiíjklmnňoópqrřsštťuúůvwxyýzž"
        "AÁBCČDĎEÉĚFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ0123456789");
    std::set<std::vector<std::uint32_t>> seen;
    for (const char c : letters) {
        const FontFace::Glyph& g = face.GlyphOf(static_cast<unsigned char>(c));
        const auto first = face.rows.begin() + g.rowsAt;
        const std::vector<std::uint32_t> bitmap(first, first + face.height);
        // insert reports false when an equal bitmap is already in the set.
        EXPECT_TRUE(seen.insert(bitmap).second)
            << "the glyph of " << Utf8FromCp1250(std::string(1, c)) << " repeats another letter's";
    }
}

INSTANTIATE_TEST_SUITE_P(DeliveredFonts, FontFileTest, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<Expected>& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut with its dot: "8514fix.fon" becomes
                             // "File_8514fix".
                             std::string name = param.param.file;
                             name = name.substr(0, name.find('.'));
                             return "File_" + name;
                         });

}  // namespace
}  // namespace kelvor
