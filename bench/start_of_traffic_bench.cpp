// The start of traffic at every minute of the day on every day of the week: the load of
// the model and the timetable with the due trains, then the wagons, closures and standing
// trains with every setting on. One iteration is all 1440 x 7 starts.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/sim.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "traffic/start_of_traffic.h"
#include "traffic/timetable_file.h"
#include "traffic/traffic_state.h"

namespace kelvor {
namespace {

void BM_StartAtEveryMinuteOfTheWeek(benchmark::State& state) {
    const auto dir = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    for (auto _ : state) {
        long trains = 0;
        for (int day = 1; day <= 7; ++day) {
            for (int minute = 0; minute < 1440; ++minute) {
                HeadlessPlatform platform;
                Sim sim{platform, dir, "04"};
                if (!LoadTopology(sim)) {
                    state.SkipWithError("the delivered area is missing");
                    return;
                }
                sim.settings[Setting::DayOfWeek] = static_cast<std::uint8_t>(day);
                sim.settings[Setting::RepairWagons] = 1;
                sim.settings[Setting::StationTrackClosures] = 1;
                sim.settings[Setting::LineTrackClosures] = 1;
                sim.settings[Setting::ExtraTrainFrequency] = 8;
                SetStartTime(sim.run, minute / 60, minute % 60);
                if (!LoadTimetable(sim)) {
                    state.SkipWithError("the delivered timetable is missing");
                    return;
                }
                StartTraffic(sim, true);
                trains += sim.traffic.placedAtStart;
                FreeTimetable(sim);
            }
        }
        state.counters["trains"] = static_cast<double>(trains);
    }
}
BENCHMARK(BM_StartAtEveryMinuteOfTheWeek)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kelvor
