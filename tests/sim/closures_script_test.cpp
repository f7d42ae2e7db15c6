// The runner on the delivered area with closures set to "auto": the planned closure of a
// line track is announced and requested, and not started it costs its 20 points in the
// diary; a station track that the start of traffic closed for an hour may be ended then.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

bool HasNotice(const nlohmann::json& dump, const std::string& text) {
    for (const auto& n : dump["messages"]["notices"]) {
        const std::string line = n;
        if (line.size() > 9 && line.substr(9) == text) return true;
    }
    return false;
}

TEST(ClosuresScript, APlannedClosureNotStartedIsPenalisedAndAClosedTrackMayEnd) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    test::WriteFile(dir / "s.txt", "until 08:40:00\ndump " + at("a.json") +
                                       "\nuntil 09:01:00\ndump " + at("b.json") + "\n");
    // Seed 2 with the frequency 4 closes track 2 of Březová from 08:00 to 09:00 and plans
    // a closure of one hour of track 1 between Lipník and Kamenná Lhota from 08:25.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "2", "--start",
                      "08:00", "--set", "ComboBox2=1", "--set", "ComboBox3=1", "--set",
                      "SpinEdit3=4", "--set", "SpinEdit2=3", "--script", at("s.txt")}),
              kExitOk);

    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    ASSERT_EQ(a["trainMovement"]["closureTrack"], 2) << "the planned closure moved: new draws?";
    EXPECT_TRUE(HasNotice(a, "PLÁN: VÝLUKA 1.TR.KOL.LIP-KLH OD 8.25 NA 1 HOD."));
    EXPECT_TRUE(HasNotice(a, "POŽADOVÁNA VÝLUKA 1.TR.KOL.LIP-KLH NA 1 HOD."));
    EXPECT_EQ(a["trainMovement"]["closureState"], 2);
    EXPECT_NE(static_cast<int>(a["track"]["LineTrack"][1]["state"]) & 0x04, 0);

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_EQ(b["trainMovement"]["closureDeadline"], 2147483647);
    const std::string diary = test::ReadFile(dir / "denik.txt");
    const std::string penalty = ">POZADOVANA VYLUKA 1.TR.KOL.LIP-KLH NEBYLA ZAHAJENA (-20 b.).";
    const auto first = diary.find(penalty);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(diary.find(penalty, first + 1), std::string::npos) << "once";

    EXPECT_TRUE(HasNotice(b, "VÝLUKU 2.KOL.VE ST.BRE MOŽNO UKONČIT."));
    const auto& track = b["track"]["StationTrack"][5];
    ASSERT_EQ(track["name"], "B2");
    EXPECT_EQ(track["entryTime"], 0);
}

}  // namespace
}  // namespace kelvor
