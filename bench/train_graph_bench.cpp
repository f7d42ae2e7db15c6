// The chart of the day of the delivered area: taking one train event into the model, and
// drawing the whole day (every timetable train planned and run a few minutes late) into
// the pixels of a PNG or into SVG text.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "windows/train_graph.h"
#include "windows/train_graph_draw.h"

namespace kelvor {
namespace {

std::filesystem::path DataDir() {
    return std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
}

struct ChartSim {
    HeadlessPlatform platform;
    Sim sim{platform, DataDir(), "04"};
    TrainGraph graph;
    std::vector<TrainEvent> day;  // an event at every planned point, five minutes late
    bool loaded = false;

    ChartSim() {
        LoadFontFile(sim.display.fonts, DataDir() / "spec8.fon");
        sim.settings[Setting::DayOfWeek] = 2;
        SetStartTime(sim.run, 4, 0);
        sim.random.Seed(1);
        loaded = LoadTopology(sim) && LoadTimetable(sim);
        if (!loaded) return;
        graph = BuildTrainGraph(sim);
        for (const TrainPath& path : graph.trains) {
            for (const GraphPoint& p : path.planned) {
                TrainEvent e;
                e.number = path.number;
                e.category = path.category;
                e.secondOfDay = (p.second + 300) % 86400;
                for (const GraphStation& s : graph.stations) {
                    if (s.metres == p.metres && !s.name.empty()) e.station = s.letter;
                }
                day.push_back(e);
            }
        }
    }
};

void ForgetActualPaths(TrainGraph& graph) {
    for (TrainPath& path : graph.trains)
        path.actual.clear();
    graph.eventsTaken = 0;
}

// The log gains one event, the chart takes it: the work of one train event.
void BM_TrainGraphTakesAnEvent(benchmark::State& state) {
    ChartSim c;
    if (!c.loaded || c.day.empty()) {
        state.SkipWithError("the delivered area does not load");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        if (n == c.day.size()) {
            ForgetActualPaths(c.graph);
            n = 0;
        }
        ++n;
        benchmark::DoNotOptimize(TakeTrainEvents(c.graph, std::span(c.day).first(n)));
    }
    state.counters["events of the day"] = static_cast<double>(c.day.size());
}
BENCHMARK(BM_TrainGraphTakesAnEvent);

ChartSim& RunDay() {
    static ChartSim c;
    if (c.loaded && c.graph.eventsTaken == 0) {
        TakeTrainEvents(c.graph, c.day);
        SetGraphNow(c.graph, 12 * 3600);
    }
    return c;
}

// The whole day into pixels, as --graph FILE.png draws it (without the compression).
void BM_TrainGraphDrawsTheDayInPixels(benchmark::State& state) {
    ChartSim& c = RunDay();
    if (!c.loaded) {
        state.SkipWithError("the delivered area does not load");
        return;
    }
    const FontFace* face = FindFace(c.sim.display.fonts, kFaceSpec8);
    for (auto _ : state) {
        const ChartScene scene = DrawTrainGraph(c.graph, WholeDayLayout(c.graph, 120, 600));
        const RgbImage image = RasteriseChart(scene, face);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_TrainGraphDrawsTheDayInPixels)->Unit(benchmark::kMillisecond);

// The whole day as SVG text, as --graph FILE.svg writes it.
void BM_TrainGraphDrawsTheDayAsSvg(benchmark::State& state) {
    ChartSim& c = RunDay();
    if (!c.loaded) {
        state.SkipWithError("the delivered area does not load");
        return;
    }
    for (auto _ : state) {
        const std::string svg =
            ChartSvg(DrawTrainGraph(c.graph, WholeDayLayout(c.graph, 120, 600)));
        benchmark::DoNotOptimize(svg.data());
    }
}
BENCHMARK(BM_TrainGraphDrawsTheDayAsSvg)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
