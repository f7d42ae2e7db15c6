// Small line fixtures and the delivered area for the tests of the train movement.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/sim.h"
#include "interlocking/interlocking_test_util.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "trains/steps.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor::test {

// A timetable text of the given fields at their positions, the rest blank.
inline std::string TrainText(std::string_view number, std::string_view kind, char direction,
                             std::string_view topSpeed, std::string_view length = "10",
                             char banking = ' ') {
    std::string t(43, ' ');
    t.replace(5 - number.size(), number.size(), number);
    t.replace(6, 4, "0800");
    t.replace(11, kind.size(), kind);
    t.replace(19, 2, topSpeed);
    t[21] = banking;
    t[22] = direction;
    t.replace(24, 2, length);
    return t;
}

// The text of the delivered timetable's first line for the train number (positions 1-143).
inline std::string DeliveredTrainText(std::string_view number) {
    std::ifstream in(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / "GVD_04.DAT",
                     std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 7) continue;
        std::string text = line.substr(1, 143);
        text.resize(143, ' ');
        std::string n = text.substr(0, 5);
        n.erase(0, n.find_first_not_of(' '));
        if (n == number) return text;
    }
    ADD_FAILURE() << "no train " << number << " in GVD_04.DAT";
    return {};
}

// A simulation with a line of `blocks` blocks (line track 1, "A1B", direction flag clear so
// that forward is link slot 4): block 1 starts at a station section (4001) or at the
// boundary, the last block ends at the boundary; every block 30 long (3 km), limit 33,
// level. Three train slots.
struct LineSim {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "99"};

    explicit LineSim(int blocks, bool stationFirst = false) {
        auto& m = sim.track;
        m.lineBlocks = RecordArray<LineBlock>(static_cast<std::size_t>(blocks));
        m.runningTimes = RecordArray<RunningTimeTable>(static_cast<std::size_t>(blocks));
        m.lineTracks = RecordArray<LineTrack>(1);
        m.lineTrackExtras = RecordArray<LineTrackExtra>(1);
        sim.trains.table = RecordArray<TrainRecord>(3);
        for (TrainRecord& r : sim.trains.table)
            ClearTrainRecord(r);
        LineTrack& k = m.lineTracks[1];
        k.SetText(LineTrack::Field::Stations, "A1B");
        k.Set(LineTrack::Field::FirstBlock, 1);
        k.Set(LineTrack::Field::LastBlock, blocks);
        for (int i = 1; i <= blocks; ++i) {
            LineBlock& b = m.lineBlocks[i];
            b.SetLink(1, 6001);
            b.SetLink(2, i > 1 ? 3000 + i - 1 : (stationFirst ? 4001 : 0));
            b.SetLink(4, i < blocks ? 3000 + i + 1 : 0);
            b.Set(LineBlock::Field::Length, 30);
            b.Set(LineBlock::Field::SpeedLimit, 33);
        }
    }

    // Slot `slot` holds a train of the text.
    TrainRecord& Train(int slot, const std::string& text, int delay = 0) {
        TrainRecord& r = sim.trains.table[slot];
        r.SetText(TrainRecord::Field::Text, text);
        r.Set(TrainRecord::Field::Delay, delay);
        r.Set(TrainRecord::Field::EntryDelay, delay);
        return r;
    }
    LineBlock& Block(int i) { return sim.track.lineBlocks[i]; }

    // Ticks of 1 clock unit with the line step, SecondPulse on every tenth.
    void Run(int units) {
        for (int i = 0; i < units; ++i) {
            ++sim.run.SimClock;
            sim.run.SecondPulse = sim.run.SimClock % 10 == 0;
            LineBlockStep(sim);
        }
    }
};

}  // namespace kelvor::test
