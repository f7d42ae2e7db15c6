// kelvor-icongen: writes the program's icon into a directory as kelvor.svg and
// kelvor-SIZE.png for every size of the hicolor theme.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "icon.h"

namespace {

// A failed open leaves the stream in a failed state and the write then does nothing, so the single
// test at the end reports both.
bool Write(const std::filesystem::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    namespace ic = kelvor::icon;
    if (argc != 2) {
        std::cerr << "Usage: kelvor-icongen DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code overload keeps a failure from throwing; a directory that could not be made
    // shows up when the writes fail.
    std::filesystem::create_directories(dir, ec);
    const auto shapes = ic::Design();
    const std::string svg = ic::Svg(shapes);
    bool ok = Write(dir / "kelvor.svg", svg.data(), svg.size());
    for (const int size : ic::kSizes) {
        const auto png = ic::EncodePng(ic::Render(shapes, size));
        // Write stands before ok so that the remaining sizes are still written after one has
        // failed.
        ok = Write(dir / ("kelvor-" + std::to_string(size) + ".png"), png.data(), png.size()) && ok;
    }
    if (!ok) {
        std::cerr << "kelvor-icongen: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
