// Drawing speed: a busy diagram's worth of drawing (a full clear, 500 lines, 200 texts),
// the message lines and a screenshot file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/screenshot.h"
#include "display/surface.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

// Times the drawing calls directly, without a track model behind them. Each benchmark makes its
// own DrawingSim, whose constructor loads the fonts before any text is drawn, and then works on
// that simulator's surface or message lines. State carries over between the passes of a loop: the
// diagram clears it at the start of a pass, while the messages build on those shown before.
// Platform is declared ahead of sim because sim is constructed with it.
struct DrawingSim {
    HeadlessPlatform platform;
    Sim sim{platform, std::filesystem::temp_directory_path(), "04"};
    DrawingSim() {
        const auto fonts = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
        for (const char* font : {"spec8.fon", "spec5.fon", "vga850.fon", "8514fix.fon"}) {
            LoadFontFile(sim.display.fonts, fonts / font);
        }
    }
};

void BM_BusyDiagram(benchmark::State& state) {
    DrawingSim d;
    Sim& sim = d.sim;
    for (auto _ : state) {
        ClearSurface(sim.surface);
        for (int i = 0; i < 500; ++i) {
            const int x = (i * 37) % 760;
            const int y = (i * 53) % 560;
            if (i % 5 == 0) {
                LineAt(sim.surface, x, y, x + 30, y + 12, 8 + i % 5);  // slanted track
            } else if (i % 2 == 0) {
                LineAt(sim.surface, x, y, x + 40, y, 8 + i % 5);  // horizontal track
            } else {
                LineAt(sim.surface, x, y, x, y + 8, 12);  // ticks and signals
            }
        }
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 71) % 740;
            const int y = (i * 29) % 550;
            // Half of the texts go through TextAtAuto, split evenly between the two strings, and
            // half through TextAt with a named face, so both ways of drawing text are in the
            // figure.
            if (i % 2 == 0) {
                TextAtAuto(sim, x, y, 15, i % 4 == 0 ? "54321" : "R 1143");
            } else {
                TextAt(sim, x, y, 6, false, kFaceSpec8, "ŽELEZNÁ RUDA"_w);
            }
        }
        benchmark::DoNotOptimize(sim.surface.pixels.data());
    }
}
BENCHMARK(BM_BusyDiagram)->Unit(benchmark::kMicrosecond);

void BM_MessageLineWithScroll(benchmark::State& state) {
    DrawingSim d;
    // Three messages go out before the timing, so the measured calls do not start on unused lines.
    for (int i = 0; i < 3; ++i)
        ShowMessage(d.sim, "START");
    for (auto _ : state)
        ShowMessage(d.sim, "VL. 5432 ČEKÁ U NÁVĚSTIDLA S1"_w);
}
BENCHMARK(BM_MessageLineWithScroll)->Unit(benchmark::kMicrosecond);

void BM_ScreenshotPng(benchmark::State& state) {
    DrawingSim d;
    // Each pass writes to the same path, so from the second on the file is already there; it is
    // removed after the loop. Nothing is drawn first, so the time is for the surface as DrawingSim
    // leaves it.
    const auto file = std::filesystem::temp_directory_path() / "kelvor-bench-shot.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSurfacePng(d.sim.surface, file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
