// Helpers of the diagram tests: a simulation with the delivered fonts and a track model
// built by hand, pictures of surface areas as text, and golden files.
//
// Golden files live in tests/diagram/golden/. When a drawing routine or the delivered
// area changes on purpose, regenerate them with
//     KELVOR_UPDATE_GOLDEN=1 build/<dir>/tests/kelvor_tests --gtest_filter='Diagram*'
// and look at the difference (git diff; the whole-area pictures also get a .png beside
// them) before accepting it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../display/display_test_util.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor::diagram_test {

inline std::filesystem::path GoldenDir() {
    return std::filesystem::path(KELVOR_TEST_FIXTURES).parent_path() / "diagram" / "golden";
}

inline bool UpdatingGolden() {
    const char* v = std::getenv("KELVOR_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

// Compares `actual` with the golden file, or rewrites the file when updating.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
    const auto file = GoldenDir() / name;
    if (UpdatingGolden()) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << file << " (KELVOR_UPDATE_GOLDEN=1 makes it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), actual) << "differs from " << file;
}

// The rows y1..y2 of columns x1..x2: ' ' for colour `background`, '.' for black, '#' for
// colour `ink`, otherwise a letter ('a' = 1, ...).
inline std::vector<std::string> Picture(const Surface& s, int x1, int y1, int x2, int y2, int ink,
                                        int background = 22) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            const int c = PixelColourIndex(s, x, y);
            row.push_back(c == background       ? ' '
                          : c == 0              ? '.'
                          : c == ink            ? '#'
                          : c == kForeignColour ? '?'
                                                : static_cast<char>('a' + c - 1));
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string Joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// The whole surface as palette indices, one line per row of runs "count:index".
inline std::string SurfaceRuns(const Surface& s) {
    std::string out;
    for (int y = 0; y < s.height; ++y) {
        int run = 0;
        int last = -1;
        std::string line;
        const auto flush = [&] {
            if (run > 0) line += " " + std::to_string(run) + ":" + std::to_string(last);
        };
        for (int x = 0; x < s.width; ++x) {
            const int c = PixelColourIndex(s, x, y);
            if (c != last) {
                flush();
                last = c;
                run = 0;
            }
            ++run;
        }
        flush();
        out += std::to_string(y) + ":" + line + "\n";
    }
    return out;
}

struct DiagramFixture : display_test::DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        sim.track.loaded = true;
    }
    // A background that is neither black nor a drawing colour, so gaps show.
    void Backdrop(int x1, int y1, int x2, int y2) { BoxFilled(sim.surface, x1, y1, x2, y2, 22); }

    TrackSection& Section(int index, std::string_view code, int x, int y, int left = 0,
                          int right = 0) {
        if (sim.track.trackSections.Count() < static_cast<std::size_t>(index))
            Grow(sim.track.trackSections, index);
        TrackSection& t = sim.track.trackSections[index];
        using F = TrackSection::Field;
        t.SetText(F::Text, code);
        t.Set(F::X, x);
        t.Set(F::Y, y);
        t.Set(F::X2, left);
        t.Set(F::Y2, right);
        t.Set(F::Colour, 8);
        return t;
    }

    // Signal 1 at (x, y) with the flags word.
    Signal& MakeSignal(int flags, int x = 20, int y = 20) {
        Grow(sim.track.signals, 1);
        Signal& s = sim.track.signals[1];
        s.Set(Signal::Field::X, x);
        s.Set(Signal::Field::Y, y);
        s.Set(Signal::Field::Flags, flags);
        return s;
    }

    template <typename R>
    static void Grow(RecordArray<R>& array, int count) {
        RecordArray<R> bigger(static_cast<std::size_t>(count));
        for (std::size_t i = 1; i <= array.Count(); ++i)
            bigger[static_cast<std::int64_t>(i)] = array[static_cast<std::int64_t>(i)];
        array = std::move(bigger);
    }
};

}  // namespace kelvor::diagram_test
