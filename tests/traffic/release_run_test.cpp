// The runner over a quarter of an hour of the delivered day with the automatic dispatcher
// at the desk: the timetable's trains are offered by the neighbour stations, enter from
// the lines with consent, and the dump and the diary show it.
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
                            "--auto", "--dump", (dir / "d.json").string()}),
              kExitOk);
    const auto d = nlohmann::json::parse(test::ReadFile(dir / "d.json"));
    // The frequency chosen in the panel sets the interval before the timetable is loaded.
    EXPECT_EQ(d["run"]["ExtraTrainInterval"], 2742);
    const auto& traffic = d["traffic"];
    EXPECT_GE(traffic["releasedTrains"].get<int>(), 1);
    // Extra trains from the first tick of the release on, at most one in 2742 units.
    const int lastExtra = d["timetable"]["results"]["extraTrainClock"].get<int>();
    EXPECT_GE(lastExtra, 1000);
    EXPECT_LE(lastExtra, d["run"]["SimClock"].get<int>());
    // Each of them enters, or is refused at its neighbour station by the dispatcher.
    const int extras =
        traffic["releasedExtraTrains"].get<int>() + d["autoDispatcher"]["offersRefused"].get<int>();
    EXPECT_GE(extras, 2);
    EXPECT_LE(extras, 4);
    EXPECT_TRUE(traffic["releaseStarted"].get<bool>());
    EXPECT_EQ(traffic["clockDay"], 0);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    // Handed to Lipník as the release starts, it enters with the dispatcher's consent.
    EXPECT_NE(diary.find(">VL.3618 VSTUPUJE ZE ST.LIP ZPOZDENI 0 MIN."), std::string::npos)
        << diary;
    // Due at 12:20 and handed to Ostrovec five minutes before, it comes in with consent;
    // the extra train queued before it is refused, as Hradečná has no free track long
    // enough for it behind the single track.
    EXPECT_NE(diary.find(">VL.3617 VSTUPUJE ZE ST.OST ZPOZDENI 0 MIN."), std::string::npos)
        << diary;
    EXPECT_GE(d["autoDispatcher"]["offersRefused"].get<int>(), 1);
    for (const auto& entry : d["track"]["NeighbourStation"][2]["entries"])
        EXPECT_NE(entry.get<std::string>().substr(0, 5), "58005");
}

}  // namespace
}  // namespace kelvor
