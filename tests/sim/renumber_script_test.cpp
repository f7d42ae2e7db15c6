// The runner on the delivered area: the dispatcher opens the renumbering panel from the
// station track menu's ČÍS. on the train at track 1 of Kamenná Lhota, types a number and
// presses "Použít": the number of another train in the area is refused, a number of the
// timetable renumbers the train, which the information line then knows by it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "dump_lookup.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "sim/script.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;
using test::TrainNumbered;

TEST(RenumberScript, TypeTakesOneWord) {
    for (const auto& [line, parses] :
         {std::pair{"type 3640", true}, std::pair{"type", false}, std::pair{"type 36 40", false}}) {
        Script script;
        std::string error;
        EXPECT_EQ(ParseScript("s.txt", line, script, error), parses) << line << ": " << error;
    }
}

TEST(RenumberScript, ATrainIsRenumberedByThePanelAndADuplicateRefused) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Track A1's number box is at (205, 158); ČÍS. is the menu's fourth item, VLAK its first.
    const std::string open = "click right 210 159\nclick left 121 53\n";
    test::WriteFile(dir / "s.txt", "until 08:01:00\n" + open + "type 903\npress Použít\ndump " +
                                       at("duplicate.json") + "\n" + open +
                                       "type 3640\npress Použít\nclick right 210 159\nclick left "
                                       "121 20\ndump " +
                                       at("renumbered.json") + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--script", at("s.txt")}),
              kExitOk);

    const auto duplicate = nlohmann::json::parse(test::ReadFile(dir / "duplicate.json"));
    const int slot = duplicate["track"]["StationTrack"][0]["train"];
    ASSERT_NE(slot, 0) << "a train stands on A1 at 08:01";
    std::string number;
    for (const auto& t : duplicate["trains"]) {
        if (t["slot"] == slot) number = t["number"];
    }
    ASSERT_NE(number, "903");
    ASSERT_NE(TrainNumbered(duplicate, "903"), nullptr) << "R 903 is in the area";
    EXPECT_EQ(duplicate["messages"]["lines"][0], "DUPLICITNÍ ČÍSLO VLAKU.");

    const auto renumbered = nlohmann::json::parse(test::ReadFile(dir / "renumbered.json"));
    EXPECT_EQ(TrainNumbered(renumbered, number), nullptr);
    const auto* train = TrainNumbered(renumbered, "3640");
    ASSERT_NE(train, nullptr);
    EXPECT_EQ((*train)["slot"], slot) << "the same train on the same track";
    const std::string info = renumbered["messages"]["status"][0];
    EXPECT_NE(info.find(" 3640 ("), std::string::npos) << info;
    EXPECT_EQ(renumbered["score"]["achieved"], duplicate["score"]["achieved"])
        << "a renumbering costs nothing";
}

}  // namespace
}  // namespace kelvor
