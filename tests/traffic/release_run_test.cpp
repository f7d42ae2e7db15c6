// The runner over a quarter of an hour of the delivered day: the timetable's trains enter from the
// lines and the dump and the diary show it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

TEST(ReleaseRun, AQuarterOfAnHourOfTheDeliveredDayReleasesItsTrainsAtThePanelsFrequency) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    ASSERT_EQ(test::RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "3", "--day",
                            "3", "--start", "12:00", "--set", "SpinEdit3=8", "--until", "12:16:00",
                            "--dump", (dir / "d.json").string()}),
              kExitOk);
    const auto d = nlohmann::json::parse(test::ReadFile(dir / "d.json"));
    // The frequency chosen in the panel sets the interval before the timetable is loaded.
    EXPECT_EQ(d["run"]["ExtraTrainInterval"], 2742);
    EXPECT_EQ(d["timetable"]["results"]["extraTrainClock"], -2742);
    const auto& traffic = d["traffic"];
    EXPECT_GE(traffic["releasedTrains"].get<int>(), 2);
    EXPECT_TRUE(traffic["releaseStarted"].get<bool>());
    EXPECT_EQ(traffic["clockDay"], 0);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find("12:00:35>VL.3618 VSTUPUJE ZE ST.LIP"), std::string::npos) << diary;
    EXPECT_NE(diary.find(">VL.3617 VSTUPUJE ZE ST.OST"), std::string::npos) << diary;
}

}  // namespace
}  // namespace kelvor
