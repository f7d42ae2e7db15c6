/*
 * Draws points, lines, boxes and row copies into the framebuffer, turning palette indexes into RGB
 * values at the moment of drawing. Boxes and straight lines end in FillRect, which orders and
 * clips the corners once, while single pixels and slanted lines test each point. The pixels hold
 * colours rather than indexes, so changing a palette entry does not recolour what is already
 * drawn, and reading an index back means searching the palette.
 */
#include "display/surface.h"

#include <algorithm>
#include <cstdlib>

namespace kelvor {

namespace {

void FillRect(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    // Corners are ordered before clipping, so that an inverted range afterwards can only mean a
    // box wholly outside. At width 800, columns 790 to 820 become 790 to 799, while 810 to 820
    // become 810 to 799 and nothing is drawn.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, s.width - 1);
    y2 = std::min(y2, s.height - 1);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y) {
        auto* row = &s.At(0, y);
        std::fill(row + x1, row + x2 + 1, rgb);
    }
}

}  // namespace

std::array<std::uint32_t, kPaletteSize> StartPalette() {
    return {Rgb(0, 0, 0),       Rgb(8, 8, 64),      Rgb(0, 160, 16),  Rgb(0, 168, 168),
            Rgb(152, 0, 0),     Rgb(160, 148, 136), Rgb(184, 96, 0),  Rgb(84, 84, 88),
            Rgb(120, 120, 123), Rgb(72, 72, 240),   Rgb(0, 192, 0),   Rgb(0, 192, 192),
            Rgb(255, 5, 5),     Rgb(170, 58, 170),  Rgb(240, 192, 0), Rgb(224, 224, 226),
            Rgb(32, 32, 128),   Rgb(255, 80, 64),   Rgb(0, 64, 239),  Rgb(208, 48, 40),
            Rgb(160, 160, 160), Rgb(68, 68, 68),    Rgb(38, 38, 34)};
}

Surface::Surface() : palette(StartPalette()) {}

void Surface::Resize(int newWidth) {
    width = newWidth;
    // The old contents are replaced, not kept, since with another row width they would land in the
    // wrong places.
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), palette[0]);
}

int PixelColourIndex(const Surface& s, int x, int y) {
    if (!s.Contains(x, y)) return kForeignColour;
    const std::uint32_t rgb = s.At(x, y);
    for (int i = 0; i < kPaletteSize; ++i) {
        if (s.palette[static_cast<std::size_t>(i)] == rgb) return i;
    }
    return kForeignColour;
}

void PixelSet(Surface& s, int x, int y, int colour) {
    if (!IsPaletteColour(colour) || !s.Contains(x, y)) return;
    s.At(x, y) = s.palette[static_cast<std::size_t>(colour)];
}

void LineAt(Surface& s, int x1, int y1, int x2, int y2, int colour) {
    if (!IsPaletteColour(colour)) return;
    const std::uint32_t rgb = s.palette[static_cast<std::size_t>(colour)];
    if (y1 == y2 || x1 == x2) {  // the diagram is almost all straight lines
        FillRect(s, x1, y1, x2, y2, rgb);
        return;
    }
    // Bresenham, both ends included, always from the left end: a line drawn again from
    // the other end (to erase it in black) covers exactly the same pixels.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // From (0, 0) to (4, 2) the error starts at 4 - 2 = 2, and the pixels set are (0, 0), (1, 1),
    // (2, 1), (3, 2) and (4, 2).
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
        // Points outside are skipped but the walk goes on, so a line can enter the surface from
        // beyond its edge.
        if (s.Contains(x, y)) s.At(x, y) = rgb;
        if (x == x2 && y == y2) break;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void BoxFrame(Surface& s, int x1, int y1, int x2, int y2, int colour) {
    LineAt(s, x1, y1, x2, y1, colour);
    LineAt(s, x1, y2, x2, y2, colour);
    LineAt(s, x1, y1, x1, y2, colour);
    LineAt(s, x2, y1, x2, y2, colour);
}

void BoxFilled(Surface& s, int x1, int y1, int x2, int y2, int colour) {
    if (!IsPaletteColour(colour)) return;
    FillRect(s, x1, y1, x2, y2, s.palette[static_cast<std::size_t>(colour)]);
}

void BoxFilledRgb(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    // The top byte is forced to 0xFF to match the palette's format; without it PixelColourIndex
    // could not recognise an equal colour.
    FillRect(s, x1, y1, x2, y2, 0xFF000000u | (rgb & 0xFFFFFFu));
}

void LampAt(Surface& s, int x, int y, int colour) {
    // An upright 3 by 5 box and a flat 5 by 3 box overlap to a 5 by 5 square without its four
    // corners.
    BoxFilled(s, x - 1, y - 2, x + 1, y + 2, colour);
    BoxFilled(s, x - 2, y - 1, x + 2, y + 1, colour);
}

void ClearSurface(Surface& s) {
    BoxFilled(s, 0, 0, s.width - 1, kSurfaceHeight - 1, 0);
}

void CopyRows(Surface& s, int x1, int x2, int sourceTop, int targetTop, int rows, int fillColour) {
    x1 = std::max(x1, 0);
    x2 = std::min(x2, s.width - 1);
    if (x1 > x2 || rows <= 0) return;
    // A fill colour outside the palette falls back to entry 0 instead of cancelling the copy.
    const std::uint32_t fill = IsPaletteColour(fillColour)
                                   ? s.palette[static_cast<std::size_t>(fillColour)]
                                   : s.palette[0];
    // Upwards copies go top to bottom, downwards ones bottom to top, so overlapping strips
    // are read before they are overwritten.
    const bool upwards = targetTop <= sourceTop;
    for (int k = 0; k < rows; ++k) {
        const int i = upwards ? k : rows - 1 - k;
        const int target = targetTop + i;
        const int source = sourceTop + i;
        if (target < 0 || target >= s.height) continue;
        auto* out = &s.At(0, target);
        // Rows above the surface count as fill too. At height 600, copying 15 rows from 590 to 580
        // moves rows 590 to 599 up and then fills 590 to 594.
        if (source >= 0 && source < s.height) {
            const auto* in = &s.At(0, source);
            std::copy(in + x1, in + x2 + 1, out + x1);
        } else {
            std::fill(out + x1, out + x2 + 1, fill);
        }
    }
}

}  // namespace kelvor
