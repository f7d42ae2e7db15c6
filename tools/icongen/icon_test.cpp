/*
 * Checks the icon from its pixels to its encoded forms. DecodePng is a small reader built on zlib
 * alone, so the PNG test compares EncodePng with an independent decoding, not with itself. The
 * other tests look up single pixels of a rendered design against the palette and search the SVG
 * text for its elements and colours.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "display/surface.h"
#include "icon.h"

namespace kelvor::icon {
namespace {

// Reads four bytes, highest first; the caller makes sure that they exist. Each byte is widened
// before the shift, as a plain one would become a signed int and 0x80 or more would not fit after
// shifting by 24.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Reads back a PNG as a standard decoder would: the signature, every chunk's CRC, the
// header, and the pixels of the inflated, unfiltered rows.
Picture DecodePng(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(png.size(), 8U);
    EXPECT_EQ(std::memcmp(png.data(), kSignature, 8), 0);
    Picture picture;
    std::vector<std::uint8_t> packed;
    bool ended = false;
    // Twelve bytes are what a chunk takes besides its data: length, type and CRC, four each. The
    // header chunk at 8 holds 13 bytes, so the next chunk starts at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= png.size() && !ended;) {
        const std::uint32_t length = Get32(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = png.data() + at + 8;
        // Starts at the type, four bytes after the length field, and so spans four bytes more than
        // the data.
        const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
        EXPECT_EQ(Get32(png, at + 8 + length), crc) << type;
        if (type == "IHDR") {
            EXPECT_EQ(length, 13U);
            picture.size = static_cast<int>(Get32(png, at + 8));
            EXPECT_EQ(Get32(png, at + 12), static_cast<std::uint32_t>(picture.size));
            EXPECT_EQ(data[8], 8);   // bit depth
            EXPECT_EQ(data[9], 6);   // RGBA
            EXPECT_EQ(data[12], 0);  // no interlace
        } else if (type == "IDAT") {
            // A PNG may split its pixel data over several IDAT chunks that form one zlib stream,
            // so the pieces are joined before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    const std::size_t row = static_cast<std::size_t>(picture.size) * 4;
    // Every row carries one filter byte ahead of its pixels.
    std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(picture.size));
    // Goes in as the room available and comes back as the bytes written; the check below thus
    // catches a stream that is too short.
    uLongf rawSize = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.size); ++y) {
        EXPECT_EQ(raw[y * (row + 1)], 0);  // no filter
        // The extra one steps over the filter byte, leaving only pixels in the picture.
        const auto begin = raw.begin() + static_cast<std::ptrdiff_t>(y * (row + 1) + 1);
        picture.rgba.insert(picture.rgba.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    return picture;
}

// The round trip must be exact, as PNG is lossless. Sizes such as 22 and 24 do not divide the 64
// design units evenly, so blended edge pixels take part as well.
TEST(Icon, EveryPngSizeDecodesToWhatWasDrawn) {
    const auto shapes = Design();
    for (const int size : kSizes) {
        const Picture drawn = Render(shapes, size);
        const std::vector<std::uint8_t> png = EncodePng(drawn);
        const Picture read = DecodePng(png);
        EXPECT_EQ(read.size, size);
        EXPECT_EQ(read.rgba, drawn.rgba) << size;
        EXPECT_EQ(EncodePng(drawn), png) << "the same bytes every time";
    }
}

TEST(Icon, ShowsTheDiagramsColoursWhereItsPartsLie) {
    // Points in design units, each well inside its part; at 256 pixels one design unit is
    // four pixels, so the pixel there lies wholly inside the part.
    constexpr int kScale = 4;
    const Picture picture = Render(Design(), 64 * kScale);
    const auto palette = StartPalette();
    struct Case {
        const char* part;
        double x;
        double y;
        int colour;  // a palette index, or -1 for transparent
    };
    // The rim's point lies 20 - 12.75 = 7.25 units above the lamp's centre, between the black
    // disc's radius of 6.5 and the rim's 8. Moving a part in Design means checking its point here.
    const Case cases[] = {
        {"outside the rounded corner", 0, 0, -1},
        {"outside the rounded corner", 63, 63, -1},
        {"the frame", 32, 2, 21},
        {"the black ground", 40, 52, 0},
        {"the free section behind the signal", 10, 42, 8},
        {"the route over the main track", 50, 42, 10},
        {"the siding", 52, 30, 8},
        {"the signal's mast", 15, 30, 15},
        {"the lamp's rim", 24, 12.75, 15},
        {"the lit lamp", 24, 20, 10},
    };
    for (const Case& c : cases) {
        const int px = static_cast<int>(c.x * kScale);
        const int py = static_cast<int>(c.y * kScale);
        const std::uint8_t* p =
            &picture.rgba[static_cast<std::size_t>((py * picture.size + px) * 4)];
        // Only alpha matters for a pixel that no shape touches.
        if (c.colour < 0) {
            EXPECT_EQ(p[3], 0) << c.part;
            continue;
        }
        const std::uint32_t rgb = palette[static_cast<std::size_t>(c.colour)];
        EXPECT_EQ(p[0], (rgb >> 16) & 0xFF) << c.part;
        EXPECT_EQ(p[1], (rgb >> 8) & 0xFF) << c.part;
        EXPECT_EQ(p[2], rgb & 0xFF) << c.part;
        // Full alpha shows that all 64 samples of the pixel were covered.
        EXPECT_EQ(p[3], 255) << c.part;
    }
}

TEST(Icon, SvgHasEveryShapeInItsColour) {
    const auto shapes = Design();
    const std::string svg = Svg(shapes);
    // With a start position of 0, rfind can match only at the very beginning.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
    EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos);
    std::size_t elements = 0;
    // Each shape writes exactly one fill attribute, so counting them counts the drawn elements.
    for (std::size_t at = svg.find("fill=\""); at != std::string::npos;
         at = svg.find("fill=\"", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, shapes.size());
    EXPECT_NE(svg.find("fill=\"#00c000\""), std::string::npos) << "the lit lamp and the route";
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
}  // namespace kelvor::icon
