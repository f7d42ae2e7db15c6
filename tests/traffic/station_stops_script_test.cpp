// The runner over the delivered area: the trains that the start of traffic puts on their
// tracks count down and leave at their times, one of them having ended at Březová and
// continuing under its new number; trains run in over the routes of the script stop, count
// down and leave at their times, and one ends and leaves under its new number.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "dump_lookup.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

using test::TrainNumbered;

// Positions 28 and 29 of the train's text: its stand.
std::string StandOf(const nlohmann::json& train) {
    return train["record"]["text"].get<std::string>().substr(27, 2);
}

TEST(StationStopsScript, TrainsStopCountDownAndLeaveOnTime) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script,
                    // 901 on B1 towards Kamenná Lhota, route BL1 onto the line.
                    "until 06:10:05\nclick left 647 154\nclick left 536 140\n"
                    "until 06:10:30\n" +
                        dump("a.json") + "until 06:12:30\n" + dump("b.json") +
                        // 3703 on B2 after it, route BL2 onto the same line.
                        "until 06:14:00\n" + dump("c.json") +
                        // It starts after a drawn wait of up to about a minute.
                        "click left 636 135\nclick left 536 140\n"
                        "until 06:15:30\n" +
                        dump("d.json") + "until 06:19:30\n" + dump("e.json") +
                        // 3904 on A3 towards Zálesná Ves, route AS3 onto the branch, so
                        // that A3 is free; then 902 from Lipník over an entry route into
                        // A3, the track where the branch trains from Zálesná Ves end: the
                        // wrong way for 902.
                        "click left 212 185\nclick left 280 178\n"
                        "until 06:33:00\ntrain 902 AT 3001\nclick left 97 166\nclick left 194 178\n"
                        "until 06:39:10\n" +
                        dump("f.json") + "until 06:40:30\n" + dump("g.json") + "until 07:10:00\n" +
                        dump("h.json"));
    // The start places a few standing trains and every departure draws its start wait: with
    // seed 2 3904 leaves A3 before 902 comes and 3703 leaves within its minute.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "2", "--day", "3",
                      "--start", "06:10", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    // 3702 ended at Březová before the start and stands there as 3703, due at 06:18.
    const auto a = read("a.json");
    EXPECT_EQ(TrainNumbered(a, "3702"), nullptr);
    const auto* continued = TrainNumbered(a, "3703");
    ASSERT_NE(continued, nullptr);
    EXPECT_EQ((*continued)["record"]["text"].get<std::string>().substr(15, 1), "B");
    EXPECT_EQ(StandOf(*continued), "FZ");
    EXPECT_EQ(test::StationTrackNamed(a, "B2")["departureText"], "0618");
    EXPECT_EQ(test::StationTrackNamed(a, "B1")["departureText"], "0613");
    EXPECT_EQ(StandOf(*TrainNumbered(a, "901")), "F3");
    EXPECT_EQ(test::StationTrackNamed(a, "B1")["colour2"], 16);

    const auto b = read("b.json");
    EXPECT_EQ(StandOf(*TrainNumbered(b, "901")), "F1");
    EXPECT_EQ(test::StationTrackNamed(b, "B1")["colour2"], 14);
    EXPECT_EQ(test::StationTrackNamed(b, "B1")["train"], (*TrainNumbered(b, "901"))["slot"]);

    // 901 has left at 06:13 and runs on the line, on time.
    const auto c = read("c.json");
    const auto& left = *TrainNumbered(c, "901");
    EXPECT_EQ(left["record"]["positionCode"].get<int>() / 1000, 6);
    EXPECT_EQ(left["record"]["delay"], 0);
    EXPECT_EQ(test::StationTrackNamed(c, "B1")["train"], 0);

    const auto d = read("d.json");
    EXPECT_EQ(StandOf(*TrainNumbered(d, "3703")), "F3");
    EXPECT_EQ(test::StationTrackNamed(d, "B2")["colour2"], 16);

    const auto e = read("e.json");
    const auto& gone = *TrainNumbered(e, "3703");
    EXPECT_EQ(gone["record"]["positionCode"].get<int>() / 1000, 6) << "left at 06:18";
    EXPECT_EQ(gone["record"]["delay"], 0);
    EXPECT_EQ(test::StationTrackNamed(e, "B2")["train"], 0);

    // 902 runs through Kamenná Lhota towards Březová; A3 leads to Zálesná Ves only: the
    // route is the wrong way, and 902 waits at the home signal with its message once.
    const auto f = read("f.json");
    const auto& waiting = *TrainNumbered(f, "902");
    EXPECT_EQ(test::StationTrackNamed(f, "A3")["train"], waiting["slot"])
        << "announced, not run in";
    EXPECT_EQ(waiting["record"]["positionCode"].get<int>() / 1000, 6);
    const auto h = read("h.json");
    EXPECT_EQ((*TrainNumbered(h, "902"))["record"]["positionCode"].get<int>() / 1000, 6);
    int shown = 0;
    for (const auto& line : h["messages"]["lines"]) {
        if (line.get<std::string>().find("POSTAVENA CESTA NESPRÁVNÝM SMĚREM") != std::string::npos)
            ++shown;
    }
    EXPECT_LE(shown, 1);
}

// On an area without other trains, 3726 from Lipník runs over the routes of the script: it
// stops at Kamenná Lhota and leaves on time, ends at Březová, is booked once there and
// stands as 3727, counts down and leaves at 08:18 on time.
TEST(StationStopsScript, ATrainEndsAndLeavesUnderItsNewNumberOnTime) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    test::WriteFile(dir / "situ04.txt", "");
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(
        script,
        // Into A1, then over AS1 onto the line to Březová.
        "until 07:49:00\ntrain 3726 AT 3001\nclick left 97 166\nclick left 200 159\n"
        "until 07:55:40\n" +
            dump("a.json") + "click left 228 166\nclick left 536 159\nuntil 07:57:00\n" +
            dump("b.json") +
            // From the line into B1, where it ends.
            "click left 582 166\nclick left 676 159\nuntil 08:15:30\n" + dump("c.json") +
            // Out over BL1 onto the line back to Kamenná Lhota.
            "click left 647 154\nclick left 536 140\nuntil 08:17:30\n" + dump("d.json") +
            "until 08:20:00\n" + dump("e.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--day", "3",
                      "--start", "07:45", "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    const auto a = read("a.json");
    const auto* stopping = TrainNumbered(a, "3726");
    ASSERT_NE(stopping, nullptr);
    EXPECT_EQ(test::StationTrackNamed(a, "A1")["train"], (*stopping)["slot"]);
    EXPECT_EQ(test::StationTrackNamed(a, "A1")["departureText"], "0756");
    EXPECT_EQ(StandOf(*stopping), "F1");
    EXPECT_EQ(test::StationTrackNamed(a, "A1")["colour2"], 14);

    const auto b = read("b.json");
    const auto& running = *TrainNumbered(b, "3726");
    EXPECT_EQ(running["record"]["positionCode"].get<int>() / 1000, 6) << "left A1 at 07:56";
    EXPECT_EQ(running["record"]["delay"], 0);
    EXPECT_EQ(test::StationTrackNamed(b, "A1")["train"], 0);

    const auto c = read("c.json");
    EXPECT_EQ(TrainNumbered(c, "3726"), nullptr) << "ended at Březová";
    const auto* continued = TrainNumbered(c, "3727");
    ASSERT_NE(continued, nullptr);
    EXPECT_EQ(test::StationTrackNamed(c, "B1")["train"], (*continued)["slot"]);
    EXPECT_EQ(test::StationTrackNamed(c, "B1")["departureText"], "0818");
    EXPECT_EQ(StandOf(*continued), "F3");
    EXPECT_EQ(test::StationTrackNamed(c, "B1")["colour2"], 16);
    EXPECT_EQ((*continued)["record"]["text"].get<std::string>().substr(22, 1), "L");
    EXPECT_EQ(c["score"]["possible"], 15) << "3726 booked once";
    EXPECT_EQ(c["score"]["achieved"], 15);
    EXPECT_EQ((*continued)["record"]["points"], 15) << "3727 starts an account of its own";

    const auto d = read("d.json");
    EXPECT_EQ(StandOf(*TrainNumbered(d, "3727")), "F1");
    EXPECT_EQ(test::StationTrackNamed(d, "B1")["colour2"], 14);

    const auto e = read("e.json");
    const auto& gone = *TrainNumbered(e, "3727");
    EXPECT_EQ(gone["record"]["positionCode"].get<int>() / 1000, 6) << "left B1 at 08:18";
    EXPECT_EQ(gone["record"]["delay"], 0);
    EXPECT_EQ(test::StationTrackNamed(e, "B1")["train"], 0);
    EXPECT_EQ(e["score"]["possible"], 15);
}

}  // namespace
}  // namespace kelvor
