// The simulation tick with a train's head in every line block of the delivered area.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>
#include <string>

#include "base/sim.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"
#include "traffic/start_of_traffic.h"
#include "trains/steps.h"
#include "trains/train_movement.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

// The delivered area with a train's head in every block; false when it cannot be read.
bool FillTheLine(Sim& sim, benchmark::State& state) {
    const auto text =
        ReadWholeFile(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / "topo04.dat");
    if (!text || ReadTopology(*text, "topo04.dat", sim.track)) {
        state.SkipWithError("the delivered area could not be read");
        return false;
    }
    PrepareTrainTable(sim);
    SetStartTime(sim.run, 8, 0);
    using LB = LineBlock::Field;
    const auto blocks = static_cast<int>(sim.track.lineBlocks.Count());
    for (int b = 1; b <= blocks; ++b) {
        std::string t = "41100 0425 Nex FHH 28 S 62                 A0600B0908D1000E1000H0500";
        const int train = AllocateTrain(sim, t);
        if (train == 0 || !PlaceTrainInBlock(sim, train, b)) {
            state.SkipWithError("a block took no train");
            return false;
        }
    }
    // Every head is due at the end of its block and finds the next one taken (or a station,
    // or the boundary, which its train never reaches): the line stays full.
    for (int b = 1; b <= blocks; ++b) {
        LineBlock& block = sim.track.lineBlocks[b];
        block.Set(LB::RunningTime, 0);
        if (block.Get(LB::TailTime) != 0) block.Set(LB::TailTime, INT_MAX);
    }
    return true;
}

void BM_TickWithEveryLineBlockOccupied(benchmark::State& state) {
    HeadlessPlatform platform;
    Sim sim(platform, std::filesystem::temp_directory_path(), "04");
    if (!FillTheLine(sim, state)) return;
    int pass = 0;
    for (auto _ : state) {
        sim.run.SecondPulse = (pass % 100) < 10;
        sim.run.SimClock += 1;
        SimulationTick(sim);
        ++pass;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickWithEveryLineBlockOccupied);

// The line step alone on the same full line.
void BM_LineBlockStepFull(benchmark::State& state) {
    HeadlessPlatform platform;
    Sim sim(platform, std::filesystem::temp_directory_path(), "04");
    if (!FillTheLine(sim, state)) return;
    int pass = 0;
    for (auto _ : state) {
        sim.run.SecondPulse = (pass % 100) < 10;
        sim.run.SimClock += 1;
        LineBlockStep(sim);
        ++pass;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineBlockStepFull);

}  // namespace
}  // namespace kelvor
