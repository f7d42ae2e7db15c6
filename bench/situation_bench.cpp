// Saving a situation of the delivered area a few minutes into the day: the image of the
// 24 blocks alone, and the whole periodic save (image, check value over the data files,
// the write under a temporary name and the rename) as the tick makes it once a minute.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "base/sim.h"
#include "records/situation.h"
#include "shell/driver.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

// Runs the area for a while and then calls `measure` inside the running program.
void InRunningArea(const std::function<void(Sim&)>& measure) {
    const auto dir = std::filesystem::temp_directory_path() / "kelvor-bench-situation";
    std::filesystem::create_directories(dir / "ZAZN");
    const std::filesystem::path delivered = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    for (const auto& entry : std::filesystem::directory_iterator(delivered)) {
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    HeadlessPlatform platform;
    Sim sim(platform, dir, "04");
    sim.driver.skipDataCheck = true;
    sim.driver.fixedSeed = true;
    sim.driver.seed = 1;
    bool done = false;
    platform.onPump = [&] {
        if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
        if (!done && sim.driver.ticksRun >= 3000) {
            done = true;
            measure(sim);
            sim.run.StopRun = sim.run.EndProgram = true;
        }
    };
    MainDriver(sim);
    std::filesystem::remove_all(dir);
}

void BM_SituationImage(benchmark::State& state) {
    InRunningArea([&](Sim& sim) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SituationImage(sim).data());
    });
}
BENCHMARK(BM_SituationImage)->Unit(benchmark::kMicrosecond);

void BM_PeriodicSave(benchmark::State& state) {
    InRunningArea([&](Sim& sim) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SaveSituation(sim, SaveKind::Periodic));
    });
}
BENCHMARK(BM_PeriodicSave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvor
