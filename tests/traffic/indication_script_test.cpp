// The runner as the dispatcher uses it: two routes in a row through Kamenná Lhota, the
// aspects of both signals in the dump and in the signal view shown for the home signal, and
// the home signal back at its base aspect when the exit's route is cancelled.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

const nlohmann::json* SignalNamed(const nlohmann::json& dump, const std::string& name) {
    for (const auto& s : dump["interlocking"]["signals"]) {
        if (s["name"] == name) return &s;
    }
    return nullptr;
}

TEST(AspectScript, TheDumpAndTheSignalViewShowTheAspectsOfAChainOfRoutes) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    test::WriteFile(dir / "situ04.txt", "");
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script,
                    "wait 10\n"
                    // AS -> A1, then AS1 -> AB1
                    "click left 97 166\nclick left 200 159\nwait 300\n"
                    "click left 228 166\nclick left 329 159\nwait 1200\n"
                    // the pointer rests on AS: its view
                    "move 97 166\nwait 20\n"
                    "dump " +
                        (dir / "a.json").string() +
                        "\n"
                        "release 1004\nwait 100\n"
                        "dump " +
                        (dir / "b.json").string() + "\n");
    ASSERT_EQ(
        test::RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--set", "CheckBox6=0", "--set", "CheckBox2=1", "--script", script}),
        kExitOk);
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    const auto* as = SignalNamed(a, "AS");
    const auto* as1 = SignalNamed(a, "AS1");
    ASSERT_NE(as, nullptr);
    ASSERT_NE(as1, nullptr);
    EXPECT_EQ((*as)["aspectCode"], "66");
    EXPECT_EQ((*as)["nextSignal"], 4);
    // the exit at 60 km/h, its line free ahead
    EXPECT_EQ((*as1)["aspectCode"], "6T");
    const auto& view = a["interlocking"]["signalView"];
    EXPECT_EQ(view["kind"], 1);
    EXPECT_EQ(view["index"], 2);
    EXPECT_EQ(view["blinkingCount"], 1) << "the yellow of 60 km/h ahead blinks";

    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_EQ((*SignalNamed(b, "AS"))["aspectCode"], "60");
    EXPECT_EQ(b["track"]["Signal"][3]["aspectCode"], "00");
}

}  // namespace
}  // namespace kelvor
