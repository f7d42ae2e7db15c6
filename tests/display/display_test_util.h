// A simulation on the headless platform with the delivered fonts installed and a program
// directory of its own, for the display tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "sim/headless_platform.h"

namespace kelvor::display_test {

// Gives display tests a simulation that needs no screen: a fixture creates a private directory,
// loads four delivered fonts, clears the surface and offers helpers that read pixels back. The
// directory lives as long as the fixture and is deleted with it, so tests do not see each other's
// files.
inline std::filesystem::path DeliveredFontDir() {
    return std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
}

// A fresh directory under the system's temporary directory, removed at the end.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("kelvor-display-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        // The error_code overload keeps a failed removal from throwing out of the destructor;
        // whatever could not be deleted stays on disk.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string ReadFileText(const std::filesystem::path& file) {
    // Binary mode keeps line ends as they are; a file that cannot be opened yields an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DisplayFixture : ::testing::Test {
    // Declared first because sim is built from dir and platform, and members are constructed in
    // this order and destroyed in reverse.
    TemporaryDirectory dir;
    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        for (const char* font : {"spec8.fon", "spec5.fon", "vga850.fon", "8514fix.fon"}) {
            // A fatal failure here keeps the test body from running without its fonts.
            ASSERT_TRUE(LoadFontFile(sim.display.fonts, DeliveredFontDir() / font)) << font;
        }
        ClearSurface(sim.surface);
    }

    // Pixels of the rectangle x1..x2, y1..y2, row by row.
    std::vector<std::uint32_t> Area(int x1, int y1, int x2, int y2) const {
        // Both ends are included: 100..130 by 47..55 gives 31 * 9 = 279 entries.
        std::vector<std::uint32_t> out;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x)
                out.push_back(sim.surface.At(x, y));
        }
        return out;
    }
    int CountColour(int x1, int y1, int x2, int y2, int colour) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x)
                n += PixelColourIndex(sim.surface, x, y) == colour;
        }
        return n;
    }
};

}  // namespace kelvor::display_test
