// A tick of the delivered area while every station's stack is full and its points move:
// the route setting examines the head entries, the turnouts tick, nothing can be set yet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "interlocking/command_stack.h"
#include "interlocking/steps.h"
#include "interlocking/turnouts.h"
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

struct BusySim {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "04"};

    BusySim() {
        const auto text = ReadWholeFile(SourceRoot() / "data" / "04" / "topo04.dat");
        if (!text || ReadTopology(*text, "topo04.dat", sim.track)) return;
        sim.settings[Setting::MaxMovingPoints] = 5;
        std::ifstream in(SourceRoot() / "tools" / "areabuilder" / "area04" / "routes.json");
        const auto routes = nlohmann::json::parse(in);
        // Train routes only, each selected until every stack holds five commands.
        for (int round = 0; round < 5; ++round) {
            for (const auto& r : routes) {
                if (r["kind"] != "train") continue;
                for (const auto& line : r["script"]) {
                    std::istringstream l(line.get<std::string>());
                    std::string op, button;
                    int x = 0, y = 0;
                    l >> op >> button >> x >> y;
                    CvaklaMys(sim, kButtonLeft, x, y, 0);
                }
            }
        }
        // One pass lets the head entries ask for their points; from then on the points
        // never come to rest, so every tick finds the same work.
        for (int i = 0; i < 4; ++i) {
            ++sim.run.SimClock;
            ProcessStationStacks(sim);
        }
        for (std::size_t i = 1; i <= sim.track.turnouts.Count(); ++i) {
            Turnout& t = sim.track.turnouts[static_cast<std::int64_t>(i)];
            if ((t.Get(Turnout::Field::State) & 3) == kTurnoutMoving)
                t.Set(Turnout::Field::EndTime, kNever - 100);
        }
    }
};

void BM_TickWithFullStacksAndMovingPoints(benchmark::State& state) {
    BusySim b;
    int full = 0;
    for (std::size_t i = 1; i <= b.sim.track.stations.Count(); ++i)
        full += StackCount(b.sim.track.stations[static_cast<std::int64_t>(i)]) == kStackEntries;
    int moving = 0;
    for (const char s : {'A', 'B', 'C', 'D', 'E'})
        moving += MovingTurnouts(b.sim, s);
    for (auto _ : state) {
        ++b.sim.run.SimClock;
        RunTickSteps(b.sim, SimulationTickSteps());
        benchmark::ClobberMemory();
    }
    state.counters["fullStacks"] = full;
    state.counters["movingPoints"] = moving;
}
BENCHMARK(BM_TickWithFullStacksAndMovingPoints);

}  // namespace
}  // namespace kelvor
