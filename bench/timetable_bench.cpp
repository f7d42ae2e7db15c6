// Loading the timetable and the locomotive list of a run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "traffic/locomotives.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"

namespace kelvor {
namespace {

// A program directory of its own for one benchmark, removed at the end.
class BenchDir {
  public:
    // The random suffix keeps benchmarks, or two runs at the same time, from sharing a directory.
    BenchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("kelvor-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    // With an error code remove_all reports failure without throwing; an exception leaving a
    // destructor would end the program.
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the directory while the first owner still uses it.
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Pads or cuts the text to 143 characters and puts a blank on both sides, so a line has 145
// characters and CR LF, and column n of Text lies in column n + 1 of the file.
std::string FileLine(std::string text) {
    text.resize(143, ' ');
    std::string line = " " + text + " ";
    return line + "\r\n";
}

// One timetable text: number, time, kind, entry, end, day, direction, continuation,
// itinerary.
std::string Text(int number, const std::string& time, char entry, char end, char day,
                 int continuation, const std::string& itinerary) {
    std::string t(143, ' ');
    const std::string n = std::to_string(number);
    // Right-aligned to end in column 4: 10000 starts in column 0, a three-digit number in column
    // 2. The number may have at most five digits, or the unsigned start wraps and replace throws.
    t.replace(5 - n.size(), n.size(), n);
    t.replace(6, 4, time);
    t.replace(11, 3, "Os ");
    t[15] = entry;
    t[16] = end;
    t[18] = day;
    t[22] = 'L';
    t.replace(24, 2, "12");
    if (continuation != 0) {
        const std::string c = std::to_string(continuation);
        // Right-aligned to end in column 42, just before the itinerary: 30000 takes columns 38 to
        // 42.
        t.replace(43 - c.size(), c.size(), c);
    }
    t.replace(43, itinerary.size(), itinerary);
    return t;
}

// A timetable at the format's limits: 1001 scheduled trains with twenty itinerary groups
// each, every one continued by a train of its own, and 300 trains on demand.
std::string LimitTimetable() {
    std::string itinerary;
    // Twenty groups of five characters, A0201 to T0201, make 100, which from column 43 fill the
    // 143 exactly.
    for (int g = 0; g < 20; ++g)
        itinerary += std::string(1, static_cast<char>('A' + g)) + "0201";
    const std::string codes = " 8ABCDWP";
    std::string out;
    for (int i = 0; i < 1001; ++i) {
        // Spreads the trains over the day, each in a minute of its own: i = 0 gives 0, 500 gives
        // 718 and 1000 gives 1437.
        const std::string time = MinutesToTime(i * 1439 / 1001);
        out += FileLine(
            Text(10000 + 2 * i, time, 'A', 'T', codes[i % codes.size()], 30000 + 2 * i, itinerary));
    }
    for (int i = 0; i < 1001; ++i) {
        // The same index as above, so train 30000 + 2 * i leaves 60 minutes after the train that
        // names it as its continuation.
        const std::string departure = AddMinutes(MinutesToTime(i * 1439 / 1001), 60);
        out += FileLine(Text(30000 + 2 * i, departure, ' ', 'A', ' ', 0, "T0101A0500"));
    }
    for (int i = 0; i < 300; ++i)
        out += FileLine(Text(70000 + i, "9999", i % 2 ? 'A' : ' ', 'T', 'P', 0, itinerary));
    return out;
}

// The entries are seven minutes apart, the last at minute 1393 and so still within the day. The
// even numbers, 10000 to 10198, are also train numbers in LimitTimetable.
std::string LimitLocomotiveList() {
    std::string out;
    for (int i = 0; i < 200; ++i) {
        out += '/';
        out += MinutesToTime(i * 7);
        out += ',';
        out += std::to_string(10000 + i);
        out += ",,5001,1,0\r\n";
    }
    return out;
}

// Binary mode keeps the CR LF of the lines as given, and the temporary stream closes the file
// before the function returns.
void Write(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
}

void LoadRepeatedly(benchmark::State& state, const std::filesystem::path& dir,
                    const std::string& area) {
    HeadlessPlatform platform;
    Sim sim(platform, dir, area);
    // The result is not looked at: the directory of the limit benchmark gets no topology file, and
    // the loading below is tried all the same.
    LoadTopology(sim);
    SetStartTime(sim.run, 8, 0);
    sim.settings[Setting::DayOfWeek] = 3;
    for (auto _ : state) {
        if (!LoadLocomotiveList(sim) || !LoadTimetable(sim)) {
            state.SkipWithError(Utf8FromCp1250(sim.timetable.loadError).c_str());
            return;
        }
        // Inside the loop, so the measured time covers this step as well as the two loads.
        CatchUpLocomotives(sim);
        benchmark::DoNotOptimize(sim.timetable.index.data());
    }
    state.counters["scheduled"] = static_cast<double>(sim.timetable.index.size());
    state.counters["lines"] = sim.timetable.results.lineCount;
}

// The fixture area's timetable and locomotive list (target: 2 ms).
void BM_LoadFixtureTimetable(benchmark::State& state) {
    BenchDir dir;
    const std::filesystem::path mini = std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini";
    for (const char* file : {"topo99.dat", "GVD_99.DAT", "HDKV99.TXT"})
        std::filesystem::copy_file(mini / file, dir.path() / file);
    LoadRepeatedly(state, dir.path(), "99");
}
BENCHMARK(BM_LoadFixtureTimetable)->Unit(benchmark::kMicrosecond);

// 1001 scheduled trains, 2302 lines, 200 locomotives (target: 20 ms).
void BM_LoadTimetableAtLimits(benchmark::State& state) {
    BenchDir dir;
    Write(dir.path() / "GVD_00.DAT", LimitTimetable());
    Write(dir.path() / "HDKV00.TXT", LimitLocomotiveList());
    LoadRepeatedly(state, dir.path(), "00");
}
BENCHMARK(BM_LoadTimetableAtLimits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
