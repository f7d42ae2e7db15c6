// Reader of Windows bitmap font files: a .fon (New Executable container whose RT_FONT
// resources are FNT files) or a bare .fnt. Only raster faces of the 2.0 and 3.0 formats
// are taken; anything else, or a file that is cut short or points outside itself, is
// refused as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvor {

// One face at one size, its glyphs unpacked to rows of bits for drawing.
struct FontFace {
    std::string name;  // the face name stored in the file ("spec8")
    int points = 0;
    int height = 0;  // pixel rows of every glyph
    int ascent = 0;
    int charset = 0;
    int firstChar = 0;
    int lastChar = 0;
    int defaultChar = 0;  // the character drawn for codes outside first..last

    struct Glyph {
        int width = 0;   // the advance, in pixels, at most 32
        int rowsAt = 0;  // index of the glyph's first row in `rows`
    };
    std::vector<Glyph> glyphs;  // firstChar..lastChar
    // Row bit masks, bit 31 the leftmost pixel; `height` per glyph.
    std::vector<std::uint32_t> rows;

    const Glyph& GlyphOf(unsigned char c) const {
        const int code = (c < firstChar || c > lastChar) ? defaultChar : c;
        return glyphs[static_cast<std::size_t>(code - firstChar)];
    }
};

// The faces of a font file; nullopt when the bytes are not a readable raster font.
std::optional<std::vector<FontFace>> ReadFontFile(std::span<const std::uint8_t> bytes);

// One FNT resource.
std::optional<FontFace> ReadFnt(std::span<const std::uint8_t> bytes);

}  // namespace kelvor
