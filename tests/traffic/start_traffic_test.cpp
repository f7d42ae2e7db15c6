#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "traffic/steps.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;

const std::filesystem::path& DeliveredArea() {
    static const std::filesystem::path dir = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    return dir;
}

// The delivered area loaded for a start at the time and day, its due trains placed.
struct StartSim {
    HeadlessPlatform platform;
    Sim sim{platform, DeliveredArea(), "04"};

    StartSim(int day, int hour, int minute, std::uint32_t seed = 1) {
        sim.random.Seed(seed);
        EXPECT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = static_cast<std::uint8_t>(day);
        SetStartTime(sim.run, hour, minute);
        EXPECT_TRUE(LoadTimetable(sim));
    }
    ~StartSim() { FreeTimetable(sim); }
    StartSim(const StartSim&) = delete;
    StartSim& operator=(const StartSim&) = delete;

    void Settings(int wagons, int stationClosures, int lineClosures, int f) {
        sim.settings[Setting::RepairWagons] = static_cast<std::uint8_t>(wagons);
        sim.settings[Setting::StationTrackClosures] = static_cast<std::uint8_t>(stationClosures);
        sim.settings[Setting::LineTrackClosures] = static_cast<std::uint8_t>(lineClosures);
        sim.settings[Setting::ExtraTrainFrequency] = static_cast<std::uint8_t>(f);
    }
    const TrackSection& SectionOf(const StationTrack& t) {
        return sim.track.trackSections[t.Link(2) % 1000];
    }
};

int Trains(const Sim& sim) {
    int n = 0;
    for (const TrainRecord& r : sim.trains.table)
        n += SlotFree(r) ? 0 : 1;
    return n;
}

// Every combination of the settings that steer the start finishes, and what it places
// keeps to them: wagons only on tracks marked "*" and only with the setting on; closed
// tracks only marked "-", never at a station that got wagons, only with "auto"; a planned
// line closure only with "auto", on a double track, 25 to 35 minutes ahead, 1 to 4 hours;
// standing trains only while fewer than f + 7 trains have been placed.
TEST(StartTraffic, EverySettingsCombinationStartsAndKeepsToItsSettings) {
    int wagonsSeen = 0;
    int closuresSeen = 0;
    for (int wagons = 0; wagons <= 1; ++wagons) {
        for (int station = 0; station <= 2; ++station) {
            for (int line = 0; line <= 2; ++line) {
                for (int f = 0; f <= 8; ++f) {
                    for (const int hour : {6, 12, 16}) {
                        SCOPED_TRACE(testing::Message()
                                     << wagons << station << line << " f=" << f << " " << hour);
                        StartSim s(3, hour, 0, static_cast<std::uint32_t>(f * 31 + hour));
                        s.Settings(wagons, station, line, f);
                        const int due = s.sim.traffic.placedAtStart;
                        StartTraffic(s.sim, true);
                        const int placed = s.sim.traffic.placedAtStart;
                        EXPECT_EQ(placed, Trains(s.sim));
                        // One standing train per station at most, and none once f + 7 are in.
                        EXPECT_LE(placed - due, 5);
                        // With f = 8 at most 15 in all, unless the due trains alone are more.
                        EXPECT_LE(placed, std::max(due, f + 7));
                        if (due >= f + 7) {
                            EXPECT_EQ(placed, due);
                        }
                        std::vector<int> wagonStations(26, 0);
                        for (const StationTrack& t : s.sim.track.stationTracks) {
                            const std::string allowed = t.Text(ST::Text195);
                            const char letter = t.Text(ST::Name).front();
                            if (t.Text(ST::Marks) == "  SPR  ") {
                                ++wagonsSeen;
                                EXPECT_EQ(wagons, 1);
                                EXPECT_NE(allowed.find('*'), std::string::npos);
                                EXPECT_EQ(s.SectionOf(t).Get(TrackSection::Field::Colour), 12);
                                ++wagonStations[static_cast<std::size_t>(letter - 'A')];
                            }
                        }
                        for (const StationTrack& t : s.sim.track.stationTracks) {
                            const TrackSection& sec = s.SectionOf(t);
                            if ((sec.Get(TrackSection::Field::Flags) & kSectionClosed) == 0)
                                continue;
                            ++closuresSeen;
                            EXPECT_EQ(station, 1);
                            EXPECT_EQ(sec.Get(TrackSection::Field::Colour), 14);
                            EXPECT_NE(t.Text(ST::Text195).find('-'), std::string::npos);
                            const char letter = t.Text(ST::Name).front();
                            EXPECT_EQ(wagonStations[static_cast<std::size_t>(letter - 'A')], 0);
                            const auto end = t.Get(ST::EntryTime) - s.sim.run.SimClock;
                            EXPECT_GE(end, 36000);
                            EXPECT_LE(end, 360000);
                            EXPECT_EQ(end % 36000, 0);
                        }
                        const TrainState& c = s.sim.trains;
                        if (line == 1) {
                            ASSERT_NE(c.closureTrack, 0);
                            const std::string st = s.sim.track.lineTracks[c.closureTrack].Text(
                                LineTrack::Field::Stations);
                            EXPECT_NE(PadRight(st, ' ', 3)[1], ' ');
                            const int ahead = c.closureStart - s.sim.run.SimClock;
                            EXPECT_TRUE(ahead == 15000 || ahead == 18000 || ahead == 21000)
                                << ahead;
                            EXPECT_GE(c.closureDuration, 36000);
                            EXPECT_LE(c.closureDuration, 4 * 36000);
                            EXPECT_EQ(c.closureState, 0);
                        } else {
                            EXPECT_EQ(c.closureTrack, 0);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(wagonsSeen, 0);
    EXPECT_GT(closuresSeen, 0);
}

// A larger station whose tracks marked for repair wagons already hold trains would go on
// drawing for ever; the start ends, and the trains keep their tracks.
TEST(StartTraffic, RepairWagonsEndWhenTheMarkedTracksHoldTrains) {
    for (const int f : {0, 8}) {
        StartSim s(3, 8, 0);
        s.Settings(1, 1, 1, f);
        // Station A gets a sixth track, and both its marked tracks hold a train.
        for (StationTrack& t : s.sim.track.stationTracks) {
            std::string name = t.Text(ST::Name);
            if (name == "BP_") t.SetText(ST::Name, "AP_");
            if (name == "A4SPR" || name == "A5") {
                t.Set(ST::Train, 1);
                t.SetText(ST::Marks, "@");
            }
        }
        StartTraffic(s.sim, true);
        for (const StationTrack& t : s.sim.track.stationTracks) {
            const std::string name = t.Text(ST::Name);
            if (name == "A4SPR" || name == "A5") {
                EXPECT_EQ(t.Text(ST::Marks), "@") << f;
            }
        }
    }
}

// A station with eight tracks of which four are marked gets wagons on at least two, even
// with f = 0.
TEST(StartTraffic, ALargeStationGetsWagonsOnHalfItsMarkedTracks) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        StartSim s(3, 3, 0, seed);
        s.Settings(1, 0, 0, 0);
        // Station B takes the tracks of D and E: 3 + 3 + 3 = 9 tracks minus the loco track.
        int marked = 0;
        for (StationTrack& t : s.sim.track.stationTracks) {
            std::string name = t.Text(ST::Name);
            if (name == "DL_") continue;
            if (name[0] == 'D' || name[0] == 'E') {
                name[0] = 'B';
                t.SetText(ST::Name, name);
            }
            if (name[0] == 'B' && marked < 4 && t.Get(ST::Train) == 0) {
                t.SetText(ST::Text195, t.Text(ST::Text195) + "*");
                ++marked;
            }
        }
        ASSERT_EQ(marked, 4);
        StartTraffic(s.sim, false);
        int wagons = 0;
        for (const StationTrack& t : s.sim.track.stationTracks) {
            if (t.Text(ST::Name)[0] == 'B' && t.Text(ST::Marks) == "  SPR  ") ++wagons;
        }
        EXPECT_GE(wagons, 2) << seed;
    }
}

// Without a line track that may be closed nothing is planned, and the start ends.
TEST(StartTraffic, NoLineTrackToCloseMeansNoPlannedClosure) {
    StartSim s(3, 8, 0);
    s.Settings(0, 0, 1, 3);
    for (LineTrack& k : s.sim.track.lineTracks)
        k.Set(LineTrack::Field::State, k.Get(LineTrack::Field::State) | kLineBlocked);
    StartTraffic(s.sim, true);
    EXPECT_EQ(s.sim.trains.closureTrack, 0);
}

TEST(StartTraffic, TheNextClosureIsPlannedAWhileAfterTheLastEnded) {
    StartSim s(3, 8, 0);
    s.Settings(0, 0, 1, 3);
    ReplanLineClosure(s.sim);
    EXPECT_EQ(s.sim.trains.closureTrack, 0) << "no closure has ended";
    s.sim.trains.lastClosureEnd = s.sim.run.SimClock;
    ReplanLineClosure(s.sim);
    EXPECT_EQ(s.sim.trains.closureTrack, 0) << "too early";
    s.sim.run.SimClock += 24000 + 600 * 60;
    ReplanLineClosure(s.sim);
    EXPECT_NE(s.sim.trains.closureTrack, 0);
    EXPECT_EQ(s.sim.trains.lastClosureEnd, kNever);
}

// Every run counts its placed trains afresh: a new start gets its standing trains again.
TEST(StartTraffic, ThePlacedCountStartsAgainWithEveryRun) {
    StartSim s(3, 8, 0);
    s.sim.traffic.placedAtStart = 250;
    ResetRunVariables(s.sim);
    EXPECT_EQ(s.sim.traffic.placedAtStart, 0);
}

// After the start the release of scheduled trains does not begin with a train in the area.
TEST(StartTraffic, TheReleaseCursorSkipsTrainsInTheArea) {
    for (const int hour : {8, 12, 16}) {
        StartSim s(3, hour, 0);
        s.Settings(0, 0, 0, 3);
        StartTraffic(s.sim, true);
        const auto& tt = s.sim.timetable;
        ASSERT_FALSE(tt.index.empty());
        const auto& e = tt.index[static_cast<std::size_t>(tt.results.nextTrainCursor)];
        EXPECT_FALSE(TrainPresent(s.sim, std::to_string(e.number))) << hour;
    }
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// Where a due train is at 08:00 by its itinerary.
TEST(CurrentStation, TheStationADueTrainStandsAtOrApproaches) {
    struct Case {
        const char* what;
        std::string_view time;
        std::string_view itinerary;
        char expected;
    };
    const Case cases[] = {
        {"leaves A 4 minutes ahead", "0740", "E0300D0600B0602A0601", 'A'},
        {"departure 15 minutes ahead, not yet there", "0750", "A2500", ' '},
        {"departure 12 minutes ahead", "0750", "A2200", 'A'},
        {"arrived, leaves in 25 minutes", "0750", "A0530", 'A'},
        {"a long stop of 100 minutes", "0700", "A0500A0100", 'A'},
        {"the last station 20 minutes behind", "0700", "A1000B3000", 'B'},
        {"the last station 21 minutes behind", "0700", "A1000B2900", ' '},
    };
    for (const Case& c : cases) {
        HeadlessPlatform platform;
        Sim sim{platform, "/nonexistent", "04"};
        SetStartTime(sim.run, 8, 0);
        std::string text =
            PadRight("  901 " + std::string(c.time) + " R   ", ' ', 43) + std::string(c.itinerary);
        text = PadRight(text, ' ', 143);
        EXPECT_EQ(CurrentStation(sim, text), c.expected) << c.what;
    }
}

// A train that has passed its end station and whose continuation has no line of its own
// goes on under the continuation's number and direction.
TEST(CurrentStation, APassedEndStationGoesOnUnderTheContinuation) {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "04"};
    SetStartTime(sim.run, 8, 0);
    std::string text = PadRight("  901 0730 R   ", ' ', 143);
    text[16] = 'A';                // end station
    text[22] = 'L';                // direction
    text.replace(30, 5, "  555");  // locomotive source
    text[36] = 'S';                // direction override
    text.replace(38, 5, "  902");  // continuation
    text.replace(43, 10, "A0500B1000");
    EXPECT_EQ(CurrentStation(sim, text), 'B');
    EXPECT_EQ(text.substr(0, 5), "  902");
    EXPECT_EQ(text[22], 'S');
    EXPECT_EQ(text.substr(30, 5), "     ");
    EXPECT_EQ(text.substr(38, 5), "     ");
    EXPECT_EQ(text[36], ' ');
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// The train that takes a locomotive next: by its locomotive source, or by a continuation
// that changes direction; a continuation in the same direction keeps its own locomotive.
TEST(LocomotiveSuccessor, TheNextTrainOfALocomotive) {
    test::TempDir dir;
    test::CopyDataFiles(DeliveredArea(), dir.path());
    std::string source =
        test::TrainLine{
            .number = "1003", .time = "0900", .entry = 'A', .extra = " 1001", .extraAt = 31}
            .Text();
    std::string turning =
        test::TrainLine{.number = "1005", .time = "0910", .entry = 'A', .continuation = "1004"}
            .Text();
    turning[36] = 'S';
    std::string straight =
        test::TrainLine{.number = "1007", .time = "0920", .entry = 'A', .continuation = "1006"}
            .Text();
    straight[36] = 'L';
    test::WriteTimetable(dir.path(), "04",
                         {test::TrainLine{.number = "1001", .time = "0800", .entry = 'A'}.Text(),
                          source, turning, straight});
    test::WriteFile(dir / "HDKV04.TXT", "");
    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "04"};
    ASSERT_TRUE(LoadTopology(sim));
    sim.settings[Setting::DayOfWeek] = 3;
    SetStartTime(sim.run, 6, 0);
    ASSERT_TRUE(LoadTimetable(sim)) << sim.timetable.loadError;
    EXPECT_EQ(LocomotiveSuccessor(sim, " 1001"), 1003);
    EXPECT_EQ(LocomotiveSuccessor(sim, "1004"), 1005);
    EXPECT_EQ(LocomotiveSuccessor(sim, " 1006"), -1);
    EXPECT_EQ(LocomotiveSuccessor(sim, " 1009"), -1);
    sim.timetable.locomotives.push_back(LocomotiveListEntry{.time = "1000", .train = " 1001"});
    EXPECT_EQ(LocomotiveSuccessor(sim, " 1001"), 0) << "the locomotive list handles it";
    EXPECT_FALSE(LocomotiveIsFree(sim, " 1001", 'A')) << "the list moves it later today";
    sim.timetable.locomotives.clear();
    // A train placed by the start takes the successor of its own number.
    const int train = AllocateTrain(sim, test::TrainLine{.number = "1001", .entry = 'A'}.Text());
    ASSERT_NE(train, 0);
    EXPECT_EQ(sim.trains.table[train].Get(TrainRecord::Field::LocomotiveRef), 1003);
    FreeTimetable(sim);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// A train too long for its track is shortened to the track's usable length less 2; a length
// of 100 or more is written as the readers of lengths take it ("A8" = 108).
TEST(PlaceDueTrains, ATrainTooLongForItsTrackIsShortenedAlsoAbove99) {
    struct Case {
        int section;
        std::string_view length;
        std::string_view written;
        int occupied;
    };
    const Case cases[] = {{110, "C0", "A8", 108},
                          {65, "70", "63", 63},
                          {65, "40", "40", 40},
                          {100, "A0", "98", 98},
                          {101, "A0", "A0", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        test::TempDir dir;
        test::CopyDataFiles(DeliveredArea(), dir.path());
        test::WriteTimetable(dir.path(), "04",
                             {test::TrainLine{.number = "3001",
                                              .time = "0755",
                                              .entry = 'A',
                                              .length = c.length,
                                              .itinerary = "A0510"}
                                  .Text()});
        HeadlessPlatform platform;
        Sim sim{platform, dir.path(), "04"};
        ASSERT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 3;
        SetStartTime(sim.run, 8, 0);
        StationTrack& a1 = sim.track.stationTracks[1];
        ASSERT_EQ(a1.Text(ST::Name), "A1");
        sim.track.trackSections[a1.Link(2) % 1000].Set(TrackSection::Field::Length, c.section);
        ASSERT_TRUE(LoadTimetable(sim)) << sim.timetable.loadError;
        const int train = static_cast<int>(a1.Get(ST::Train));
        ASSERT_NE(train, 0);
        EXPECT_EQ(TextPart(TrainTextOf(sim, train), 25, 26), c.written);
        EXPECT_EQ(TrainLength(sim, train), c.occupied);
        EXPECT_EQ(a1.Get(ST::OccupiedLength), c.occupied) << "the occupied length";
        FreeTimetable(sim);
    }
}

}  // namespace
}  // namespace kelvor
