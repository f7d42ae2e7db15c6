// A banked freight train through the delivered area, played by the runner: Pn 55101 needs a
// banking engine from Dubnice up to Březová. The free engine of the locomotive list comes to
// the locomotive track L_, the dispatcher runs it by hand out into the headshunt 9 and back
// behind the train on track 1, where it couples at the rear (the automatic dispatcher, which
// works the train routes, is off while the train stands there, or it would bring the engine
// itself); the train runs to Březová, is told that the banker may be uncoupled, and the
// automatic dispatcher holds its exit route and uncouples it with Alt+F8 (the refusal while
// an exit route stands is a unit test of the command). The occupancy texts of the tracks and
// the train's state are read from the dump after each step.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string Marks(const nlohmann::json& dump, const std::string& track) {
    return test::ElementNamed(dump, "StationTrack", track)["marks"].get<std::string>();
}

// The train's text, positions from 1.
std::string Text(const nlohmann::json& dump, int from, int to) {
    const auto* train = TrainNumbered(dump, "55101");
    if (train == nullptr) return "(not in the area)";
    const std::string text = (*train)["record"]["text"];
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

bool InLines(const nlohmann::json& list, const std::string& text) {
    return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& line) {
        return line.get<std::string>().find(text) != std::string::npos;
    });
}

TEST(BankingScript, ABankingEngineIsBroughtBehindItsTrainCoupledAndUncoupledAtBrezova) {
    const test::AreaCopy area;
    const test::TempDir& dir = area.dir;
    const auto dump = [&area](const std::string& name) { return area.Dump(name); };
    // Clicks in the 800-pixel layout, as the area's route table gives them: DSL_ (the exit of
    // L_ towards Hradečná) to the headshunt 9, and the headshunt's signal DSe3 to track 1.
    const std::string toHeadshunt = "click middle 326 426\nclick middle 430 419\n";
    const std::string behindTheTrain = "click middle 414 414\nclick middle 329 400\n";
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script, "auto on\nuntil 07:28:10\n" + dump("a.json") + toHeadshunt +
                                "until 07:37:00\nauto off\nuntil 07:38:00\n" + dump("b.json") +
                                behindTheTrain + "until 07:43:00\n" + dump("c.json") +
                                "auto on\nuntil 08:00:00\n" + dump("d.json") + "until 08:08:00\n" +
                                dump("e.json") + "until 08:09:10\n" + dump("f.json") +
                                "until 08:12:00\n" + dump("g.json"));
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--seed", "1", "--day", "1", "--start", "07:26",
                      "--set", "CheckBox6=0", "--script", script}),
              kExitOk);
    const auto read = [&area](const std::string& name) { return area.Read(name); };

    // The free engine has come to L_; 55101 is on its way and needs the banker from Dubnice.
    const auto a = read("a.json");
    EXPECT_EQ(Marks(a, "DL_"), "*=?????");
    EXPECT_TRUE(InLines(a["messages"]["lines"], "VE ST.DUB NA KOL.L_ LOK."));
    EXPECT_EQ(Text(a, 22, 23), "DL");
    EXPECT_EQ(Text(a, 25, 26), "55");

    // The engine waits in the headshunt; the train stands on track 1, the banker not yet on.
    const auto b = read("b.json");
    EXPECT_EQ(Marks(b, "DL_"), "");
    EXPECT_EQ(test::ElementNamed(b, "Siding", "D9")["contents"], "*=?????");
    EXPECT_EQ(Marks(b, "D1"), "@");
    EXPECT_EQ(test::ElementNamed(b, "StationTrack", "D1")["train"],
              (*TrainNumbered(b, "55101"))["slot"]);
    EXPECT_EQ(Text(b, 22, 22), "D");
    EXPECT_EQ(Text(b, 28, 29), "FZ");

    // Coupled at the rear: banking mark "1", 20 m longer, the departure worked out again
    // from the coupling (07:42 + 57 / 8 + 2 minutes).
    const auto c = read("c.json");
    EXPECT_EQ(test::ElementNamed(c, "Siding", "D9")["contents"], "");
    EXPECT_EQ(Marks(c, "D1"), "@");
    EXPECT_EQ(Text(c, 22, 22), "1");
    EXPECT_EQ(Text(c, 25, 26), "57");
    EXPECT_EQ(Text(c, 28, 29), "FP");
    EXPECT_EQ(test::ElementNamed(c, "StationTrack", "D1")["departureText"], "0751");

    // On its way up to Březová with the banker.
    const auto d = read("d.json");
    EXPECT_EQ(Marks(d, "D1"), "");
    EXPECT_EQ(Text(d, 22, 22), "1");

    // At Březová (track 2 carries the banking flag of direction "L") the train stands with
    // its banker, and the automatic dispatcher gives it no exit route before it is uncoupled.
    const auto e = read("e.json");
    EXPECT_EQ(Marks(e, "B2"), "@");
    EXPECT_EQ(test::ElementNamed(e, "StationTrack", "B2")["train"],
              (*TrainNumbered(e, "55101"))["slot"]);
    EXPECT_EQ(Text(e, 22, 22), "1");
    const auto heldAt = [](const nlohmann::json& state, const std::string& signal) {
        for (const auto& h : state["autoDispatcher"]["held"])
            if (h["signal"] == signal) return h["reason"].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(heldAt(e, "BL2"), "odvěšuje se postrk");

    // Told that the banker may go, the dispatcher uncouples it (Alt+F8): the engine stays at
    // the rear (the "S" end of an "L" train), the train is 20 m shorter, ready ("F", "2")
    // without the banking mark, and leaves two minutes on.
    const auto f = read("f.json");
    EXPECT_TRUE(InLines(f["messages"]["notices"], "U VL.55101 JE MOŽNO ODVĚSIT POSTRK."));
    EXPECT_FALSE(InLines(f["messages"]["lines"], "NEJPRVE ZRUŠTE ODJEZDOVOU CESTU!"));
    EXPECT_EQ(f["autoDispatcher"]["bankersDetached"], 1);
    EXPECT_EQ(Marks(f, "B2"), "@*=?????");
    EXPECT_EQ(Text(f, 22, 22), " ");
    EXPECT_EQ(Text(f, 25, 26), "55");
    EXPECT_EQ(Text(f, 28, 29), "F2");
    EXPECT_EQ(test::ElementNamed(f, "StationTrack", "B2")["departureText"], "0811");

    // The train has gone on without it; the engine stands alone on track 2, and the track
    // stays occupied under it (drawn free, it would take a train route onto the engine).
    const auto g = read("g.json");
    EXPECT_EQ(Marks(g, "B2"), "*=?????");
    EXPECT_EQ(test::ElementNamed(g, "StationTrack", "B2")["train"], 0);
    const int section = test::ElementNamed(g, "StationTrack", "B2")["links"][1];
    EXPECT_EQ(g["track"]["TrackSection"][section - 4001]["colour"], 12);
}

}  // namespace
}  // namespace kelvor
