// The runner over the first 25 minutes of a morning on the delivered area:
// tab VLAKY lists every train in the area once, the trains placed at the start and those
// that entered since.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

std::string Trimmed(const std::string& s) {
    const auto from = s.find_first_not_of(' ');
    const auto to = s.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

TEST(TrainEventsRun, TabVlakyListsEveryTrainInTheAreaOnce) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    ASSERT_EQ(test::RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1",
                            "--start", "08:00", "--until", "08:25:00", "--auto", "--dump",
                            (dir / "d.json").string()}),
              kExitOk);
    const auto d = nlohmann::json::parse(test::ReadFile(dir / "d.json"));
    EXPECT_EQ(d["infoPanel"]["selectedTab"], 1);
    std::set<std::string> keys;
    std::set<std::string> listed;
    for (const auto& column : d["infoPanel"]["trainEvents"]) {
        for (const auto& item : column) {
            const std::string text = item.get<std::string>();
            // A key (time and number) is listed once: a refresh replaces the item.
            EXPECT_TRUE(keys.insert(text.substr(0, 9)).second) << text;
            listed.insert(Trimmed(text.substr(4, 5)));
        }
    }
    std::set<std::string> present;
    for (const auto& train : d["trains"])
        present.insert(Trimmed(train["number"].get<std::string>()));
    // Fewer trains than the three columns hold: none was pushed out.
    ASSERT_LE(present.size(), 18u);
    EXPECT_GE(present.size(), 5u) << "the start placed the morning's trains";
    EXPECT_EQ(listed, present);
    // A train that entered during the run, after the trains placed at the start, is
    // listed too.
    const std::string diary = test::ReadFile(dir / "denik.txt");
    int entered = 0;
    for (std::size_t at = diary.find(">VL."); at != std::string::npos;
         at = diary.find(">VL.", at + 1)) {
        const std::size_t end = diary.find(' ', at);
        if (end == std::string::npos || diary.compare(end, 10, " VSTUPUJE ") != 0) continue;
        const std::string number = diary.substr(at + 4, end - at - 4);
        if (!present.contains(number)) continue;
        EXPECT_TRUE(listed.contains(number)) << number;
        ++entered;
    }
    EXPECT_GE(entered, 1) << diary;
}

}  // namespace
}  // namespace kelvor
