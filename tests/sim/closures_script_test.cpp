// The runner on the delivered area with closures set to "auto": the planned closure of a
// line track is announced and requested, and not started it costs its 20 points in the
// diary once; a station track that the start of traffic closed for an hour or two may be
// ended then.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

// A notice line begins with the time and a space, nine characters as in "08:00:10 ", so the text
// proper starts at index 9. The size test keeps empty entries away from substr, which throws when
// the start lies past the end. The rest must match whole, not just in part.
bool HasNotice(const nlohmann::json& dump, const std::string& text) {
    for (const auto& n : dump["messages"]["notices"]) {
        const std::string line = n;
        if (line.size() > 9 && line.substr(9) == text) return true;
    }
    return false;
}

// HH:MM:SS of a SimClock value of a run started at 08:00 (SimClock 650).
std::string TimeOfClock(long long clock) {
    // Ten clock units make a second, so 36650 gives 28800 + 36000 / 10 = 32400 seconds, which is
    // 09:00:00. Parts of a second are cut off, and hours wrap at 24.
    const long long seconds = 8 * 3600 + (clock - 650) / 10;
    const auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(seconds / 3600 % 24) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

// One private copy of the area's data files. Its runs share the script file, and the diary is read
// from the same directory.
struct ClosuresRun {
    test::TempDir dir;
    ClosuresRun() {
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    // Every call starts the simulator again at 08:00 with the same settings; only the seed and the
    // script differ, so a seed found in one run can be used again in another.
    nlohmann::json Run(int seed, const std::string& script) {
        test::WriteFile(dir / "s.txt", script);
        EXPECT_EQ(
            RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", std::to_string(seed),
                    "--start", "08:00", "--set", "ComboBox2=1", "--set", "ComboBox3=1", "--set",
                    "SpinEdit3=4", "--set", "SpinEdit2=3", "--script", At("s.txt")}),
            kExitOk);
        return {};
    }
    nlohmann::json Dump(const std::string& name) const {
        return nlohmann::json::parse(test::ReadFile(dir / name));
    }
};

TEST(ClosuresScript, APlannedClosureNotStartedIsPenalisedAndAClosedTrackMayEnd) {
    // The first seed whose start closes a station track for at most two hours.
    ClosuresRun probe;
    int seed = 0;
    int track = -1;
    long long end = 0;
    for (int s = 1; s <= 40 && track < 0; ++s) {
        probe.Run(s, "until 08:00:10\ndump " + probe.At("start.json") + "\n");
        const auto start = probe.Dump("start.json");
        const auto& tracks = start["track"]["StationTrack"];
        for (std::size_t i = 0; i < tracks.size() && track < 0; ++i) {
            const long long e = tracks[i]["entryTime"];
            // The limits are clock values: 36000 is 08:58:55 and 650 + 72000 is 10:00:00. Both
            // loops stop at the first track found, so seed, track and end belong together.
            if (e > 36000 && e <= 650 + 2 * 36000) {
                seed = s;
                track = static_cast<int>(i);
                end = e;
            }
        }
    }
    ASSERT_GE(track, 0) << "no seed closes a station track for an hour or two";

    // A fresh directory keeps the diaries of the probing runs out of the count of penalties below.
    ClosuresRun run;
    run.Run(seed, "until 08:00:10\ndump " + run.At("start.json") + "\n");
    const auto start = run.Dump("start.json");
    const auto& plan = start["trainMovement"];
    // Line tracks are numbered from 1 here and 0 means no closure is planned, hence the line - 1
    // in the lookups.
    const int line = plan["closureTrack"];
    ASSERT_GT(line, 0) << "a closure of a line track is planned";
    const long long begin = plan["closureStart"];
    // The request is due 300 units (30 seconds) before the planned start and lapses 12000 units
    // (20 minutes) after that. A start at 09:00:00 gives a deadline of 09:19:30.
    const long long deadline = begin - 300 + 12000;
    const std::string stations = start["track"]["LineTrack"][line - 1]["stations"];
    const auto shortName = [&](char letter) -> std::string {
        return start["track"]["Station"][static_cast<std::size_t>(letter - 'A')]["shortName"];
    };
    // The stations text holds a station letter, the track's digit and the other station letter, so
    // "D1E" yields "1.TR.KOL." and the two short names.
    const std::string label = std::string(1, stations[1]) + ".TR.KOL." + shortName(stations[0]) +
                              "-" + shortName(stations[2]);
    const std::string hours =
        std::to_string(static_cast<long long>(plan["closureDuration"]) / 36000);
    const std::string from = TimeOfClock(begin);
    // The notice writes the hour without a leading zero: "09:05:00" becomes "9.05".
    const std::string fromText =
        (from[0] == '0' ? from.substr(1, 1) : from.substr(0, 2)) + "." + from.substr(3, 2);

    // The first dump is taken two seconds after the request is due, the second a minute after the
    // later of the two end times, so that both outcomes are in it.
    run.Run(seed, "until " + TimeOfClock(begin - 300 + 20) + "\ndump " + run.At("asked.json") +
                      "\nuntil " + TimeOfClock(std::max(deadline, end) + 600) + "\ndump " +
                      run.At("end.json") + "\n");
    const auto asked = run.Dump("asked.json");
    EXPECT_TRUE(
        HasNotice(asked, "PLÁN: VÝLUKA " + label + " OD " + fromText + " NA " + hours + " HOD."))
        << asked["messages"]["notices"];
    EXPECT_TRUE(HasNotice(asked, "POŽADOVÁNA VÝLUKA " + label + " NA " + hours + " HOD."));
    EXPECT_EQ(asked["trainMovement"]["closureState"], 2);
    EXPECT_NE(static_cast<int>(asked["track"]["LineTrack"][line - 1]["state"]) & 0x04, 0);

    const auto last = run.Dump("end.json");
    EXPECT_EQ(last["trainMovement"]["closureDeadline"], 2147483647);
    const std::string diary = test::ReadFile(run.dir / "denik.txt");
    const std::string penalty = ">POZADOVANA VYLUKA " + label + " NEBYLA ZAHAJENA (-20 b.).";
    const auto first = diary.find(penalty);
    EXPECT_NE(first, std::string::npos);
    // The search goes on one character past the first hit. Had there been no hit, first + 1 would
    // wrap to 0 and this check would pass, so the check before it is the one that catches a lost
    // penalty.
    EXPECT_EQ(diary.find(penalty, first + 1), std::string::npos) << "once";

    const auto& closed = last["track"]["StationTrack"][static_cast<std::size_t>(track)];
    const std::string name = closed["name"];
    const std::string station = shortName(name[0]);
    EXPECT_TRUE(
        HasNotice(last, "VÝLUKU " + name.substr(1) + ".KOL.VE ST." + station + " MOŽNO UKONČIT."))
        << last["messages"]["notices"];
    EXPECT_EQ(closed["entryTime"], 0);
}

}  // namespace
}  // namespace kelvor
