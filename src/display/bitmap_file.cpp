/*
 * Decodes a BMP held in memory in one pass: header fields first, then the colour table of an 8-bit
 * picture, then the rows, which are put into top-first order. The byte helpers do not check
 * bounds, so each block of reads has to follow the size check that covers it. A refusal puts the
 * reason into the error text and returns no picture.
 */
#include "display/bitmap_file.h"

#include <cstddef>

#include "display/surface.h"

namespace kelvor {

namespace {

// Low byte first: 0x36, 0x04 gives 0x0436. The cast through unsigned char keeps bytes from 0x80 up
// from sign-extending into the higher bits. The caller must make sure that at + 1 lies inside the
// data.
std::uint32_t U16At(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t U32At(std::string_view b, std::size_t at) {
    return U16At(b, at) | U16At(b, at + 2) << 16;
}
std::uint8_t ByteAt(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]);
}

// Far beyond any picture the program shows; keeps a damaged header from asking for
// gigabytes.
constexpr std::int64_t kMostPixels = 4096LL * 4096LL;

}  // namespace

std::optional<Bitmap> ReadBmp(std::string_view b, std::string& error) {
    constexpr std::size_t kFileHeader = 14;
    if (b.size() < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M') {
        error = "neni to obrazek BMP";
        return std::nullopt;
    }
    const std::size_t pixelsAt = U32At(b, 10);
    const std::size_t infoSize = U32At(b, 14);
    const auto width = static_cast<std::int32_t>(U32At(b, 18));
    const auto storedHeight = static_cast<std::int32_t>(U32At(b, 22));
    const std::uint32_t bits = U16At(b, 28);
    const std::uint32_t compression = U32At(b, 30);
    const bool topDown = storedHeight < 0;
    // Widened before the negation, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
    if (infoSize < 40 || width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(width) * height > kMostPixels) {
        error = "poskozena velikost obrazku";
        return std::nullopt;
    }
    // 32-bit pictures often carry the standard masks (compression 3); their pixel bytes are
    // the same blue, green, red order.
    if (!(bits == 8 || bits == 24 || bits == 32) ||
        !(compression == 0 || (compression == 3 && bits == 32))) {
        error = "jen nekomprimovane obrazky s 8, 24 nebo 32 bity";
        return std::nullopt;
    }

    std::vector<std::uint32_t> colours;
    if (bits == 8) {
        std::size_t count = U32At(b, 46);
        // A stored count of 0 means the full 256 entries; a larger one is cut, as an 8-bit index
        // reaches no further.
        if (count == 0 || count > 256) count = 256;
        const std::size_t tableAt = kFileHeader + infoSize;
        if (tableAt + 4 * count > b.size() || tableAt + 4 * count > pixelsAt) {
            error = "chybi cast tabulky barev";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = tableAt + 4 * i;
            colours.push_back(Rgb(ByteAt(b, at + 2), ByteAt(b, at + 1), ByteAt(b, at)));
        }
    }

    const std::size_t bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) &
    // ~3 = 16.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
    const auto rows = static_cast<std::size_t>(height);
    // Dividing the bytes that are left avoids a product that could overflow, and the first test
    // keeps the subtraction from wrapping. The divisor is at least 4, because width is positive
    // here.
    if (pixelsAt > b.size() || (b.size() - pixelsAt) / rowBytes < rows) {
        error = "chybi cast bodu obrazku";
        return std::nullopt;
    }
    Bitmap picture;
    picture.width = width;
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        // Of 3 bottom-up rows, stored row 0 lands in y 2.
        const std::size_t y = topDown ? row : rows - 1 - row;
        const std::size_t rowAt = pixelsAt + row * rowBytes;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::size_t at = rowAt + x * bytesPerPixel;
            std::uint32_t pixel = 0;
            if (bits == 8) {
                const std::uint8_t index = ByteAt(b, at);
                // A table of fewer than 256 colours leaves some indexes without an entry; one such
                // pixel refuses the whole picture.
                if (index >= colours.size()) {
                    error = "bod s barvou mimo tabulku";
                    return std::nullopt;
                }
                pixel = colours[index];
            } else {
                pixel = Rgb(ByteAt(b, at + 2), ByteAt(b, at + 1), ByteAt(b, at));
            }
            picture.pixels[y * static_cast<std::size_t>(width) + x] = pixel;
        }
    }
    return picture;
}

}  // namespace kelvor
