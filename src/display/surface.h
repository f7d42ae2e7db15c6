// The drawing surface: an in-memory RGB framebuffer of `screen width` x 600 in the
// palette of 23 colours. A pixel read returns what was last drawn.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvor {

inline constexpr int kSurfaceHeight = 600;
inline constexpr int kMaxSurfaceWidth = 960;
inline constexpr int kPaletteSize = 23;

struct Surface {
    int width = 800;
    int height = kSurfaceHeight;
    // 0xFFRRGGBB, `width` per row.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(800 * kSurfaceHeight, 0xFF000000);
    std::array<std::uint32_t, kPaletteSize> palette{};

    Surface();
    // Changes the width (800 or 960); the contents are cleared to black.
    void Resize(int newWidth);
    std::span<const std::uint32_t> Pixels() const { return pixels; }
};

// The fixed palette as it is at program start (entry 11 cyan).
std::array<std::uint32_t, kPaletteSize> StartPalette();

// The frame and inside of the box x1..x2, y1..y2 in a palette colour; nothing for a
// colour outside 0..22.
void BoxFilled(Surface& s, int x1, int y1, int x2, int y2, int colour);

// BoxFilled over the whole surface in colour 0.
void ClearSurface(Surface& s);

}  // namespace kelvor
