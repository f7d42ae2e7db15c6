// A simulation over a hand-made topology, for the tests of route selection and search.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/main_window.h"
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

}  // namespace kelvor::test
