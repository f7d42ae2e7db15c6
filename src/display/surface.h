// The drawing surface: an in-memory RGB framebuffer of `screen width` x 600 in the
// palette of 23 colours. A pixel read returns what was last drawn.
//
// Every operation clips to the surface and does nothing for a colour outside 0..22, so
// callers never need to check either themselves.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvor {

inline constexpr int kSurfaceHeight = 600;
inline constexpr int kMaxSurfaceWidth = 960;
inline constexpr int kPaletteSize = 23;
// What PixelColourIndex answers for a colour that is not in the palette.
inline constexpr int kForeignColour = 128;

struct Surface {
    int width = 800;
    int height = kSurfaceHeight;
    // 0xFFRRGGBB, `width` per row.
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(800 * kSurfaceHeight, 0xFF000000);
    std::array<std::uint32_t, kPaletteSize> palette{};

    Surface();
    // Changes the width (800 or 960); the contents are cleared to black.
    void Resize(int newWidth);
    std::span<const std::uint32_t> Pixels() const { return pixels; }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t& At(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// 0xFFRRGGBB of 8-bit components.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// The fixed palette as it is at program start (entry 11 cyan).
std::array<std::uint32_t, kPaletteSize> StartPalette();

constexpr bool IsPaletteColour(int colour) {
    return colour >= 0 && colour < kPaletteSize;
}

// The lowest palette index whose colour equals the pixel, 128 when none does or the point
// lies outside the surface.
int PixelColourIndex(const Surface& s, int x, int y);

void PixelSet(Surface& s, int x, int y, int colour);

// A solid line one pixel wide, both end pixels included.
void LineAt(Surface& s, int x1, int y1, int x2, int y2, int colour);

// The four sides of the box x1..x2, y1..y2.
void BoxFrame(Surface& s, int x1, int y1, int x2, int y2, int colour);

// The frame and inside of the box x1..x2, y1..y2 in a palette colour.
void BoxFilled(Surface& s, int x1, int y1, int x2, int y2, int colour);

// BoxFilled in a free 24-bit colour (0xRRGGBB); used by the data check's colour test.
void BoxFilledRgb(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t rgb);

// A round lamp five pixels across centred at (x, y).
void LampAt(Surface& s, int x, int y, int colour);

// BoxFilled over the whole surface in colour 0.
void ClearSurface(Surface& s);

// Copies the rows sourceTop.. of columns x1..x2 to the rows from targetTop on, `rows` of
// them, as the scroll of the message lines needs it. Source rows below the surface are
// taken as `fillColour`.
void CopyRows(Surface& s, int x1, int x2, int sourceTop, int targetTop, int rows, int fillColour);

}  // namespace kelvor
