// The runner's offer command on the delivered area: Lipník (station 1, box at (4, 104))
// offers 3610, a click on "A" lets it in and it runs up to the home signal of Kamenná
// Lhota; Ostrovec (station 3, box at (840, 422) on the wide screen) offers 3609, a click on
// "N" refuses it, and it is offered again two minutes later.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::RunSim;

// A file that was not written reads as an empty string, on which parse throws, so a missing dump
// fails the test here.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(test::ReadFile(file));
}

// Stations count from 1 as in the offer command, the JSON array from 0: station 3 is element 2.
// The reference points into the dump, which must outlive it.
const nlohmann::json& Station(const nlohmann::json& dump, int index) {
    return dump["track"]["NeighbourStation"][static_cast<std::size_t>(index - 1)];
}

TEST(NeighbourScript, AnOfferIsLetInByAClickOnAAndComesAgainAfterAClickOnN) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    test::WriteFile(dir / "situ04.txt", "");  // no trains from the timetable at the start
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Both clicks are offsets from the station boxes: 4 + 40 = 44 falls on "A", 840 + 52 = 892 on
    // "N", each 5 below the box's top (104 + 5 = 109, 422 + 5 = 427). The first dump has to come
    // before them, as an answer clears the offer.
    test::WriteFile(dir / "s.txt",
                    "wait 50\n"
                    "offer 1 3610\n"
                    "offer 3 3609\n"
                    "wait 20\n"
                    "dump " +
                        at("offered.json") + "\nshot " + at("offered.png") +
                        "\n"
                        "click left 44 109\n"
                        "click left 892 427\n"
                        "wait 20\n"
                        "dump " +
                        at("answered.json") + "\nshot " + at("answered.png") +
                        "\n"
                        "until 08:02:30\n"
                        "dump " +
                        at("again.json") + "\nshot " + at("again.png") +
                        "\n"
                        "until 08:08:00\n"
                        "dump " +
                        at("signal.json") + "\nshot " + at("signal.png") + "\n");
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--script", at("s.txt")}),
              kExitOk);
    for (const char* shot : {"offered.png", "answered.png", "again.png", "signal.png"})
        EXPECT_TRUE(std::filesystem::exists(dir / shot)) << shot;

    const auto offered = ReadJson(dir / "offered.json");
    EXPECT_EQ(Station(offered, 1)["flags"].get<int>() & 0x01, 0x01);
    // Five characters of right-aligned number, a blank, then the time as HHMM.
    EXPECT_EQ(Station(offered, 1)["entries"][0].get<std::string>().substr(0, 10), " 3610 0805");
    EXPECT_EQ(Station(offered, 3)["flags"].get<int>() & 0x01, 0x01);

    const auto answered = ReadJson(dir / "answered.json");
    const auto& blocks = answered["track"]["LineBlock"];
    // The train's slot number, kept to recognise the same train in the last dump.
    const int train = blocks[0]["blockTrain"];
    ASSERT_NE(train, 0) << "3610 is on the first block of the line";
    EXPECT_EQ(blocks[0]["colour"], 12);
    EXPECT_EQ(answered["track"]["LineTrack"][0]["trainList"][0], train);
    // The departure empties the queue slot, leaving a blank number.
    EXPECT_EQ(Station(answered, 1)["entries"][0], "     ");
    // Due 08:05: it enters the block at its minute, 15 s later as it calls at halts.
    EXPECT_GE(blocks[0]["entryTime"].get<int>(), 650 + 5 * 600 + 150);
    // The clock runs ten units a second, so the bounds are 3800 and 3860: six seconds of leeway.
    EXPECT_LE(blocks[0]["entryTime"].get<int>(), 650 + 5 * 600 + 150 + 60);
    const int refusedAt = answered["run"]["SimClock"];
    EXPECT_EQ(Station(answered, 3)["flags"].get<int>() & 0x07, 0);
    // A timer still ahead of the clock holds the next offer back, while the refused train keeps
    // its slot.
    EXPECT_GT(Station(answered, 3)["timer"].get<int>(), refusedAt);
    EXPECT_EQ(Station(answered, 3)["entries"][0].get<std::string>().substr(0, 5), " 3609");

    // The refusal fell just after 08:00 and the wait is two minutes, so 08:02:30 leaves some
    // seconds to spare.
    const auto again = ReadJson(dir / "again.json");
    EXPECT_EQ(Station(again, 3)["flags"].get<int>() & 0x01, 0x01) << "offered again";

    const auto signal = ReadJson(dir / "signal.json");
    const auto& now = signal["track"]["LineBlock"];
    // Having entered soon after 08:05:15, the train has cleared block 1 entirely by 08:08.
    EXPECT_EQ(now[0]["blockTrain"], 0);
    EXPECT_EQ(now[1]["blockTrain"], train) << "at the home signal in block 2";
    EXPECT_EQ(now[1]["colour"], 12);
}

TEST(NeighbourScript, AnOfferOfAnUnknownStationOrTrainStopsTheScript) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    struct Case {
        const char* line;
        const char* says;
    };
    // Station 9 and train 12345 are well formed but unknown; station 0 and a missing number
    // already fail as wrong usage.
    for (const Case c :
         {Case{"offer 9 3610", "no neighbour station 9"}, Case{"offer 1 12345", "no train 12345"},
          Case{"offer 0 3610", "offer takes STATION NUMBER"},
          Case{"offer 1", "offer takes STATION NUMBER"}}) {
        test::WriteFile(dir / "s.txt", std::string("wait 10\n") + c.line + "\n");
        testing::internal::CaptureStderr();
        // EXPECT rather than ASSERT: returning here would leave stderr captured, and gtest allows
        // one capture at a time.
        EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--script",
                          (dir / "s.txt").string()}),
                  kExitBadArguments)
            << c.line;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace kelvor
