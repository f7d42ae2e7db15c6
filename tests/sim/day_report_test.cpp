/*
 * Checks the day report's figures in three steps: penalty totals read from a diary, the text made
 * from a report object built by hand, and the reports of whole runs. The first two need no
 * simulator run. The last one runs the same start twice, without and then with the automatic
 * dispatcher, each time in its own copy of the data files, so that the switch is the one
 * difference in the settings. Its report is then set against the state dump of the same run, field
 * by field where both keep the same count.
 */
#include "sim/auto/day_report.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/run_sim.h"
#include "test_support.h"

namespace kelvor {
namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(test::ReadFile(file));
}

// The last "START PROGRAMU" opens the part that counts, so the 8 points before it must not appear.
// Numbers are replaced by "#", which puts trains 903 and 41106 under one cause with 2 entries and
// 6 + 12 = 18 points. The arrival line carries no points and makes no cause, which leaves two.
TEST(DayReport, PenaltiesAreCountedByCauseFromTheLastRunOfTheDiary) {
    test::TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the diary is complete
    // on disk before it is read. Binary mode keeps the \r\n endings as written on every platform.
    std::ofstream(dir / "denik.txt", std::ios::binary)
        << "START PROGRAMU\r\n"
        << "08:01:00>U VL.903 SE V OBLASTI ZVYSILO ZPOZDENI O 4 MIN. (-8 b.)\r\n"
        << "START PROGRAMU\r\n"
        << "08:02:00>U VL.903 SE V OBLASTI ZVYSILO ZPOZDENI O 3 MIN. (-6 b.)\r\n"
        << "08:03:00>VL.55101 ZASTAVEN NA NAVESTIDLE AL KLH (-3 b.)\r\n"
        << "08:04:00>U VL.41106 SE V OBLASTI ZVYSILO ZPOZDENI O 12 MIN. (-12 b.)\r\n"
        << "08:05:00>VL.903 PRIJEL\r\n";
    const auto causes = PenaltiesFromDiary(dir / "denik.txt");
    ASSERT_EQ(causes.size(), 2u);
    const auto find = [&](std::string_view cause) {
        for (const PenaltyCause& p : causes)
            if (p.cause == cause) return p;
        // This marks the test as failed but lets it go on; the empty cause returned then fails the
        // comparisons as well.
        ADD_FAILURE() << "no cause " << cause;
        return PenaltyCause{};
    };
    const PenaltyCause delay = find("U VL.# SE V OBLASTI ZVYSILO ZPOZDENI O # MIN.");
    EXPECT_EQ(delay.count, 2);
    EXPECT_EQ(delay.points, 18);
    const PenaltyCause stop = find("VL.# ZASTAVEN NA NAVESTIDLE AL KLH");
    EXPECT_EQ(stop.count, 1);
    EXPECT_EQ(stop.points, 3);
    // A diary that does not exist gives an empty list, not an error.
    EXPECT_TRUE(PenaltiesFromDiary(dir / "none.txt").empty());
}

// Forty minutes of the delivered area from 08:00 with the automatic dispatcher: the
// locomotive that comes from E to end at D is given a track there and stands on it as a
// locomotive once its trip is done, the report adds up, and without the dispatcher the same
// locomotive still waits at the entry signal.
// The report's figures with a fraction read as the desk writes them: the score's share exactly
// as the score field shows it, the wall time with a decimal comma.
TEST(DayReport, TheTextWritesFractionsWithTheDesksDecimalComma) {
    struct Case {
        int achieved;
        int possible;
        double wall;
        std::string_view score;
        std::string_view time;
    };
    // 209 / 228 is 91.666... percent and must read 91,66: the share is cut off after two decimals,
    // not rounded. With nothing possible it reads 0,00 instead of dividing by zero. The wall time
    // keeps two decimals too, so 0.5 becomes 0,50.
    constexpr std::array cases = {
        Case{228, 228, 52.144, "skóre:                   228 / 228 (100,00%)", "52,14 s"},
        Case{209, 228, 0.5, "skóre:                   209 / 228 (91,66%)", "0,50 s"},
        Case{0, 0, 7.0, "skóre:                   0 / 0 (0,00%)", "7,00 s"},
    };
    for (const Case& c : cases) {
        nlohmann::json r = {{"timeOfDay", "24:00:00"},
                            {"timetableTrainsNotReleased", nlohmann::json::array()},
                            {"timetableTrainsNotEntered", nlohmann::json::array()},
                            {"trainsWaiting", nlohmann::json::array()},
                            {"delayGainedMinutes", {{"total", 0}, {"largest", 0}}},
                            {"penaltiesByCause", nlohmann::json::array()},
                            {"score", {{"achieved", c.achieved}, {"possible", c.possible}}},
                            {"wallSeconds", c.wall}};
        // These counts do not matter to the case, but the report object gets them all the same, as
        // whole numbers without a fraction.
        for (const char* count :
             {"trainsPlacedAtStart", "trainsReleased", "trainsLeftArea", "trainsEndedInArea",
              "trainsInArea", "timetableTrainsEntered", "extraTrainsEntered", "extraTrainInterval",
              "timetableTrainsHandedOver", "extraTrainsHandedOver", "routesSelected",
              "consentsGiven", "ticks"})
            r[count] = 0;
        const std::string text = DayReportText(r);
        EXPECT_NE(text.find(c.score), std::string::npos) << text;
        EXPECT_NE(text.find("čas běhu:                " + std::string(c.time)), std::string::npos)
            << text;
        // From the score to the end of the text no decimal point may be left; dots further up are
        // not looked at. If the score line were missing, this search would find nothing and pass,
        // but the search for the score above would have failed.
        EXPECT_EQ(text.find('.', text.find("skóre:")), std::string::npos) << text;
    }
}

TEST(DayReport, TheAutomaticDispatcherBringsATrainInAndTheReportAddsUp) {
    // The results go out through the two references, because the directory with the files is
    // deleted when the lambda returns. With --check a broken invariant ends the run with another
    // status, so kExitOk also says that the rules held at every tick.
    const auto run = [](bool autoDispatch, nlohmann::json& report, nlohmann::json& state) {
        test::TempDir dir;
        for (const auto& f : std::filesystem::directory_iterator(
                 std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04"))
            std::filesystem::copy_file(f.path(), dir / f.path().filename());
        std::vector<std::string> args = {"--dir",
                                         dir.path().string(),
                                         "--seed",
                                         "1",
                                         "--start",
                                         "08:00",
                                         "--set",
                                         "SpinEdit2=3",
                                         "--until",
                                         "08:40:00",
                                         "--check",
                                         "--report",
                                         (dir / "r.json").string(),
                                         "--dump",
                                         (dir / "d.json").string()};
        if (autoDispatch) args.push_back("--auto");
        // Standard output is collected only around the run, so that the printed report can be
        // searched for its heading and time.
        testing::internal::CaptureStdout();
        const int status = test::RunSim(args);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, kExitOk);
        EXPECT_NE(printed.find("Denní zpráva (08:40:00)"), std::string::npos) << printed;
        report = ReadJson(dir / "r.json");
        state = ReadJson(dir / "d.json");
    };
    // Gives 0 for a number that is not in the train table, which is how the second run shows that
    // the train is gone.
    const auto positionOf = [](const nlohmann::json& state, std::string_view number) {
        for (const auto& t : state["trains"])
            if (t["number"] == number) return t["record"]["positionCode"].get<int>();
        return 0;
    };
    // Goes from the train number to its slot and from the slot to the station track that records
    // it. An empty track records 0, so without the slot != 0 test an unknown train would seem to
    // stand on the first empty track.
    const auto trackOf = [](const nlohmann::json& state, std::string_view number) {
        int slot = 0;
        for (const auto& t : state["trains"])
            if (t["number"] == number) slot = t["slot"].get<int>();
        for (const auto& t : state["track"]["StationTrack"])
            if (slot != 0 && t["train"] == slot) return t["name"].get<std::string>();
        return std::string();
    };
    const auto waitsAt = [](const nlohmann::json& report, std::string_view number) {
        for (const auto& w : report["trainsWaiting"])
            if (w["train"] == number) return w["signal"].get<std::string>();
        return std::string();
    };

    nlohmann::json report, state;
    run(false, report, state);
    // The locomotive is still on the line after forty minutes; the rest of the comparison rests on
    // this, so the test stops here if it fails.
    ASSERT_EQ(positionOf(state, "71003"), 6007) << "on the line D-E at the start";
    EXPECT_EQ(trackOf(state, "71003"), "");
    EXPECT_EQ(waitsAt(report, "71003"), "DL");
    EXPECT_EQ(state["autoDispatcher"]["on"], false);
    // Without consent at the desk the trains handed to the neighbour stations wait there.
    EXPECT_GE(report["timetableTrainsHandedOver"].get<int>(), 1);
    EXPECT_EQ(report["timetableTrainsEntered"], 0);
    EXPECT_TRUE(report["timetableTrainsNotReleased"].empty()) << report;
    EXPECT_FALSE(report["timetableTrainsNotEntered"].empty()) << report;

    // Overwrites both objects, so from here on they describe the run with the dispatcher.
    run(true, report, state);
    // It runs in onto the locomotive track and, its trip done, stands there as a
    // locomotive: it has left the train table and the report counts it as ended here.
    EXPECT_EQ(positionOf(state, "71003"), 0) << "no longer a train";
    EXPECT_EQ(waitsAt(report, "71003"), "");
    std::string marks;
    for (const auto& t : state["track"]["StationTrack"])
        if (t["name"] == "DL_") marks = t["marks"].get<std::string>();
    // Searched for as a part, since other marks may stand on the same track. If DL_ were not
    // found, marks would stay empty and the check would fail.
    EXPECT_NE(marks.find("*=?????"), std::string::npos) << marks;
    EXPECT_GE(state["autoDispatcher"]["enginesChanged"], 1);
    EXPECT_GE(report["trainsEndedInArea"], 1);
    EXPECT_GE(state["autoDispatcher"]["routesSelected"], 1);
    // Every train that was placed or released has left, ended or is still here: 5 placed and 7
    // released, with 4 gone and 2 ended, must leave 6.
    EXPECT_EQ(report["trainsInArea"],
              report["trainsPlacedAtStart"].get<int>() + report["trainsReleased"].get<int>() -
                  report["trainsLeftArea"].get<int>() - report["trainsEndedInArea"].get<int>());
    EXPECT_EQ(report["ticks"], state["driver"]["ticksRun"]);
    EXPECT_TRUE(report["timetableTrainsNotReleased"].empty()) << report;
    EXPECT_GE(report["timetableTrainsEntered"].get<int>(), 1);
    EXPECT_EQ(report["timetableTrainsEntered"], state["traffic"]["releasedTrains"]);
    EXPECT_EQ(report["extraTrainsEntered"], state["traffic"]["releasedExtraTrains"]);
    EXPECT_EQ(report["timetableTrainsHandedOver"], state["traffic"]["handedOverTrains"]);
    EXPECT_EQ(report["extraTrainInterval"], state["run"]["ExtraTrainInterval"]);
    EXPECT_EQ(report["score"]["achieved"], state["score"]["achieved"]);
    // The values of some of these, such as the wall time, change from run to run, so only their
    // presence is checked.
    for (const char* field :
         {"trainsReleased", "delayGainedMinutes", "penaltiesByCause", "wallSeconds", "score"})
        EXPECT_TRUE(report.contains(field)) << field;
}

}  // namespace
}  // namespace kelvor
