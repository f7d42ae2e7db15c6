// A simulation over a hand-made topology, for the tests of route selection and search.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/surface.h"
#include "interlocking/element_fields.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/main_window.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"
#include "sim/script.h"

namespace kelvor::test {

// The table of intended routes that the area builder writes beside the area's source.
inline const nlohmann::json& AreaRouteTable() {
    static const nlohmann::json table = [] {
        const auto root = std::filesystem::path(KELVOR_SOURCE_DATA_DIR).parent_path();
        std::ifstream in(root / "tools" / "areabuilder" / "area04" / "routes.json");
        return in ? nlohmann::json::parse(in) : nlohmann::json::array();
    }();
    return table;
}

// The route of the table with this kind, start signal and end name (null when none).
inline const nlohmann::json& AreaRoute(std::string_view kind, std::string_view signal,
                                       std::string_view to) {
    for (const auto& r : AreaRouteTable()) {
        if (r["kind"] == kind && r["signal"] == signal && r["to"] == to) return r;
    }
    static const nlohmann::json none;
    ADD_FAILURE() << "no route " << signal << " -> " << to;
    return none;
}

// The delivered area's track model, read once.
inline const TrackModel& DeliveredAreaModel() {
    static const TrackModel model = [] {
        TrackModel m;
        const auto text =
            ReadWholeFile(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / "topo04.dat");
        if (text) {
            const auto error = ReadTopology(*text, "topo04.dat", m);
            if (error) ADD_FAILURE() << Utf8FromCp1250(error->Message());
        }
        return m;
    }();
    return model;
}

// Runs one runner script line "click BUTTON X Y [shift|ctrl|alt]" through the main
// window's handler, as the runner does.
inline void ClickScriptLine(Sim& sim, const std::string& line) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("routes.json", line, script, error)) << error;
    ASSERT_EQ(script.commands.size(), 1u) << line;
    const ScriptCommand& c = script.commands.front();
    ASSERT_EQ(c.op, ScriptOp::Click) << line;
    CvaklaMys(sim, c.a, c.b, c.c, c.modifiers);
}

struct TopologySim {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "99"};

    explicit TopologySim(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines)
            text += l + "\r\n";
        const auto error = ReadTopology(text, "test.dat", sim.track);
        EXPECT_FALSE(error.has_value()) << (error ? Utf8FromCp1250(error->Message()) : "");
    }
};

// The codes of a section text joined by blanks ("1001 4001 5001").
inline std::string Chain(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        bool digits = true;
        for (std::size_t k = i; k < i + 4; ++k)
            digits = digits && text[k] >= '0' && text[k] <= '9';
        if (!digits) break;
        if (!out.empty()) out += ' ';
        out.append(text.substr(i, 4));
    }
    return out;
}

// Station A, running left to right ("S"): an entry signal from line track B-A, a turnout
// to tracks 1 (straight, y 100) and 2 (y 120), exit signals at both tracks, and the exit
// onto line track A-B behind track 1.
inline std::vector<std::string> StationA() {
    return {
        "9001,300,20,ARDxx,10000,1000,Ardenov",
        "9002,0,0,BRNxx,20000,-1,Brnkov",
        "3001,20,100,0,0,0,28,10,0,6001,0,0,0",
        "3002,200,100,0,0,0,28,10,0,6002,0,0,0",
        "6001,10,90,0,0,0,1,1,B1A,10",
        "6002,290,90,0,0,0,2,2,A1B,10",
        "1001,40,100,S,Sxx,AS,6001,3001,4001,0,0",
        "1002,125,100,S,xxx,AS1,5001,4005,4006,0,0",
        "1003,125,120,S,xxx,AS2,5002,4008,0,0,0",
        "1004,100,100,L,xxx,AL1,0,0,5001,4005,0",
        "2001,45,100,S,a1,0,0,4001,0",
        "4001,50,100,R10,0,0,0,A11,1001,0,4002,0,0,0,5,1",
        "4002,60,100,001,5,5,0,A12,4001,0,4003,4004,0,0,5,1",
        "4003,75,100,R10,0,0,0,A13,4002,0,4005,5001,0,0,5,1",
        "4004,65,105,D05,0,0,0,A14,4002,0,4007,0,0,0,5,1",
        "4005,90,100,R30,0,0,0,A1,4003,0,4006,0,0,0,30,1",
        "4006,130,100,R10,0,0,0,A15,4005,0,3002,6002,0,0,5,1",
        "4007,75,120,R10,0,0,0,A16,4004,0,4008,5002,0,0,5,1",
        "4008,90,120,R30,0,0,0,A2,4007,0,0,0,0,0,30,1",
        "5001,100,95,A1,0,,,",
        "5002,100,115,A2,0,,,",
        "8001,180,140,P,Pmisto,0,0,0,0",
    };
}

// Selects a route of the table by its clicks, as the dispatcher does; returns its chain.
inline std::vector<int> SelectAreaRoute(Sim& sim, std::string_view kind, std::string_view signal,
                                        std::string_view to) {
    const auto& r = AreaRoute(kind, signal, to);
    if (r.is_null()) return {};
    for (const auto& line : r["script"])
        ClickScriptLine(sim, line.get<std::string>());
    return r["chain"].get<std::vector<int>>();
}

// The delivered area's track model in a simulation that the route-setting tests step by
// the program's own tick: every step of SimulationTick in its order, so that a step reads
// what the steps before it left, as in the running program. The slow blink pulse comes
// every fifth tick; the second half of the tick runs in ten ticks of every hundred, as in
// the first real tenth of every second (never when `secondPulses` is cleared). No trains
// run unless a test puts them on the line: the area's timetable is not loaded.
struct AreaSim {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "04"};
    bool secondPulses = true;
    int ticks = 0;

    explicit AreaSim(int movingLimit = 5) {
        sim.track = DeliveredAreaModel();
        // As the topology's load does: one train slot per station track and line block.
        sim.ask.PrepareTrainTable(sim);
        sim.settings[Setting::MaxMovingPoints] = static_cast<std::uint8_t>(movingLimit);
        sim.settings[Setting::WideScreen] = 0;
    }

    void Tick() {
        ++sim.run.SimClock;
        sim.run.BlinkDue = sim.run.SimClock % 5 == 0;
        sim.run.FastBlinkDue = false;
        sim.run.SecondPulse = secondPulses && ticks % 100 < 10;
        ++ticks;
        SimulationTick(sim);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    // Ticks until the signal (object code) has a route, at most `limit` ticks.
    bool TickUntilSet(int signalCode, int limit = 200) {
        for (int i = 0; i < limit && RouteRef(signalCode) <= 0; ++i)
            Tick();
        return RouteRef(signalCode) > 0;
    }

    void Click(const std::string& line) { ClickScriptLine(sim, line); }
    std::vector<int> Select(std::string_view kind, std::string_view signal, std::string_view to) {
        return SelectAreaRoute(sim, kind, signal, to);
    }

    Station& A() { return sim.track.stations[1]; }
    Signal& Sig(int code) { return sim.track.signals[IndexOf(code)]; }
    LineBlock& Block(int i) { return sim.track.lineBlocks[i]; }
    std::int64_t RouteRef(int code) { return Sig(code).Get(Signal::Field::RouteRef); }
    bool RouteSet(int signalCode) { return RouteRef(signalCode) > 0; }
    int Aspect(int code) { return static_cast<int>(Sig(code).Get(Signal::Field::Aspect)); }
    int SectionColour(int code) {
        return static_cast<int>(
            sim.track.trackSections[IndexOf(code)].Get(TrackSection::Field::Colour));
    }
    // Every section of the chain before its last code drawn in `colour`.
    bool SectionsIn(const std::vector<int>& chain, int colour) {
        for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
            if (KindOf(chain[i]) == CodeKind::kTrackSection && SectionColour(chain[i]) != colour)
                return false;
        }
        return true;
    }
    int TurnoutPosition(int t) {
        return static_cast<int>(sim.track.turnouts[t].Get(Turnout::Field::State)) & 3;
    }
    int LockCount(int sw) {
        return static_cast<int>(sim.track.switches[sw].Get(Switch::Field::LockCounter));
    }
    int LockTotal() {
        int total = 0;
        for (const Switch& sw : sim.track.switches)
            total += static_cast<int>(sw.Get(Switch::Field::LockCounter));
        return total;
    }
    int Pixel(int x, int y) { return PixelColourIndex(sim.surface, x, y); }
};

}  // namespace kelvor::test
