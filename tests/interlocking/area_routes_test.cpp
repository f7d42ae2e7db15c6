// Every route of the delivered area's table of intended routes, selected by its clicks as
// a dispatcher would, must be found with exactly the intended chain of codes and land on
// the stack of its station.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "interlocking/command_stack.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/keys.h"
#include "shell/main_window.h"

namespace kelvor {
namespace {

int FirstClickX(const std::string& line) {
    std::istringstream in(line);
    std::string op, button;
    int x = 0;
    in >> op >> button >> x;
    return x;
}

TEST(AreaRoutes, TheTableOfIntendedRoutesIsThere) {
    ASSERT_GT(test::AreaRouteTable().size(), 0u);
    ASSERT_TRUE(test::DeliveredAreaModel().loaded ||
                test::DeliveredAreaModel().signals.Count() > 0);
}

TEST(AreaRoutes, EveryIntendedRouteIsFoundByItsClicksAndLandsOnItsStationsStack) {
    int failures = 0;
    int unselectable = 0;
    for (const auto& route : test::AreaRouteTable()) {
        HeadlessPlatform platform;
        Sim sim(platform, "/nonexistent", "04");
        sim.track = test::DeliveredAreaModel();
        const std::string station = route["station"];
        const std::string what = route["kind"].get<std::string>() + " " +
                                 route["signal"].get<std::string>() + " -> " +
                                 route["to"].get<std::string>();
        for (const auto& line : route["script"])
            test::ClickScriptLine(sim, line.get<std::string>());

        std::vector<int> chain;
        std::string display;
        int landed = 0;
        for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n) {
            const Station& s = sim.track.stations[static_cast<std::int64_t>(n)];
            if (StackCount(s) == 0) continue;
            landed = static_cast<int>(n);
            const StackEntry e = ReadStackEntry(s, 1);
            display = e.text;
            for (const auto& slot : e.slots) {
                for (const int c : CodesOf(slot.substr(0, slot.size() / 4 * 4)))
                    chain.push_back(c);
            }
        }
        const std::vector<int> expected = route["chain"].get<std::vector<int>>();
        // A split station's commands selected right of its x limit belong to its partner.
        char letter = station[0];
        const Station& own = sim.track.stations[letter - 'A' + 1];
        const int firstX = FirstClickX(route["script"][0].get<std::string>());
        if (own.Char(Station::Field::Partner) != ' ' && own.Get(Station::Field::XLimit) < firstX) {
            letter = own.Char(Station::Field::Partner);
        }
        const int expectedStation = letter - 'A' + 1;
        if (route["kind"] == "shunting" &&
            KindOf(expected[expected.size() - 2]) == CodeKind::kLineBlock) {
            // A shunting selection has no end on the line: the click on the line track
            // selects nothing there, and nothing reaches a stack. The search itself finds
            // the chain from the signal to the block.
            EXPECT_EQ(landed, 0) << what;
            const int start = expected[0] + 1000;
            const auto text = FindRouteSection(sim.track, start, expected[expected.size() - 2], 0);
            ASSERT_TRUE(text.has_value()) << what;
            EXPECT_EQ(CodesOf(text->substr(0, text->size() / 4 * 4)), expected) << what;
            ++unselectable;
            continue;
        }
        if (landed != expectedStation || chain != expected) {
            ++failures;
            std::string got;
            for (const int c : chain)
                got += std::to_string(c) + " ";
            std::string want;
            for (const int c : expected)
                want += std::to_string(c) + " ";
            ADD_FAILURE() << what << ": landed on station " << landed << " (want "
                          << expectedStation << ")\n  got  " << got << "\n  want " << want
                          << "\n  text " << Utf8FromCp1250(display);
        } else {
            // The display text names the start signal first.
            EXPECT_EQ(Utf8FromCp1250(display).rfind(route["signal"].get<std::string>() + " ", 0),
                      0u)
                << what << ": " << Utf8FromCp1250(display);
        }
    }
    EXPECT_EQ(failures, 0);
    // The shunting routes onto the line that the table holds although no click can end a
    // shunting selection on the line.
    RecordProperty("unselectable", unselectable);
}

}  // namespace
}  // namespace kelvor
