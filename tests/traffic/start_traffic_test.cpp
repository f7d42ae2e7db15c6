#include <gtest/gtest.h>

#include <chrono>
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
    const auto begin = std::chrono::steady_clock::now();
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
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin);
    EXPECT_LT(seconds.count(), 60.0);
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
