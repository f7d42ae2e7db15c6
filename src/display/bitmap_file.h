// Reading BMP pictures: the map picture of the info panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

// A picture as 0xFFRRGGBB pixels, `width` per row, the top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// An uncompressed BMP of 8 (with its colour table), 24 or 32 bits per pixel, stored
// bottom up or top down. Anything else, or a file cut short, gives nothing and the reason
// in `error`, in the plain letters of the diary.
std::optional<Bitmap> ReadBmp(std::string_view bytes, std::string& error);

}  // namespace kelvor
