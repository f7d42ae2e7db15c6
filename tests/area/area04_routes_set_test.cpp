// Every intended route of the delivered area that passes no level crossing, selected by
// its clicks on an idle area, is set by the tick and clears its signal within a simulated
// minute: the routes onto both tracks of both double-track lines included, in both
// directions, and the line-entry signals at the border stand where no home signal hides them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/object_code.h"
#include "base/sim.h"
#include "interlocking/interlocking_test_util.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

constexpr int kMinute = 600;

bool PassesALevelCrossing(const TrackModel& m, const std::vector<int>& chain) {
    for (const int code : chain) {
        if (KindOf(code) != CodeKind::kTrackSection) continue;
        const TrackSection& t = m.trackSections[IndexOf(code)];
        // a section without a point that names a second reference names its crossing
        if (t.Get(TrackSection::Field::Turnout1) == 0 && t.Get(TrackSection::Field::Turnout2) != 0)
            return true;
    }
    return false;
}

bool EndsOnTheLine(const std::vector<int>& chain) {
    return chain.size() >= 2 && KindOf(chain[chain.size() - 2]) == CodeKind::kLineBlock;
}

// The aspect colour of the route's start signal, main or shunting.
int StartAspect(const Sim& sim, int code) {
    if (KindOf(code) == CodeKind::kShuntSignal)
        return static_cast<int>(
            sim.track.shuntSignals[IndexOf(code)].Get(ShuntSignal::Field::Aspect));
    return static_cast<int>(sim.track.signals[IndexOf(code)].Get(Signal::Field::Aspect));
}

// Ticks the program's own tick until the start signal shows `cleared`, at most a
// simulated minute; the ticks taken, or -1.
int TicksUntilCleared(test::AreaSim& a, int code, int cleared) {
    for (int t = 1; t <= kMinute; ++t) {
        a.Tick();
        if (StartAspect(a.sim, code) == cleared) return t;
    }
    return -1;
}

TEST(Area04Routes, EveryRouteWithoutALevelCrossingClearsItsSignalWithinAMinute) {
    int tried = 0;
    int ontoDoubleTrack = 0;
    for (const auto& route : test::AreaRouteTable()) {
        const std::vector<int> chain = route["chain"].get<std::vector<int>>();
        const std::string kind = route["kind"];
        const std::string what = kind + " " + route["signal"].get<std::string>() + " -> " +
                                 route["to"].get<std::string>();
        if (PassesALevelCrossing(test::DeliveredAreaModel(), chain)) continue;
        // a shunting selection has no end on the line (see the route search tests)
        if (kind == "shunting" && EndsOnTheLine(chain)) continue;

        test::AreaSim a;
        for (const auto& line : route["script"])
            a.Click(line.get<std::string>());
        const int cleared = kind == "train" ? 10 : 15;
        EXPECT_GT(TicksUntilCleared(a, chain.front(), cleared), 0) << what;
        ++tried;
        const std::string to = route["to"];
        if (to == "FA1" || to == "FA2" || to == "AB1" || to == "AB2") ++ontoDoubleTrack;
    }
    EXPECT_GE(tried, 70);
    // the exits onto both tracks of the double track from Kamenná Lhota towards Lipník and
    // from both tracks of Březová towards Kamenná Lhota, and the departures from both tracks
    // of Kamenná Lhota towards Březová: onto the regular track and, against its regular
    // direction, onto the other
    EXPECT_EQ(ontoDoubleTrack, 18);
}

// The end slots of a line track name the signals that stand at its ends in each direction:
// the home signal where the line reaches a station, the line-entry signal ("#") where it
// leaves the area towards a neighbour. No signal takes another's slot.
TEST(Area04Routes, LineEntrySignalsAreTheNextSignalsOfTheDeparturesTowardsTheBorder) {
    const TrackModel& m = test::DeliveredAreaModel();
    int found = 0;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.signals.Count()); ++i) {
        const Signal& s = m.signals[i];
        const std::string name = s.Text(Signal::Field::Name);
        const bool odd = (s.Get(Signal::Field::Flags) & kSignalDirection) != 0;
        const int behind = s.Link(odd ? 3 : 1);
        if (KindOf(behind) != CodeKind::kLineTrack) continue;
        const LineTrack& t = m.lineTracks[IndexOf(behind)];
        // an "L" signal is found at the line's "L" end (slot 1), an "S" one at its "S" end
        EXPECT_EQ(t.Link(odd ? 1 : 4), 1000 + i) << name;
        if (name.find('#') != std::string::npos) {
            ++found;
            // nothing lies ahead of it inside the area: it is the last signal of the line
            EXPECT_EQ(s.Link(odd ? 1 : 3), 0) << name;
        }
    }
    EXPECT_EQ(found, 3);
}

}  // namespace
}  // namespace kelvor
