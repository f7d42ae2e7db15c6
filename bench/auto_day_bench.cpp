// A whole day 00:00-24:00 of the delivered area at speed 3 with the automatic dispatcher,
// on a Monday, a Friday and a Sunday: the processor time of the day (a run without the
// probes), the wall time of the day with the probes, the time of one pass of
// the main loop (its tick and the dispatcher's look) as median and worst, the same for the
// tick alone (the simulator's own work, without the automatic dispatcher and the day
// report that stand in for the user), and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/sim.h"
#include "sim/runner.h"

namespace kelvor {
namespace {

// Pass times in tenths of a microsecond up to 1 ms; longer ones only count for the worst.
struct PassTimes {
    std::array<std::uint64_t, 10000> tenths{};
    std::uint64_t count = 0;
    double worstMicros = 0;
    void Add(double micros) {
        const auto bucket = static_cast<std::size_t>(std::min(micros * 10, 9999.0));
        ++tenths[bucket];
        ++count;
        worstMicros = std::max(worstMicros, micros);
    }
    double MedianMicros() const {
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < tenths.size(); ++i) {
            seen += tenths[i];
            if (seen * 2 >= count) return static_cast<double>(i) / 10;
        }
        return 0;
    }
};

void BM_WholeDayWithAutoDispatcher(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "kelvor-bench-auto-day";
    const std::filesystem::path delivered = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    // Every run starts from the delivered files alone, without what a run before it wrote.
    const auto freshDir = [&] {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& entry : std::filesystem::directory_iterator(delivered)) {
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
        }
    };
    RunnerOptions options;
    options.dir = dir;
    options.seed = 1;
    options.day = static_cast<int>(state.range(0));
    options.start = std::pair{0, 0};
    options.sets = {{"SpinEdit2", 3}};
    // 24 simulated hours at speed 3: 8 real hours of 100 passes a second.
    options.ticks = 8ULL * 3600 * 100;
    options.autoDispatch = true;
    // Measured in the thread's own processor time, so that what other processes take from
    // the core does not count as the pass's.
    PassTimes passes;
    PassTimes ticks;
    double last = -1;
    double deskDone = -1;
    // The slow passes by the time of day they ended at, to find what made them slow.
    std::vector<std::pair<double, std::string>> slow;
    const auto threadMicros = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    };
    options.afterTick = [&](Sim& sim) {
        const double now = threadMicros();
        if (last >= 0) {
            passes.Add(now - last);
            if (now - last > 500) slow.emplace_back(now - last, sim.run.TimeText);
        }
        if (deskDone >= 0) ticks.Add(now - deskDone);
        last = now;
    };
    // The day itself, first without the probes: a read of the thread's processor time is a
    // system call of about a microsecond here, and two of them on every pass would add
    // seconds to the day.
    RunnerOptions unprobed = options;
    unprobed.afterTick = nullptr;
    double daySeconds = 0;
    {
        freshDir();
        std::streambuf* kept = std::cout.rdbuf(nullptr);
        const double start = threadMicros();
        const int status = RunSimulator(unprobed);
        daySeconds = (threadMicros() - start) / 1e6;
        std::cout.rdbuf(kept);
        std::cout.clear();
        if (status != kExitOk) state.SkipWithError("the run failed");
    }
    options.afterDesk = [&](Sim&) { deskDone = threadMicros(); };
    for (auto _ : state) {
        state.PauseTiming();
        freshDir();
        state.ResumeTiming();
        // The day report goes to standard output; the benchmark's table stays readable.
        std::streambuf* kept = std::cout.rdbuf(nullptr);
        const int status = RunSimulator(options);
        std::cout.rdbuf(kept);
        std::cout.clear();
        if (status != kExitOk) state.SkipWithError("the run failed");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["day_cpu_s"] = daySeconds;
    state.counters["pass_median_us"] = passes.MedianMicros();
    state.counters["pass_worst_us"] = passes.worstMicros;
    state.counters["tick_median_us"] = ticks.MedianMicros();
    state.counters["tick_worst_us"] = ticks.worstMicros;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["passes_over_500us"] = static_cast<double>(slow.size());
    std::ranges::sort(slow, std::greater{});
    if (slow.size() > 5) slow.resize(5);
    for (const auto& [micros, at] : slow)
        std::cerr << "slow pass on day " << state.range(0) << ": " << micros << " us at " << at
                  << "\n";
}
BENCHMARK(BM_WholeDayWithAutoDispatcher)
    ->ArgName("day")
    ->Arg(1)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace kelvor
