// The full redraw: of the delivered area, and of an area that fills every table of the
// topology format to its limit.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

// Times RedrawAll on a simulator that runs without a real screen. Both benchmarks build a
// RedrawSim, which loads the fonts, and then give its track model content: one loads the delivered
// topology, the other has records written straight into the tables with no topology text read.
// After that comes one redraw outside the timing, and then the timed redraws of the unchanged
// model. The model has to be filled before the first redraw, since nothing adds to it later.
std::filesystem::path DataDir() {
    return std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
}

// Members are built in the order they are declared and sim is given a reference to platform, so
// platform has to stay above it; it is also destroyed after sim.
struct RedrawSim {
    HeadlessPlatform platform;
    Sim sim{platform, DataDir(), "04"};
    RedrawSim() {
        for (const char* font : {"spec8.fon", "spec5.fon", "vga850.fon", "8514fix.fon"})
            LoadFontFile(sim.display.fonts, DataDir() / font);
        sim.settings[Setting::LevelCrossings] = 1;
        SetStartTime(sim.run, 8, 0);
    }
};

// Replaces the whole array, so records set earlier are lost; size a table first and set its fields
// afterwards.
template <typename R>
void Fill(RecordArray<R>& array, std::size_t count) {
    array = RecordArray<R>(count);
}

// Every kind at its maximum count, spread over the surface on a grid.
void BuildLimitArea(TrackModel& m) {
    // Records are numbered from 1, so a table filled with 1000 is used from 1 to 1000 and the
    // loops below run up to and including the count. A changed count here needs the same change in
    // the loop that writes the table.
    Fill(m.signals, 1000);
    Fill(m.shuntSignals, 1000);
    Fill(m.lineBlocks, 200);
    Fill(m.trackSections, 1000);
    Fill(m.stationTracks, 100);
    Fill(m.lineTracks, 200);
    Fill(m.routePoints, 1000);
    Fill(m.stations, 26);
    Fill(m.tickMarks, 100);
    Fill(m.smallBoxes, 100);
    Fill(m.shortBars, 100);
    Fill(m.textLabels, 100);
    Fill(m.diagramLines, 500);
    Fill(m.diagramSymbols, 10);
    Fill(m.turnouts, 1000);
    Fill(m.switches, 1000);
    Fill(m.levelCrossings, 50);
    Fill(m.localPosts, 20);
    // Gives x from 20 to 759 and y from 90 to 549; i = 1 lands on 57, 143. As 740 is 20 times 37,
    // x takes 20 different values, and the pair repeats after 460 steps: i = 461 lands on 57, 143
    // again.
    const auto at = [](int i, int& x, int& y) {
        x = 20 + (i * 37) % 740;
        y = 90 + (i * 53) % 460;
    };
    int x = 0;
    int y = 0;
    for (int i = 1; i <= 1000; ++i) {
        at(i, x, y);
        TrackSection& t = m.trackSections[i];
        // The three texts take turns: 3 gets "017", 4 gets "R20" and 5 gets "003", so neighbouring
        // numbers differ in what has to be drawn.
        t.SetText(TrackSection::Field::Text, i % 3 == 0 ? "017" : i % 3 == 1 ? "R20" : "003");
        t.Set(TrackSection::Field::X, x);
        t.Set(TrackSection::Field::Y, y);
        t.Set(TrackSection::Field::X2, 6);
        t.Set(TrackSection::Field::Y2, 6);
        t.Set(TrackSection::Field::Colour, i % 7 == 0 ? 12 : 8);
        // The signals, shunt signals and route points hang on the position of the section with the
        // same number, shifted by a few pixels so that they do not all start on one point.
        m.signals[i].Set(Signal::Field::X, x + 3);
        m.signals[i].Set(Signal::Field::Y, y - 6);
        m.signals[i].Set(Signal::Field::Aspect, i % 5 == 0 ? 10 : 8);
        m.shuntSignals[i].Set(ShuntSignal::Field::X, x + 9);
        m.shuntSignals[i].Set(ShuntSignal::Field::Y, y + 6);
        m.routePoints[i].Set(RoutePoint::Field::X, x + 12);
        m.routePoints[i].Set(RoutePoint::Field::Y, y);
        // Switch i belongs to section i and turnout i names switch i, so the links stay inside the
        // tables. The orientation runs through 1 to 4, and odd turnouts name their switch with a
        // minus sign: turnout 3 holds -3 and state 2, turnout 4 holds 4 and state 1.
        m.switches[i].Set(Switch::Field::Section, i);
        m.switches[i].Set(Switch::Field::Orientation, 1 + i % 4);
        m.turnouts[i].Set(Turnout::Field::Switch1, i % 2 == 0 ? i : -i);
        m.turnouts[i].Set(Turnout::Field::State, 1 + i % 2);
    }
    for (int i = 1; i <= 500; ++i) {
        // The factors 3, 7, 11 and 13 in this and the following loops make each kind walk the grid
        // in a different order from the sections.
        at(i * 3, x, y);
        DiagramLine& d = m.diagramLines[i];
        d.Set(DiagramLine::Field::X1, x);
        d.Set(DiagramLine::Field::Y1, y);
        d.Set(DiagramLine::Field::X2, x + 20);
        d.Set(DiagramLine::Field::Y2, y);
        d.Set(DiagramLine::Field::Colour, 8);
    }
    for (int i = 1; i <= 200; ++i) {
        at(i * 7, x, y);
        m.lineBlocks[i].Set(LineBlock::Field::X, x);
        m.lineBlocks[i].Set(LineBlock::Field::Y, y);
        m.lineBlocks[i].Set(LineBlock::Field::Colour, 8);
        // Block i points at diagram line i, which exists because there are 500 lines for 200
        // blocks; line track i below has block i as both its first and its last.
        m.lineBlocks[i].Set(LineBlock::Field::DiagramLine, i);
        LineTrack& t = m.lineTracks[i];
        t.Set(LineTrack::Field::X, x);
        t.Set(LineTrack::Field::Y, y - 10);
        t.SetText(LineTrack::Field::Stations, "A1B");
        t.Set(LineTrack::Field::FirstBlock, i);
        t.Set(LineTrack::Field::LastBlock, i);
        t.Set(LineTrack::Field::State, 0x80);
    }
    for (int i = 1; i <= 100; ++i) {
        at(i * 11, x, y);
        StationTrack& s = m.stationTracks[i];
        s.Set(StationTrack::Field::X, x);
        s.Set(StationTrack::Field::Y, y);
        s.SetText(StationTrack::Field::Name, "A12");
        s.Set(StationTrack::Field::Colour, 8);
        m.textLabels[i].Set(TextLabel::Field::X, x);
        m.textLabels[i].Set(TextLabel::Field::Y, y + 12);
        m.textLabels[i].SetText(TextLabel::Field::Text, "Stanice");
        m.tickMarks[i].Set(TickMark::Field::X, x + 2);
        m.tickMarks[i].Set(TickMark::Field::Y, y);
    }
    for (int i = 1; i <= 50; ++i) {
        at(i * 13, x, y);
        m.levelCrossings[i].Set(LevelCrossing::Field::X, x);
        m.levelCrossings[i].Set(LevelCrossing::Field::Y, y);
        m.levelCrossings[i].Set(LevelCrossing::Field::LastTrack, 1);
        m.levelCrossings[i].Set(LevelCrossing::Field::Colour, 8);
    }
    for (int i = 1; i <= 26; ++i) {
        m.stations[i].Set(Station::Field::X, 30 * i);
        m.stations[i].Set(Station::Field::Y, 85);
    }
}

void BM_RedrawDeliveredArea(benchmark::State& state) {
    RedrawSim r;
    // LoadTopology returns false on failure, and the return leaves before anything is timed, so a
    // failed load gives an error instead of a figure for an empty area.
    if (!LoadTopology(r.sim)) {
        state.SkipWithError("the delivered area does not load");
        return;
    }
    // The first redraw stays outside the loop, so work done once at the start does not count in
    // the average.
    RedrawAll(r.sim, 0);
    for (auto _ : state) {
        RedrawAll(r.sim, 1);
        // Handing the pixels to the benchmark library keeps the compiler from dropping the drawing
        // as unused.
        benchmark::DoNotOptimize(r.sim.surface.pixels.data());
    }
}
BENCHMARK(BM_RedrawDeliveredArea)->Unit(benchmark::kMicrosecond);

void BM_RedrawAreaAtTheFormatLimits(benchmark::State& state) {
    RedrawSim r;
    BuildLimitArea(r.sim.track);
    RedrawAll(r.sim, 0);
    for (auto _ : state) {
        RedrawAll(r.sim, 1);
        benchmark::DoNotOptimize(r.sim.surface.pixels.data());
    }
}
BENCHMARK(BM_RedrawAreaAtTheFormatLimits)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvor
