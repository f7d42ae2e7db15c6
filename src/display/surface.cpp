#include "display/surface.h"

#include <algorithm>

namespace kelvor {

namespace {
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
}  // namespace

std::array<std::uint32_t, kPaletteSize> StartPalette() {
    return {Rgb(0, 0, 0),       Rgb(8, 8, 64),      Rgb(0, 160, 16),    Rgb(0, 168, 168),
            Rgb(152, 0, 0),     Rgb(160, 148, 136), Rgb(184, 96, 0),    Rgb(84, 84, 88),
            Rgb(120, 120, 123), Rgb(72, 72, 240),   Rgb(0, 192, 0),     Rgb(0, 192, 192),
            Rgb(255, 5, 5),     Rgb(170, 58, 170),  Rgb(240, 192, 0),   Rgb(224, 224, 226),
            Rgb(32, 32, 128),   Rgb(255, 80, 64),   Rgb(0, 64, 239),    Rgb(208, 48, 40),
            Rgb(160, 160, 160), Rgb(68, 68, 68),    Rgb(38, 38, 34)};
}

Surface::Surface() : palette(StartPalette()) {}

void Surface::Resize(int newWidth) {
    width = newWidth;
    pixels.assign(static_cast<std::size_t>(width) * height, palette[0]);
}

void BoxFilled(Surface& s, int x1, int y1, int x2, int y2, int colour) {
    if (colour < 0 || colour >= kPaletteSize) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, s.width - 1);
    y2 = std::min(y2, s.height - 1);
    const std::uint32_t rgb = s.palette[static_cast<std::size_t>(colour)];
    for (int y = y1; y <= y2; ++y) {
        auto* row = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
        std::fill(row + x1, row + x2 + 1, rgb);
    }
}

void ClearSurface(Surface& s) { BoxFilled(s, 0, 0, s.width - 1, kSurfaceHeight - 1, 0); }

}  // namespace kelvor
