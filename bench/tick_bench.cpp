// The simulation tick and a whole simulated day without traffic.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/sim.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"
#include "sim/runner.h"

namespace kelvor {
namespace {

std::filesystem::path BenchDirectory(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_SimulationTick(benchmark::State& state) {
    HeadlessPlatform platform;
    Sim sim(platform, BenchDirectory("kelvor-bench-tick"), "04");
    SetStartTime(sim.run, 8, 0);
    int pass = 0;
    for (auto _ : state) {
        // Every tenth pass is inside the second pulse, as in a real second.
        sim.run.SecondPulse = (pass % 100) < 10;
        sim.run.SimClock += 1;
        SimulationTick(sim);
        ++pass;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulationTick);

// kelvor-sim from 00:00 to 23:59:59 at speed 3: 8 real hours, 2.88 million passes. On the
// delivered area when it is there, else on the small fixture area.
void BM_WholeDayAtSpeedThree(benchmark::State& state) {
    const auto dir = BenchDirectory("kelvor-bench-day");
    RunnerOptions options;
    const std::filesystem::path delivered = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    if (std::filesystem::exists(delivered / "topo04.dat")) {
        for (const auto& entry : std::filesystem::directory_iterator(delivered)) {
            if (!entry.is_regular_file()) continue;
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    } else {
        std::filesystem::copy_file(
            std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini" / "topo99.dat", dir / "topo04.dat",
            std::filesystem::copy_options::overwrite_existing);
    }
    options.dir = dir;
    options.noDataCheck = true;
    options.seed = 1;
    options.start = std::pair{0, 0};
    options.sets = {{"SpinEdit2", 3}};
    options.untilSecondOfDay = 23 * 3600 + 59 * 60 + 59;
    for (auto _ : state) {
        if (RunSimulator(options) != kExitOk) state.SkipWithError("the run failed");
    }
    state.counters["ticks/s"] = benchmark::Counter(
        8.0 * 3600 * 100 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeDayAtSpeedThree)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvor
