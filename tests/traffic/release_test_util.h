// The delivered area with a timetable of the test's own, its release steps driven second by
// second without the rest of the tick: trains that enter stay where they entered unless the
// test takes them away. Every entry of the area lies at a neighbour station, which offers
// its trains; the test consents to each offer as a dispatcher would, with a click on "A"
// (unless told not to), or detaches a station so that its line takes trains directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "layout/track_model.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/locomotives.h"
#include "traffic/neighbour_stations.h"
#include "traffic/steps.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"
#include "traffic/traffic_state.h"
#include "trains/train_table.h"

namespace kelvor::test {

// The entries of area 04: F leads in over block 1 ("S"), G over block 6 and H over block 18
// (both "L").
inline constexpr int kEntryBlockF = 1;
inline constexpr int kEntryBlockG = 6;
inline constexpr int kEntryBlockH = 18;

struct ReleaseSim {
    TempDir dir;
    HeadlessPlatform platform;
    Sim sim{platform, DirOf(dir), "04"};

    // The timetable lines (none: the delivered timetable), a start time, the extra-train
    // frequency; the locomotive list's text (none by default). No train stands in the area
    // at the start.
    ReleaseSim(const std::vector<std::string>& lines, int hour, int minute, int f = 1,
               const std::string& locomotives = "", std::uint32_t seed = 7) {
        CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
        if (!lines.empty()) WriteTimetable(dir.path(), "04", lines);
        WriteFile(dir / "HDKV04.TXT", locomotives);
        WriteFile(dir / "situ04.txt", "");
        sim.random.Seed(seed);
        EXPECT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 3;
        sim.settings[Setting::ExtraTrainFrequency] = static_cast<std::uint8_t>(f);
        sim.settings[Setting::Sound] = 1;
        sim.run.ExtraTrainInterval = ComputeExtraTrainInterval(static_cast<std::uint8_t>(f));
        SetStartTime(sim.run, hour, minute);
        EXPECT_TRUE(LoadLocomotiveList(sim)) << sim.timetable.loadError;
        EXPECT_TRUE(LoadTimetable(sim)) << sim.timetable.loadError;
        CatchUpLocomotives(sim);
    }
    ~ReleaseSim() { FreeTimetable(sim); }
    ReleaseSim(const ReleaseSim&) = delete;
    ReleaseSim& operator=(const ReleaseSim&) = delete;

    static std::filesystem::path DirOf(const TempDir& d) { return d.path(); }

    // Whether the test consents to every offer of a neighbour station.
    bool consent = true;

    // One simulated second: the clock, the release, the neighbour stations with their
    // offers and the announcements.
    void Second() {
        sim.run.SimClock += 10;
        sim.run.SecondPulse = true;
        TimeOfDayStep(sim);
        ReleaseTrains(sim);
        NeighbourStep(sim);
        if (consent) ConsentToOffers();
        AnnounceDelays(sim);
        AnnounceLocomotives(sim);
    }
    // A click on "A" of every offer shown.
    void ConsentToOffers() {
        for (const NeighbourStation& b : sim.track.neighbourStations) {
            if ((b.Get(NeighbourStation::Field::Flags) & kOfferShown) == 0) continue;
            ConsentClick(sim, static_cast<int>(b.Get(NeighbourStation::Field::X)) + 40,
                         static_cast<int>(b.Get(NeighbourStation::Field::Y)) + 5);
        }
    }
    // The neighbour station beyond the line of the entry block no longer leads to it: the
    // line takes its trains straight onto the block.
    void DetachNeighbour(int block) {
        const int line = IndexOf(Block(block).Link(1));
        for (NeighbourStation& b : sim.track.neighbourStations) {
            if (b.Get(NeighbourStation::Field::LineTrack) == line)
                b.Set(NeighbourStation::Field::LineTrack, 0);
        }
    }
    void DetachNeighbours() {
        for (const int block : {kEntryBlockF, kEntryBlockG, kEntryBlockH})
            DetachNeighbour(block);
    }
    // Seconds until the time of day is `hhmm` (at most a day).
    void Until(const std::string& hhmm) {
        for (int i = 0; i < 86400 && sim.run.TimeHHMM != hhmm; ++i)
            Second();
    }

    LineBlock& Block(int i) { return sim.track.lineBlocks[i]; }
    LineTrack& LineOf(int block) { return sim.track.lineTracks[IndexOf(Block(block).Link(1))]; }
    int TrainIn(int block) {
        return static_cast<int>(Block(block).Get(LineBlock::Field::BlockTrain));
    }
    std::string NumberOf(int train) { return TextPart(TrainTextOf(sim, train), 1, 5); }

    // The train in the block leaves the area at once, as if it had run through.
    void TakeAway(int block) {
        const int train = TrainIn(block);
        LineBlock& b = Block(block);
        b.Set(LineBlock::Field::BlockTrain, 0);
        b.Set(LineBlock::Field::EntryTime, 0);
        b.Set(LineBlock::Field::RunningTime, 0);
        DrawLineBlock(sim, block, StateColour::Free);
        LineTrack& k = LineOf(block);
        for (std::size_t i = 0; i < 10; ++i)
            k.Set(LineTrack::Field::TrainList, 0, i);
        k.Set(LineTrack::Field::TrainCount, 0);
        k.Area(LineTrack::Field::Marks)[0] = 0;
        if (train != 0) ClearTrainSlot(sim, train);
    }
};

}  // namespace kelvor::test
