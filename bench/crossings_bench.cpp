// The level crossings' share of the tick on the delivered area with routes set over both
// crossings and every train route of the tables busy: the requests on every tick, and the
// second's cycle with the recount of the holds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "interlocking/steps.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/main_window.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

std::filesystem::path SourceRoot() {
    return std::filesystem::path(KELVOR_SOURCE_DATA_DIR).parent_path();
}

struct CrossingSim {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "04"};
    int routes = 0;

    CrossingSim() {
        const auto text = ReadWholeFile(SourceRoot() / "data" / "04" / "topo04.dat");
        if (!text || ReadTopology(*text, "topo04.dat", sim.track)) return;
        sim.settings[Setting::MaxMovingPoints] = 5;
        sim.settings[Setting::LevelCrossings] = 1;
        std::ifstream in(SourceRoot() / "tools" / "areabuilder" / "area04" / "routes.json");
        const auto table = nlohmann::json::parse(in);
        // Every train route once, those over the crossings (from DS and ES) among them; the
        // ones that conflict stay on the stacks.
        for (const auto& r : table) {
            if (r["kind"] != "train") continue;
            for (const auto& line : r["script"]) {
                std::istringstream l(line.get<std::string>());
                std::string op, button;
                int x = 0, y = 0;
                l >> op >> button >> x >> y;
                CvaklaMys(sim, kButtonLeft, x, y, 0);
            }
        }
        for (int i = 0; i < 3000; ++i) {
            ++sim.run.SimClock;
            sim.run.SecondPulse = i % 100 < 10;
            SimulationTick(sim);
        }
        for (const Signal& s : sim.track.signals)
            routes +=
                s.Get(Signal::Field::RouteRef) > 1000 && s.Get(Signal::Field::RouteRef) < 2000;
    }
};

void BM_CrossingStepsOfATick(benchmark::State& state) {
    CrossingSim c;
    for (auto _ : state) {
        ++c.sim.run.SimClock;
        WaitingRouteChecks(c.sim);
        benchmark::ClobberMemory();
    }
    state.counters["trainRoutes"] = c.routes;
}
BENCHMARK(BM_CrossingStepsOfATick);

void BM_CrossingStepsOfASecond(benchmark::State& state) {
    CrossingSim c;
    for (auto _ : state) {
        ++c.sim.run.SimClock;
        CrossingTicks(c.sim);
        RecheckWaitingSignals(c.sim);
        RecountCrossingHolds(c.sim);
        benchmark::ClobberMemory();
    }
    state.counters["trainRoutes"] = c.routes;
}
BENCHMARK(BM_CrossingStepsOfASecond);

}  // namespace
}  // namespace kelvor
