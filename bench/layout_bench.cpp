// Loading the topology with link completion and running times.
#include <benchmark/benchmark.h>

#include <string>

#include "base/text.h"
#include "layout/topology_reader.h"

namespace kelvor {
namespace {

// An area at the format's limits: 999 signals and 999 sections (code 2000 would be a
// ShuntSignal), 200 blocks, 200 line tracks, 100 station tracks, 26 stations; a third of
// the lines scrambled.
std::string LimitArea() {
    std::string plain;
    // Puts a slash before the lines whose number divides by 3, which marks them for the scrambling
    // at the end. The number restarts with each kind of record, so every kind has both sorts of
    // line.
    auto line = [&](int n, const std::string& text) {
        plain += (n % 3 == 0 ? "/" : "") + text + "\r\n";
    };
    for (int b = 1; b <= 200; ++b) {
        // The code of a record is its kind's thousand plus its number, and links are written as
        // such codes: block 7 is 3007 and names line track 6007, whose own line below names block
        // 7 as first and last.
        line(b, std::to_string(3000 + b) + ",10,10,65,0,0," + std::to_string(20 + b % 30) + ",12," +
                    std::to_string(b % 7 - 3) + "," + std::to_string(6000 + b) + ",0,0,0");
    }
    for (int i = 1; i <= 999; ++i) {
        const int section = 4000 + i;
        const int next = 4000 + (i % 999) + 1;
        std::string links = std::to_string(section) + "," + std::to_string(next) + ",0,0";
        // Signals link in three ways: 1 to 100 go from a station track to a section (signal 1 has
        // 5001 and 4001), the middle ones from their section to the next (500 has 4500 and 4501),
        // and the last 20 from a line track to its block (980 has 6001 and 3001).
        if (i <= 100) links = std::to_string(5000 + i) + "," + std::to_string(section) + ",0,0";
        if (i > 979)
            links = std::to_string(6000 + i - 979) + "," + std::to_string(3000 + i - 979) + ",0,0";
        // The running number keeps names distinct although the letters repeat after 26; signal 1
        // is B1 and signal 980 is S#980.
        const std::string name = std::string(1, static_cast<char>('A' + i % 26)) +
                                 (i > 979 ? "#" : "") + std::to_string(i);
        line(i, std::to_string(1000 + i) + ",100,200,S,S5kPx," + name + "," + links + ",0");
        line(i, std::to_string(4000 + i) + ",110,200,abc,130,200,3,A" + std::to_string(i) + "," +
                    std::to_string(1000 + i) + ",0,0,0,1,0,12," + std::to_string(1 << (i % 6)));
    }
    for (int t = 1; t <= 100; ++t)
        line(t, std::to_string(5000 + t) + ",90,200,A" + std::to_string(t) + ",0,ab,x,y");
    for (int t = 1; t <= 200; ++t) {
        // The remainder wraps the letters, so track 25 runs Z-A. All of them belong to a station,
        // as the loop below makes A to Z.
        const char a = static_cast<char>('A' + t % 26);
        const char b = static_cast<char>('A' + (t + 1) % 26);
        line(t, std::to_string(6000 + t) + ",300,190,0,0,0," + std::to_string(t) + "," +
                    std::to_string(t) + "," + a + "-" + b + ",25");
    }
    for (int s = 1; s <= 26; ++s) {
        line(s, std::to_string(9000 + s) + ",100,100," +
                    std::string(5, static_cast<char>('A' + s - 1)) + "," +
                    std::to_string(s * 3000) + ",0,Stanice");
    }
    std::string scrambled;
    TransformScrambledLines(plain, true, scrambled);
    return scrambled;
}

void BM_LoadTopologyAtLimits(benchmark::State& state) {
    const std::string text = LimitArea();
    TrackModel model;
    // ReadTopology returns an error when it fails and nothing when it succeeds, so a true result
    // is the bad case. This trial read keeps a rejected text from being timed. The message is
    // converted because it is held in code page 1250.
    if (const auto error = ReadTopology(text, "topo00.dat", model)) {
        state.SkipWithError(Utf8FromCp1250(error->Message()).c_str());
        return;
    }
    for (auto _ : state) {
        // The same model is read into again, so these loads meet a filled model, not a fresh one.
        ReadTopology(text, "topo00.dat", model);
        benchmark::DoNotOptimize(model.signals.Count());
    }
}
BENCHMARK(BM_LoadTopologyAtLimits)->Unit(benchmark::kMillisecond);

void BM_LoadDeliveredTopology(benchmark::State& state) {
    // The file is found and read before the loop, so disk access is not part of the time.
    const auto text =
        ReadWholeFile(FindDataFile(std::string(KELVOR_SOURCE_DATA_DIR) + "/04", "topo04.dat"));
    if (!text) {
        state.SkipWithError("the delivered area has no topology file yet");
        return;
    }
    TrackModel model;
    for (auto _ : state) {
        ReadTopology(*text, "topo04.dat", model);
        benchmark::DoNotOptimize(model.signals.Count());
    }
}
BENCHMARK(BM_LoadDeliveredTopology)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
