// The delivered area with its diary open and its sounds in place, for the tests of the
// penalties and their messages.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/sim.h"
#include "display/display_state.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_movement.h"
#include "trains/trains_test_util.h"

namespace kelvor::test {

struct ScoredArea {
    TempDir dir;
    AreaSim area;
    Sim& sim = area.sim;

    ScoredArea() {
        sim.dir = dir.path();
        for (const char* sound : {"zv3.wav", "zv6.wav"})
            WriteFile(dir / sound, "RIFF");
        sim.settings[Setting::Sound] = 1;
        sim.settings[Setting::WarningMessages] = 1;
        sim.diary.file.open(dir / "denik.txt", std::ios::binary);
        sim.diary.DiaryOpen = true;
    }

    // The diary lines written so far.
    std::vector<std::string> Diary() {
        sim.diary.file.flush();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(dir / "denik.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    const std::vector<std::string>& Sounds() const { return area.platform.soundsPlayed; }
    const std::array<std::string, 3>& Lines() const { return sim.display.messages.lines; }

    // A train of the kind with its head just come into the block, `points` to lose.
    int TrainInBlock(const std::string& number, const std::string& kind, int block) {
        const int t = AllocateTrain(sim, TrainText(number, kind, 'S', "20", "20"));
        EXPECT_NE(t, 0);
        EXPECT_TRUE(PlaceTrainInBlock(sim, t, block));
        return t;
    }
    int Points(int train) {
        return static_cast<int>(sim.trains.table[train].Get(TrainRecord::Field::Points));
    }
};

}  // namespace kelvor::test
