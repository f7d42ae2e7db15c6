/*
 * Saves the surface as a BMP under a free name and tells the dispatcher how it went; pictures can
 * also be written as PNG. Both formats are built whole in memory, then handed to
 * WriteFileReplacing, which puts them in place by a rename. SaveScreenshot picks the name through
 * FreeScreenshotName, which shares the clock reading kept in sim.display.realClock. BMP numbers go
 * out low byte first and PNG numbers high byte first, hence the separate helpers.
 */
#include "display/screenshot.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/surface.h"

namespace kelvor {

// The bytes go to a neighbour file with ".tmp" added to the name and take the real name only when
// complete. A failed write therefore leaves an existing file as it was. File errors come back as
// false, and the temporary file is removed where possible.
bool WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because buffered bytes may fail only when they are flushed. The
        // file must also be closed before the rename, which Windows can refuse for an open one.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low half first: 54 becomes the bytes 54, 0, 0, 0.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
void PutU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

bool WriteReplacing(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    return WriteFileReplacing(file, bytes);
}

// A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
std::uint8_t Red(std::uint32_t p) {
    return static_cast<std::uint8_t>((p >> 16) & 0xFF);
}
std::uint8_t Green(std::uint32_t p) {
    return static_cast<std::uint8_t>((p >> 8) & 0xFF);
}
std::uint8_t Blue(std::uint32_t p) {
    return static_cast<std::uint8_t>(p & 0xFF);
}

// The array of 5 is four letters and the closing zero, which is not written.
void PngChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
    PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Marked after the length, because the checksum covers the type and the data but not the
    // length field.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(data.size() + 4));
    PutU32BigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string ScreenshotFileName(std::string_view area, const LocalTime& t) {
    // Six characters leave room for "Obl_" and the first two of the area. A picture taken at
    // 9:05:02 ends in "-090502.bmp".
    const std::string prefix = ("Obl_" + std::string(area)).substr(0, 6);
    return prefix + "_" + ZeroPadNumber(t.day, 2) + ZeroPadNumber(t.month, 2) +
           ZeroPadNumber(t.year % 100, 2) + "-" + ZeroPadNumber(t.hour, 2) +
           ZeroPadNumber(t.minute, 2) + ZeroPadNumber(t.second, 2) + ".bmp";
}

// "a.bmp" with 2 becomes "a_2.bmp". The name must contain a dot: without one the second substr
// throws std::out_of_range.
std::string NumberedScreenshotName(std::string_view name, int number) {
    const std::size_t dot = name.rfind('.');
    return std::string(name.substr(0, dot)) + "_" + std::to_string(number) +
           std::string(name.substr(dot));
}

std::string FreeScreenshotName(Sim& sim) {
    if (!sim.display.realClock) sim.display.realClock = sim.platform.Now();
    std::string name = ScreenshotFileName(sim.area, *sim.display.realClock);
    if (!sim.platform.FileExists(sim.File(name))) return name;
    // The clock is read for the name only once a simulated minute, so a second picture
    // within that minute would replace the first: the clock is read afresh, and a picture
    // within the same second gets the next free number.
    sim.display.realClock = sim.platform.Now();
    const std::string base = ScreenshotFileName(sim.area, *sim.display.realClock);
    name = base;
    // Numbers are added to base, not to the last name tried, which gives "_2", "_3" and not
    // "_2_3".
    for (int number = 2; sim.platform.FileExists(sim.File(name)); ++number)
        name = NumberedScreenshotName(base, number);
    return name;
}

void SaveScreenshot(Sim& sim) {
    const std::string name = FreeScreenshotName(sim);
    // The picture is written before the status text is shown, so the notice does not appear in it.
    if (!WriteSurfaceBmp(sim.surface, sim.File(name))) {
        // Telling a name that was not written would send the dispatcher looking for it.
        ShowStatusText(sim, "SOUBOR " + name + std::string(" NELZE ULOŽIT"_w), 3);
        return;
    }
    ShowStatusText(sim, "SOUBOR " + name + std::string(" BYL ULOŽEN"_w), 3);
}

bool WriteSurfaceBmp(const Surface& surface, const std::filesystem::path& file) {
    const auto width = static_cast<std::uint32_t>(surface.width);
    const auto height = static_cast<std::uint32_t>(surface.height);
    // Rows are rounded up to a multiple of 4 bytes, as BMP demands: width 800 gives 2400 bytes as
    // it is, width 801 needs 2403 and takes 2404.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, 54 + imageBytes);  // file size
    PutU32(out, 0);
    PutU32(out, 54);  // offset of the pixels
    PutU32(out, 40);  // BITMAPINFOHEADER
    PutU32(out, width);
    PutU32(out, height);  // positive: bottom row first
    PutU16(out, 1);       // planes
    PutU16(out, 24);      // bits per pixel
    PutU32(out, 0);       // no compression
    PutU32(out, imageBytes);
    PutU32(out, 3780);  // 96 dpi
    PutU32(out, 3780);
    PutU32(out, 0);
    PutU32(out, 0);
    // The positive height in the header promises the bottom row first; counting upwards would turn
    // the picture upside down.
    for (int y = surface.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < surface.width; ++x) {
            const std::uint32_t p = surface.At(x, y);
            out.push_back(Blue(p));
            out.push_back(Green(p));
            out.push_back(Red(p));
        }
        while (out.size() - rowStart < rowBytes)
            out.push_back(0);
    }
    return WriteReplacing(file, out);
}

bool WriteSurfacePng(const Surface& surface, const std::filesystem::path& file) {
    return WriteRgbPng(surface.width, surface.height, surface.Pixels(), file);
}

bool WriteRgbPng(int imageWidth, int imageHeight, std::span<const std::uint32_t> pixels,
                 const std::filesystem::path& file) {
    // The product is formed in std::size_t, since two large int values could overflow. More pixels
    // than needed are accepted and the surplus is ignored.
    if (imageWidth <= 0 || imageHeight <= 0 ||
        pixels.size() <
            static_cast<std::size_t>(imageWidth) * static_cast<std::size_t>(imageHeight)) {
        return false;
    }
    const auto width = static_cast<std::uint32_t>(imageWidth);
    const auto height = static_cast<std::uint32_t>(imageHeight);
    std::vector<std::uint8_t> raw;
    // Each row takes a filter byte and three bytes a pixel, so 2401 bytes at width 800. Unlike in
    // the BMP, the top row comes first and no padding follows.
    raw.reserve(static_cast<std::size_t>(height) * (1 + width * 3));
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            raw.push_back(Red(p));
            raw.push_back(Green(p));
            raw.push_back(Blue(p));
        }
    }
    // compressBound gives room for the worst case. compress2 reads packedSize as the capacity and
    // overwrites it with the length used, so the vector is cut to that length before it becomes a
    // chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32BigEndian(header, width);
    PutU32BigEndian(header, height);
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    // The order is fixed by the format: header first, then the image data, and the empty end chunk
    // last.
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return WriteReplacing(file, out);
}

}  // namespace kelvor
