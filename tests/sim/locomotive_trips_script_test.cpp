// The runner on the delivered area: at 07:29 the banking engine for Pn 55101, a free engine
// ("?????"), stands alone on the locomotive track L_ of Dubnice. ČÍS. of the station track
// menu asks for its destination; a click on Dubnice itself finds no trip, a click on Kamenná
// Lhota sends it as Lv 73001 (from Hradečná over Dubnice and Březová); a free engine has no
// number to give the trip as its locomotive.
#include <gtest/gtest.h>

#include <filesystem>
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

bool Shown(const nlohmann::json& dump, const std::string& text) {
    for (const auto& line : dump["messages"]["lines"]) {
        if (line == text) return true;
    }
    return false;
}

TEST(LocomotiveTripsScript, ALocomotiveIsSentOnATripTowardsTheClickedStation) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Track L_ of Dubnice has its number box at (351, 418), ČÍS. is the menu's fourth item;
    // the labels of Dubnice and Kamenná Lhota are at (350, 362) and (210, 92).
    const std::string ask = "click right 356 419\nclick left 121 53\n";
    test::WriteFile(dir / "s.txt", "until 07:29:00\n" + ask + "dump " + at("asked.json") +
                                       "\nclick left 370 368\ndump " + at("none.json") + "\n" +
                                       ask + "click left 230 98\ndump " + at("trip.json") + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "07:27", "--script", at("s.txt")}),
              kExitOk);

    const auto asked = nlohmann::json::parse(test::ReadFile(dir / "asked.json"));
    const auto& before = asked["track"]["StationTrack"][10];
    ASSERT_EQ(before["name"], "DL_");
    ASSERT_EQ(before["marks"], "*=?????") << "the banking engine stands there alone";
    EXPECT_EQ(asked["traffic"]["pendingLocomotiveTrip"], 11);
    EXPECT_TRUE(asked["traffic"]["locomotiveDestinationAwaited"]);

    const auto none = nlohmann::json::parse(test::ReadFile(dir / "none.json"));
    EXPECT_TRUE(Shown(none, "VHODNÁ TRASA NEBYLA NALEZENA."));
    EXPECT_EQ(none["track"]["StationTrack"][10]["marks"], "*=?????");
    EXPECT_FALSE(none["traffic"]["locomotiveDestinationAwaited"]);

    const auto trip = nlohmann::json::parse(test::ReadFile(dir / "trip.json"));
    const auto* train = TrainNumbered(trip, "73001");
    ASSERT_NE(train, nullptr);
    const auto& track = trip["track"]["StationTrack"][10];
    EXPECT_EQ(track["marks"], "@");
    EXPECT_EQ((*train)["slot"], track["train"]);
    EXPECT_EQ(track["departureText"], "0731");
    const std::string text = (*train)["record"]["text"];
    EXPECT_EQ(text.substr(17, 1), "A") << "it ends at Kamenná Lhota";
    EXPECT_EQ(text.substr(27, 2), "F2");
    EXPECT_EQ(text.substr(30, 5), "     ") << "no locomotive number is handed on";
    EXPECT_EQ(trip["traffic"]["onDemandCursor"], 154) << "the next search goes on after it";
    bool listed = false;
    for (const auto& column : trip["infoPanel"]["trainEvents"]) {
        for (const auto& item : column)
            listed = listed || item.get<std::string>().substr(4, 5) == "73001";
    }
    EXPECT_TRUE(listed) << "the train list shows the trip";
}

}  // namespace
}  // namespace kelvor
