#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_file.h"
#include "traffic/traffic_state.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using test::RunSim;

const std::filesystem::path& DeliveredArea() {
    static const std::filesystem::path dir = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    return dir;
}

// The timetable lines of the delivered area by train number (positions 1-5 trimmed).
std::map<std::string, std::string> DeliveredLines() {
    std::map<std::string, std::string> out;
    const std::string gvd = test::ReadFile(DeliveredArea() / "GVD_04.DAT");
    for (std::size_t at = 0; at + 145 <= gvd.size(); at += 147) {
        const std::string text = gvd.substr(at + 1, 143);
        const char last = text[4];
        if (last < '0' || last > '9') continue;
        std::string number = text.substr(0, 5);
        number.erase(0, number.find_first_not_of(' '));
        out.emplace(number, text);
    }
    return out;
}

// The timetable line a train was placed by: its own, or, when it has taken on its
// continuation's number (its own line being a continuation without an entry point or
// without a time), the line of the train it continues. End of `lines` when none.
std::map<std::string, std::string>::const_iterator PlacedLine(
    const std::map<std::string, std::string>& lines, const std::string& number) {
    auto line = lines.find(number);
    if (line == lines.end() || !IsClockTime(line->second.substr(6, 4)) || line->second[15] == ' ') {
        for (auto other = lines.begin(); other != lines.end(); ++other) {
            if (other->second.substr(38, 5) == PadLeft(number, ' ', 5)) line = other;
        }
    }
    return line;
}

nlohmann::json StartRun(const std::filesystem::path& dir, int day, const std::string& start,
                        const std::vector<std::string>& extra = {}) {
    const auto dump = (dir / "start.json").string();
    std::vector<std::string> args = {"--dir",
                                     dir.string(),
                                     "--no-data-check",
                                     "--seed",
                                     "3",
                                     "--day",
                                     std::to_string(day),
                                     "--start",
                                     start,
                                     "--ticks",
                                     "1",
                                     "--dump",
                                     dump};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunSim(args), kExitOk) << start << " day " << day;
    return nlohmann::json::parse(test::ReadFile(dump));
}

// The trains placed at a start: each is due 2 to 199 minutes before the start by its
// timetable line (or continues such a train), stands on a station track of its last station
// that records it with a red section, or has its head in a line block that runs it in 1 to
// 3 minutes.
TEST(StartOfTraffic, TheDueTrainsStandAtTheirStationsOrRunOnTheLine) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    const auto lines = DeliveredLines();
    int standing = 0;
    int running = 0;
    for (const std::string start : {"08:00", "12:00", "16:00"}) {
        for (int day = 1; day <= 7; ++day) {
            const auto state = StartRun(dir.path(), day, start);
            const auto& tracks = state["track"]["StationTrack"];
            const auto& sections = state["track"]["TrackSection"];
            const auto& blocks = state["track"]["LineBlock"];
            const std::string clock = start.substr(0, 2) + start.substr(3, 2);
            for (const auto& t : state["trains"]) {
                const std::string number = t["number"];
                const int slot = t["slot"];
                SCOPED_TRACE(start + " day " + std::to_string(day) + " train " + number);
                const int at = t["record"]["positionCode"];
                // The standing trains drawn from the unscheduled section stand 100 units;
                // they have no times and may leave in the minute after their release timer.
                if (at / 1000 == 5 &&
                    tracks[static_cast<std::size_t>(at % 1000 - 1)]["runInTime"] == 100) {
                    const std::string leaves =
                        tracks[static_cast<std::size_t>(at % 1000 - 1)]["departureText"];
                    EXPECT_EQ(MinutesBetween(clock, leaves), 1) << leaves;
                    continue;
                }
                // Its own line, or the line of the train it continues (a train that ends
                // where it was placed continues at once).
                const auto line = PlacedLine(lines, number);
                ASSERT_NE(line, lines.end());
                const int before = MinutesBetween(clock, line->second.substr(6, 4));
                EXPECT_GE(before, -199);
                EXPECT_LE(before, -2);
                const int position = t["record"]["positionCode"];
                if (position / 1000 == 5) {
                    ++standing;
                    const auto& track = tracks[static_cast<std::size_t>(position % 1000 - 1)];
                    EXPECT_EQ(track["train"], slot);
                    EXPECT_EQ(track["marks"], "@");
                    const std::string name = track["name"];
                    EXPECT_EQ(name.substr(0, 1), t["record"]["lastStation"].get<std::string>());
                    const int section = track["links"][1].get<int>() % 1000;
                    EXPECT_EQ(sections[static_cast<std::size_t>(section - 1)]["colour"], 12);
                    EXPECT_LT(t["length"].get<int>(),
                              sections[static_cast<std::size_t>(section - 1)]["length"].get<int>());
                } else {
                    ASSERT_EQ(position / 1000, 6) << position;
                    ++running;
                    int found = 0;
                    for (const auto& b : blocks) {
                        if (b["blockTrain"] != slot) continue;
                        ++found;
                        EXPECT_GE(b["runningTime"].get<int>(), 600);
                        EXPECT_LT(b["runningTime"].get<int>(), 1800);
                        EXPECT_EQ(b["colour"], 12);
                    }
                    EXPECT_EQ(found, 1);
                }
            }
        }
    }
    // The delivered day has trains at every one of these starts.
    EXPECT_GE(standing, 40);
    EXPECT_GE(running, 1);
}

// 55101 (direction "L", from Březová to Kamenná Lhota at 07:55) is put on the line before
// Kamenná Lhota in the block at its home signal, and waits there instead of leaving the area.
TEST(StartOfTraffic, ATrainOnTheLineApproachesItsStation) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    const auto dump = (dir / "later.json").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--day", "3",
                      "--start", "07:55", "--until", "07:58:00", "--dump", dump}),
              kExitOk);
    const auto state = nlohmann::json::parse(test::ReadFile(dump));
    const nlohmann::json* train = nullptr;
    for (const auto& t : state["trains"]) {
        if (t["number"] == "55101") train = &t;
    }
    ASSERT_NE(train, nullptr) << "still in the area";
    const int position = (*train)["record"]["positionCode"];
    ASSERT_EQ(position / 1000, 6);
    const auto& line = state["track"]["LineTrack"][static_cast<std::size_t>(position % 1000 - 1)];
    EXPECT_EQ(line["stations"], "A1B") << "track 1 carries the L trains, from B to A";
    int block = 0;
    for (const auto& b : state["track"]["LineBlock"]) {
        if (b["blockTrain"] == (*train)["slot"]) block = b["index"];
    }
    ASSERT_NE(block, 0);
    const auto& b = state["track"]["LineBlock"][static_cast<std::size_t>(block - 1)];
    EXPECT_EQ(b["links"][2].get<int>() / 1000, 1) << "the block at the home signal";
}

// An "L" train takes track 1 before track 3, an "S" train track 2 before track 4.
TEST(StartOfTraffic, TheFirstTrainOfADirectionTakesItsFirstTrack) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    int checked = 0;
    const auto lines = DeliveredLines();
    for (const std::string start : {"06:00", "08:00", "12:00", "16:00"}) {
        const auto state = StartRun(dir.path(), 3, start);
        const auto& tracks = state["track"]["StationTrack"];
        std::map<std::string, int> seen;  // station and direction: trains placed so far
        for (const auto& t : state["trains"]) {
            const int position = t["record"]["positionCode"];
            if (position / 1000 != 5) continue;
            const std::string name = tracks[static_cast<std::size_t>(position % 1000 - 1)]["name"];
            // The direction it was placed in: a train that ended there may have continued
            // the other way since.
            const auto line = PlacedLine(lines, t["number"]);
            ASSERT_NE(line, lines.end()) << t["number"];
            const std::string direction = line->second.substr(22, 1);
            const std::string key = name.substr(0, 1) + direction;
            if (seen[key]++ != 0) continue;
            const char digit = name.back();
            const char first = direction == "L" ? '1' : '2';
            // A station without a track of the first number (the loops L1 and P1 of
            // Hradečná), or whose first track does not take the train's entry and end
            // letters (the branch trains of Zálesná Ves at Kamenná Lhota), goes on in the
            // order.
            const auto takes = [&](const std::string& allowed) {
                for (const std::size_t at : {std::size_t{15}, std::size_t{16}}) {
                    const char c = line->second.size() > at ? line->second[at] : ' ';
                    if (c != ' ' && allowed.find(c) == std::string::npos) return false;
                }
                return true;
            };
            bool hasFirst = false;
            for (const auto& other : tracks) {
                const std::string n = other["name"];
                hasFirst = hasFirst || (n.substr(0, 1) == name.substr(0, 1) && n.back() == first &&
                                        takes(other["text195"].get<std::string>()));
            }
            if (!hasFirst) continue;
            SCOPED_TRACE(start + " " + name);
            EXPECT_EQ(digit, first) << t["number"];
            ++checked;
        }
    }
    EXPECT_GE(checked, 4);
}

// The panel's controls steer the start: repair wagons (CheckBox3), station track closures
// (ComboBox2 "auto"), line track closures (ComboBox3 "auto"), the extra-train frequency
// (SpinEdit3); a starting situation file leaves all of it out.
TEST(StartOfTraffic, ThePanelSettingsSteerTheStartAndASituationLeavesItOut) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    const std::vector<std::string> on = {"--set", "CheckBox3=1", "--set", "ComboBox2=1",
                                         "--set", "ComboBox3=1", "--set", "SpinEdit3=8"};
    const std::vector<std::string> off = {"--set", "CheckBox3=0", "--set", "ComboBox2=0",
                                          "--set", "ComboBox3=0", "--set", "SpinEdit3=0"};
    const auto wagons = [](const nlohmann::json& state) {
        int n = 0;
        for (const auto& t : state["track"]["StationTrack"])
            n += t["marks"] == "  SPR  " ? 1 : 0;
        return n;
    };
    const auto on8 = StartRun(dir.path(), 3, "08:00", on);
    EXPECT_GT(wagons(on8), 0);
    EXPECT_NE(on8["trainMovement"]["closureTrack"], 0);
    const auto off8 = StartRun(dir.path(), 3, "08:00", off);
    EXPECT_EQ(wagons(off8), 0);
    EXPECT_EQ(off8["trainMovement"]["closureTrack"], 0);
    test::WriteFile(dir / "situ04.txt", "");
    const auto situ = StartRun(dir.path(), 3, "08:00", on);
    EXPECT_EQ(wagons(situ), 0);
    EXPECT_EQ(situ["trainMovement"]["closureTrack"], 0);
    EXPECT_TRUE(situ["trains"].empty());
}

TEST(StartOfTraffic, ASituationFilePlacesNothing) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    test::WriteFile(dir / "situ04.txt", "");
    for (const std::string start : {"08:00", "12:00", "16:00"}) {
        const auto state = StartRun(dir.path(), 3, start);
        EXPECT_TRUE(state["trains"].empty()) << start;
        for (const auto& t : state["track"]["StationTrack"])
            EXPECT_EQ(t["train"], 0);
    }
}

// With the train table full but for a few slots, the start places that many trains and
// never records train 0 on a track.
TEST(StartOfTraffic, AFullTrainTablePlacesWhatFitsAndNoTrainZero) {
    for (const int freeSlots : {0, 1, 2}) {
        SCOPED_TRACE(freeSlots);
        HeadlessPlatform platform;
        Sim sim{platform, DeliveredArea(), "04"};
        ASSERT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 3;
        SetStartTime(sim.run, 12, 0);
        const auto slots = static_cast<int>(sim.trains.table.Count());
        const std::string filler = PadRight("99999 9999 Os  AA", ' ', 43) + "A0101";
        for (int i = 0; i < slots - freeSlots; ++i)
            ASSERT_NE(AllocateTrain(sim, filler), 0);
        ASSERT_TRUE(LoadTimetable(sim));
        int placed = 0;
        for (int i = 1; i <= slots; ++i) {
            if (!SlotFree(sim.trains.table[i]) &&
                TextPart(sim.trains.table[i].Text(TrainRecord::Field::Text), 1, 5) != "99999")
                ++placed;
        }
        EXPECT_EQ(placed, freeSlots);
        EXPECT_EQ(sim.traffic.placedAtStart, freeSlots);
        for (std::size_t i = 1; i <= sim.track.stationTracks.Count(); ++i) {
            const auto& t = sim.track.stationTracks[static_cast<std::int64_t>(i)];
            if (t.Text(StationTrack::Field::Marks) == "@") {
                EXPECT_NE(t.Get(StationTrack::Field::Train), 0);
            }
        }
        FreeTimetable(sim);
    }
}

// A start at any minute of the day finishes placing its trains: a sample of every 7th
// minute on every day (1440 / 7 starts a day), loaded in-process. How long a start takes is
// measured in the start-of-traffic benchmark, not here.
TEST(StartOfTraffic, AStartAtAnyMinuteFinishes) {
    int starts = 0;
    int trains = 0;
    for (int day = 1; day <= 7; ++day) {
        HeadlessPlatform platform;
        Sim sim{platform, DeliveredArea(), "04"};
        ASSERT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = static_cast<std::uint8_t>(day);
        for (int minute = day; minute < 1440; minute += 7) {
            // A fresh model and table for every start.
            ASSERT_TRUE(LoadTopology(sim));
            sim.settings[Setting::DayOfWeek] = static_cast<std::uint8_t>(day);
            SetStartTime(sim.run, minute / 60, minute % 60);
            sim.traffic.placedAtStart = 0;
            ASSERT_TRUE(LoadTimetable(sim));
            trains += sim.traffic.placedAtStart;
            FreeTimetable(sim);
            ++starts;
        }
    }
    EXPECT_GT(trains, starts);
}

}  // namespace
}  // namespace kelvor
