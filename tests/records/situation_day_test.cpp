// Situations of a busy day of the delivered area, saved and restored through the runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "sim/script.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

std::string Record(const test::TempDir& dir, char letter) {
    return test::ReadFile(dir / "ZAZN" / (std::string("ZAZ_04") + letter + ".338"));
}

// Two records hold the same situation: equal bytes, apart from the random digits of the
// check line (every second one, from the second).
void ExpectSameSituation(const std::string& a, const std::string& b) {
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 18u);
    const std::size_t blocks = a.size() - 18;
    std::size_t first = 0;
    while (first < blocks && a[first] == b[first])
        ++first;
    EXPECT_EQ(first, blocks) << "the blocks differ from byte " << first;
    for (std::size_t i = blocks; i < a.size(); ++i) {
        if ((i - blocks) % 2 == 1 && i < a.size() - 2) continue;
        EXPECT_EQ(a[i], b[i]) << "check line byte " << i - blocks;
    }
}

// The dump without what belongs to the program and the desk rather than to the situation:
// the driver (ticks of this run, seed option), the pointer, the automatic dispatcher of the
// runner, the clock value of the last periodic save (counted from each run's start) and
// the real time of the computer as last read.
nlohmann::json SituationOf(const std::filesystem::path& dump) {
    nlohmann::json d = nlohmann::json::parse(test::ReadFile(dump));
    for (const char* key : {"driver", "mouse", "autoDispatcher", "check", "realTime", "date"})
        d.erase(key);
    d["run"].erase("LastAutosave");
    return d;
}

std::string FirstDifference(const nlohmann::json& a, const nlohmann::json& b) {
    const nlohmann::json patch = nlohmann::json::diff(a, b);
    return patch.empty() ? std::string() : patch.front().dump().substr(0, 300);
}

TEST(SituationDay, ARestoredSituationIsTheSavedOneAndGoesOnAsTheSavedRunDid) {
    test::TempDir dir;
    test::CopyDataFiles(KELVOR_SOURCE_DATA_DIR "/04", dir.path());
    std::filesystem::create_directories(dir / "ZAZN");
    // Speed 3, parked repair wagons, automatic closures of station and line tracks; the
    // automatic dispatcher sets routes until the last save, then the desk is left alone.
    const std::vector<std::string> day = {"--start", "08:00",          "--seed", "3",
                                          "--set",   "SpinEdit2=3",    "--set",  "CheckBox3=1",
                                          "--set",   "ComboBox2=1",    "--set",  "ComboBox3=1",
                                          "--auto",  "--no-data-check"};
    const auto file = [&](const std::string& name) { return (dir / name).string(); };
    test::WriteFile(dir / "day.txt", "until 08:05:00\nsave\ndump " + file("A.json") +
                                         "\nuntil 08:20:00\nsave\ndump " + file("B.json") +
                                         "\nuntil 08:40:00\nsave\ndump " + file("C.json") +
                                         "\nauto off\nuntil 09:40:00\ndump " + file("end.json") +
                                         "\n");
    std::vector<std::string> args = {"--dir", dir.path().string(), "--script", file("day.txt")};
    args.insert(args.end(), day.begin(), day.end());
    ASSERT_EQ(RunSim(args), kExitOk);

    // The saved moments hold traffic: trains in the area, routes set, the repair wagons and
    // the planned closure of a line track.
    const nlohmann::json atA = SituationOf(dir / "A.json");
    EXPECT_GT(atA["trains"].size(), 3u);
    int routes = 0;
    for (const auto& slot : atA["interlocking"]["routes"]["train"])
        routes += slot["text"] != "*" ? 1 : 0;
    EXPECT_GT(routes, 0);
    EXPECT_NE(atA["trainMovement"]["closureTrack"], 0);
    EXPECT_NE(test::ReadFile(dir / "A.json").find("SPR"), std::string::npos);

    // Each record restored into a fresh run is the saved situation, and saved again it
    // gives the same record.
    char next = 'D';
    for (const char letter : {'A', 'B', 'C'}) {
        SCOPED_TRACE(letter);
        const std::string dump = file(std::string("restored-") + letter + ".json");
        test::WriteFile(dir / "again.txt", "dump " + dump + "\nsave\n");
        ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--restore",
                          std::string(1, letter), "--script", file("again.txt")}),
                  kExitOk);
        const nlohmann::json saved = SituationOf(dir / (std::string(1, letter) + ".json"));
        const nlohmann::json restored = SituationOf(dump);
        EXPECT_EQ(FirstDifference(saved, restored), "");
        ExpectSameSituation(Record(dir, letter), Record(dir, next));
        ++next;
    }

    // The run restored from the last record goes on for an hour exactly as the saved run.
    test::WriteFile(dir / "hour.txt", "until 09:40:00\ndump " + file("restored-end.json") + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--restore", "C", "--script",
                      file("hour.txt")}),
              kExitOk);
    EXPECT_EQ(
        FirstDifference(SituationOf(dir / "end.json"), SituationOf(dir / "restored-end.json")), "");

    // A record of this area does not load into another one.
    test::TempDir other;
    test::WriteFixtureArea(other.path());
    std::filesystem::create_directories(other / "ZAZN");
    test::WriteFile(other / "ZAZN" / "ZAZ_04A.338", Record(dir, 'A'));
    EXPECT_EQ(RunSim({"--dir", other.path().string(), "--no-data-check", "--restore", "A",
                      "--ticks", "10"}),
              kExitDataNotLoaded);
    const std::string diary = test::ReadFile(other / "denik.txt");
    EXPECT_NE(diary.find("SOUBOR ZAZN/ZAZ_04A.338 NELZE NACIST: ZAZNAM PATRI K JINE OBLASTI"),
              std::string::npos)
        << diary;
}

// A record is laid out for the screen width it was saved in: the next start takes that
// width, and refuses the record where the width cannot be had.
TEST(SituationDay, ARecordBringsItsScreenWidth) {
    test::TempDir dir;
    test::CopyDataFiles(KELVOR_SOURCE_DATA_DIR "/04", dir.path());
    std::filesystem::create_directories(dir / "ZAZN");
    const std::string where = dir.path().string();
    const auto file = [&](const std::string& name) { return (dir / name).string(); };
    // Saved at the end of a run in the 800-pixel mode, then in the wide one.
    for (const char* wide : {"CheckBox6=0", "CheckBox6=1"}) {
        ASSERT_EQ(RunSim({"--dir", where, "--no-data-check", "--start", "08:00", "--seed", "1",
                          "--set", wide, "--set", "CheckBox8=1", "--until", "08:01:00"}),
                  kExitOk);
    }
    const auto widthAfterRestore = [&](char letter) {
        const std::string dump = file(std::string("restored-") + letter + ".json");
        EXPECT_EQ(RunSim({"--dir", where, "--no-data-check", "--restore", std::string(1, letter),
                          "--ticks", "3", "--dump", dump}),
                  kExitOk);
        return nlohmann::json::parse(test::ReadFile(dump))["driver"]["screenWidth"];
    };
    EXPECT_EQ(widthAfterRestore('A'), 800);
    EXPECT_EQ(widthAfterRestore('B'), 960);

    std::filesystem::remove(dir / "SO960_04.DAT");
    EXPECT_EQ(RunSim({"--dir", where, "--no-data-check", "--restore", "B", "--ticks", "3"}),
              kExitDataNotLoaded);
    EXPECT_NE(test::ReadFile(dir / "denik.txt")
                  .find("SOUBOR ZAZN/ZAZ_04B.338 NELZE NACIST: ZAZNAM JE ULOZEN PRO JINOU SIRKU"),
              std::string::npos);
}

TEST(SituationDay, TheRunnerTakesARecordLetterAndASaveCommand) {
    const auto restore = [](const std::string& value, std::string& error) {
        RunnerOptions options;
        const bool ok = ParseRunnerArguments({"--restore", value}, options, error);
        return ok ? options.restore : std::nullopt;
    };
    std::string error;
    EXPECT_EQ(restore("B", error), 'B');
    EXPECT_EQ(restore("latest", error), '@');
    for (const char* bad : {"b", "AB", "", "1"}) {
        EXPECT_EQ(restore(bad, error), std::nullopt) << bad;
        EXPECT_EQ(error, "--restore takes a record letter A..Z or latest");
    }
    Script script;
    EXPECT_TRUE(ParseScript("s.txt", "save\n", script, error));
    EXPECT_EQ(script.commands.at(0).op, ScriptOp::Save);
    EXPECT_FALSE(ParseScript("s.txt", "save A\n", script, error));
    EXPECT_EQ(error, "s.txt:1: save takes nothing after it");
}

}  // namespace
}  // namespace kelvor
