// Route search speed: every route of the delivered area's table, and the worst cases of
// layouts that branch at every element (ladders of crossovers between two tracks) with an
// end that no way reaches, where a walk that forgot its failed steps would try every path
// up to its length limit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interlocking/route_search.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

std::filesystem::path SourceRoot() {
    return std::filesystem::path(KELVOR_SOURCE_DATA_DIR).parent_path();
}

struct Query {
    int start;
    int end;
};

void BM_AreaTableRoutes(benchmark::State& state) {
    TrackModel model;
    const auto text = ReadWholeFile(SourceRoot() / "data" / "04" / "topo04.dat");
    std::ifstream in(SourceRoot() / "tools" / "areabuilder" / "area04" / "routes.json");
    if (!text || !in || ReadTopology(*text, "topo04.dat", model)) {
        state.SkipWithError("the delivered area or its route table is missing");
        return;
    }
    std::vector<Query> queries;
    for (const auto& r : nlohmann::json::parse(in)) {
        const auto chain = r["chain"].get<std::vector<int>>();
        const bool shunting = r["kind"] == "shunting";
        queries.push_back({chain.front() + (shunting ? 1000 : 0), chain[chain.size() - 2]});
    }
    for (auto _ : state) {
        for (const Query& q : queries)
            benchmark::DoNotOptimize(FindRouteSection(model, q.start, q.end, 0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_AreaTableRoutes)->Unit(benchmark::kMicrosecond);

void BM_CrossoverLadderWithoutAWay(benchmark::State& state) {
    // Sections 1..2n: odd ones on y 100, even ones on y 110; each leads to both sections
    // of the next rung.
    const int rungs = 40;
    std::string text =
        "9001,300,20,ARDxx,10000,1000,Ardenov\r\n1001,10,100,S,xxx,AS,0,0,4001,4002,0\r\n";
    for (int i = 1; i <= 2 * rungs; ++i) {
        const int rung = (i + 1) / 2;
        const int y = i % 2 == 1 ? 100 : 110;
        const int a = rung < rungs ? 4000 + 2 * rung + 1 : 0;
        const int b = rung < rungs ? 4000 + 2 * rung + 2 : 0;
        text += std::to_string(4000 + i) + "," + std::to_string(20 + 10 * rung) + "," +
                std::to_string(y) + ",017,3,3,0,A" + std::to_string(i) + ",0,0," +
                std::to_string(a) + "," + std::to_string(b) + ",0,0,5,1\r\n";
    }
    text += "4081,900,100,R10,0,0,0,AX,0,0,0,0,0,0,5,1\r\n";
    TrackModel model;
    if (ReadTopology(text, "ladder.dat", model)) {
        state.SkipWithError("ladder topology does not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FindRouteSection(model, 1001, 4081, 0));
}
BENCHMARK(BM_CrossoverLadderWithoutAWay)->Unit(benchmark::kMillisecond);

// Two tracks of 499 sections each (the format's limit of sections) where every section
// leads one section on along its own track and two sections on along the other: every
// section is reached over ways of many lengths, and no way reaches the end. With a via
// point that no way passes, the steering looks for the via's height at every step.
void BM_SkippingLadderAtTheFormatLimits(benchmark::State& state) {
    const int length = 499;
    std::string text =
        "9001,300,20,ARDxx,10000,1000,Ardenov\r\n"
        "1001,10,100,S,xxx,AS,0,0,4001,4002,0\r\n";
    auto code = [](int track, int n) { return 4000 + 2 * n - 1 + track; };
    for (int n = 1; n <= length; ++n) {
        for (int track = 0; track < 2; ++track) {
            const int along = n + 1 <= length ? code(track, n + 1) : 0;
            const int across = n + 2 <= length ? code(1 - track, n + 2) : 0;
            text += std::to_string(code(track, n)) + "," + std::to_string(20 + 10 * n) + "," +
                    std::to_string(track == 0 ? 100 : 110) + ",017,3,3,0,A" +
                    std::to_string(code(track, n) - 4000) + ",0,0," + std::to_string(along) + "," +
                    std::to_string(across) + ",0,0,5,1\r\n";
        }
    }
    text += "4999,9000,100,R10,0,0,0,AX,0,0,0,0,0,0,5,1\r\n";
    text += "8001,500,140,P,Pmisto,0,0,0,0\r\n";
    TrackModel model;
    if (ReadTopology(text, "skipping.dat", model)) {
        state.SkipWithError("skipping ladder topology does not load");
        return;
    }
    const int via = state.range(0) != 0 ? 8001 : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindRouteSection(model, 1001, 4999, via));
}
BENCHMARK(BM_SkippingLadderAtTheFormatLimits)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvor
