// Route setting in the delivered area beyond the main paths: the stack mode that sets the
// two top entries together, the release timers with their bars, automatic routes set
// again behind their trains, and a local post's consent taken back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/local_posts.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_search.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "interlocking/steps.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"

namespace kelvor {
namespace {

using test::AreaSim;

// ---------------------------------------------------------------------------------------
// The stack mode 'K': the two top entries are looked at on every pass.

TEST(RouteReleaseAndModes, InModeKTheSecondEntryIsSetWhileTheFirstWaits) {
    for (const char mode : {'Z', 'K'}) {
        AreaSim a;
        const auto first = a.Select("train", "AS", "A1");
        const auto second = a.Select("train", "AL2", "FA2");
        ASSERT_EQ(StackCount(a.A()), 2);
        // The first route cannot be set: a section on its way is occupied.
        DrawTrackSection(a.sim, IndexOf(first[5]), 12);
        SetStackMode(a.A(), mode);
        a.Ticks(120);
        EXPECT_LE(a.RouteRef(first[0]), 0) << mode;
        if (mode == 'Z') {
            // Only the head of the stack is looked at: the second entry waits behind it.
            EXPECT_LE(a.RouteRef(second[0]), 0);
            EXPECT_EQ(StackCount(a.A()), 2);
            EXPECT_EQ(StackMode(a.A()), 'Z');
        } else {
            EXPECT_GT(a.RouteRef(second[0]), 0);
            EXPECT_TRUE(a.SectionsIn(second, 10));
            EXPECT_EQ(StackCount(a.A()), 1);
            // The entry left is the waiting first route, and the mode is back to 'Z'.
            EXPECT_EQ(test::Chain(ReadStackEntry(a.A(), 1).slots[0]).substr(0, 4),
                      std::to_string(first[0]));
            EXPECT_EQ(StackMode(a.A()), 'Z');
        }
    }
}

TEST(RouteReleaseAndModes, InModeKBothTopEntriesAreSetInOnePass) {
    AreaSim a;
    const auto first = a.Select("train", "AS", "A1");
    const auto second = a.Select("train", "AS1", "AB1");
    ASSERT_EQ(StackCount(a.A()), 2);
    // Bring the points of both routes into place without setting anything.
    a.sim.interlocking.commandList.station = 'A';
    for (int i = 0; i < 2; ++i) {
        for (const int code : first)
            if (KindOf(code) == CodeKind::kTrackSection) TurnoutReady(a.sim, IndexOf(code), true);
        for (const int code : second)
            if (KindOf(code) == CodeKind::kTrackSection) TurnoutReady(a.sim, IndexOf(code), true);
        for (int t = 0; t < 70; ++t) {
            ++a.sim.run.SimClock;
            TurnoutTick(a.sim);
        }
    }
    a.sim.interlocking.commandList.station = 0;
    SetStackMode(a.A(), 'K');
    ProcessStation(a.sim, 'A');
    EXPECT_GT(a.RouteRef(first[0]), 0);
    EXPECT_GT(a.RouteRef(second[0]), 0);
    EXPECT_EQ(StackCount(a.A()), 0);
    EXPECT_EQ(StackMode(a.A()), 'Z');
}

// A turnout sent back while it moves keeps its one place among the moving turnouts.
TEST(RouteReleaseAndModes, ATurnoutTurnedBackWhileMovingCountsOnce) {
    AreaSim a;
    ASSERT_EQ(static_cast<int>(a.sim.track.turnouts[1].Get(Turnout::Field::State)) & 3,
              kTurnoutPlus);
    ThrowTurnout(a.sim, 1, '-');
    ASSERT_EQ(MovingTurnouts(a.sim, TurnoutStation(a.sim, 1)), 1);
    a.sim.run.SimClock += 10;
    ThrowTurnout(a.sim, 1, '+');
    EXPECT_EQ(MovingTurnouts(a.sim, TurnoutStation(a.sim, 1)), 1);
    EXPECT_EQ(a.sim.track.turnouts[1].Get(Turnout::Field::State) & 0x0F,
              kTurnoutTargetPlus | kTurnoutMoving);
    for (int i = 0; i < 70; ++i) {
        ++a.sim.run.SimClock;
        TurnoutTick(a.sim);
    }
    EXPECT_EQ(static_cast<int>(a.sim.track.turnouts[1].Get(Turnout::Field::State)) & 3,
              kTurnoutPlus);
    EXPECT_EQ(MovingTurnouts(a.sim, TurnoutStation(a.sim, 1)), 0);
}

// ---------------------------------------------------------------------------------------
// Release timers.

TEST(RouteReleaseAndModes, ReleaseTimersOfClassOneAndThreeKeepTheRouteForTheirDelay) {
    struct Case {
        int delayClass;
        std::int32_t delay;
    };
    // Class 0 lets the cancel choose: no train approaches, so class 1.
    for (const Case c : {Case{1, 48}, Case{3, 1800}, Case{0, 48}}) {
        AreaSim a;
        const auto chain = a.Select("train", "AS", "A1");
        ASSERT_TRUE(a.TickUntilSet(chain[0]));
        const std::int32_t cancelled = a.sim.run.SimClock;
        ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, chain[0], c.delayClass));
        const int timer = c.delayClass == 0 ? 1 : c.delayClass;
        EXPECT_EQ(a.A().Get(Station::Field::TimerSignal, static_cast<std::size_t>(timer - 1)),
                  chain[0]);
        EXPECT_EQ(a.A().Get(Station::Field::TimerExpiry, static_cast<std::size_t>(timer - 1)),
                  cancelled + c.delay);
        a.sim.run.SimClock = cancelled + c.delay - 1;
        ProcessReleaseTimers(a.sim, 'A');
        EXPECT_TRUE(a.SectionsIn(chain, 10)) << "class " << c.delayClass;
        EXPECT_EQ(a.RouteRef(chain[0]), -1001);
        a.sim.run.SimClock = cancelled + c.delay;
        ProcessReleaseTimers(a.sim, 'A');
        EXPECT_TRUE(a.SectionsIn(chain, 8)) << "class " << c.delayClass;
        EXPECT_EQ(a.RouteRef(chain[0]), 0);
        EXPECT_TRUE(SlotFree(RouteSlotAt(a.sim, 'V', 1)));
        EXPECT_EQ(a.LockTotal(), 0);
        EXPECT_EQ(a.A().Get(Station::Field::TimerExpiry, static_cast<std::size_t>(timer - 1)),
                  kNever);
        EXPECT_EQ(a.A().Get(Station::Field::TimerSignal, static_cast<std::size_t>(timer - 1)), 0);
    }
}

TEST(RouteReleaseAndModes, AStartedTimerRefusesASecondOneOfItsClassOrItsSignal) {
    AreaSim a;
    const auto one = a.Select("train", "AS", "A1");
    ASSERT_TRUE(a.TickUntilSet(one[0]));
    ASSERT_TRUE(StartReleaseTimer(a.sim, one[0], 2));
    EXPECT_FALSE(StartReleaseTimer(a.sim, one[0], 3));  // the signal has one already
    EXPECT_FALSE(StartReleaseTimer(a.sim, 1004, 2));    // timer 2 of 'A' runs
    EXPECT_TRUE(StartReleaseTimer(a.sim, 1004, 3));
    EXPECT_TRUE(CancelReleaseTimer(a.sim, one[0]));
    EXPECT_EQ(a.A().Get(Station::Field::TimerExpiry, 1), kNever);
    EXPECT_TRUE(StartReleaseTimer(a.sim, 1004 + 1, 2));
}

// The bars: one per timer, 15 pixels wide at station y + 15, red for the time left.
TEST(RouteReleaseAndModes, ReleaseTimerBarsShowTheTimeLeftBesideTheStation) {
    AreaSim a;
    const int sx = static_cast<int>(a.A().Get(Station::Field::X));
    const int y = static_cast<int>(a.A().Get(Station::Field::Y)) + 15;
    const std::int32_t now = a.sim.run.SimClock;
    ASSERT_TRUE(StartReleaseTimer(a.sim, 1002, 1));
    ASSERT_TRUE(StartReleaseTimer(a.sim, 1004, 2));
    ASSERT_TRUE(StartReleaseTimer(a.sim, 1005, 3));
    struct Case {
        int timer;
        std::int32_t elapsed;
        int redTo;  // the last red pixel from the bar's start
    };
    for (const Case c : {Case{1, 0, 14}, Case{1, 24, 7}, Case{1, 46, 0}, Case{2, 300, 7},
                         Case{2, 0, 14}, Case{3, 1200, 5}, Case{3, 1799, 0}}) {
        a.sim.run.SimClock = now + c.elapsed;
        BoxFilled(a.sim.surface, sx - 20, y - 2, sx + 60, y + 2, 0);
        DrawReleaseTimers(a.sim, 'A');
        const int x = sx + 22 * (c.timer - 1) - 10;
        for (int dx = 0; dx <= 14; ++dx) {
            EXPECT_EQ(a.Pixel(x + dx, y), dx <= c.redTo ? 12 : 15)
                << "timer " << c.timer << " after " << c.elapsed << " at +" << dx;
        }
        EXPECT_EQ(a.Pixel(x + 15, y), 0);
        EXPECT_EQ(a.Pixel(x - 1, y), 0);
        EXPECT_EQ(a.Pixel(x + 5, y - 1), 0);
        EXPECT_EQ(a.Pixel(x + 5, y + 1), 0);
    }
    // An expired timer's bar is erased when its route is released; the others stay.
    a.sim.run.SimClock = now + 48;
    DrawReleaseTimers(a.sim, 'A');
    ProcessReleaseTimers(a.sim, 'A');
    for (int dx = 0; dx <= 14; ++dx)
        EXPECT_EQ(a.Pixel(sx - 10 + dx, y), 0) << dx;
    EXPECT_EQ(a.Pixel(sx + 12, y), 12);
    EXPECT_EQ(a.Pixel(sx + 34, y), 12);
    // A station that is not under the dispatcher's control shows no bars.
    BoxFilled(a.sim.surface, sx - 20, y - 2, sx + 60, y + 2, 0);
    a.A().Set(Station::Field::XLimit, -1);
    DrawReleaseTimers(a.sim, 'A');
    for (int dx = -10; dx <= 48; ++dx)
        EXPECT_EQ(a.Pixel(sx + dx, y), 0) << dx;
}

// ---------------------------------------------------------------------------------------
// Automatic routes set again behind their trains.

// What the route running leaves behind a train that ran through an automatic route: the
// sections free and unlocked, the signal at stop, the reference raised by 4000.
void LeaveRouteBehindTrain(AreaSim& a, const std::vector<int>& chain, std::size_t keepFrom) {
    for (std::size_t i = 1; i < keepFrom && i < chain.size(); ++i) {
        if (KindOf(chain[i]) != CodeKind::kTrackSection) continue;
        UnlockSectionSwitches(a.sim, IndexOf(chain[i]));
        DrawTrackSection(a.sim, IndexOf(chain[i]), 8);
        auto& s = a.sim.track.trackSections[IndexOf(chain[i])];
        s.Set(TrackSection::Field::Flags, s.Get(TrackSection::Field::Flags) & 0x0FFF);
    }
    DrawSignal(a.sim, IndexOf(chain[0]), 8);
    a.Sig(chain[0]).Set(Signal::Field::RouteRef,
                        a.Sig(chain[0]).Get(Signal::Field::RouteRef) + 4000);
}

TEST(RouteReleaseAndModes, AnAutomaticRouteOntoTheLineIsSetAgainWhenItsEndBlockIsFree) {
    AreaSim a;
    const auto chain = a.Select("train", "AS3", "AG1");
    const int block = chain[chain.size() - 2];
    ASSERT_EQ(KindOf(block), CodeKind::kLineBlock);
    ASSERT_TRUE(a.TickUntilSet(chain[0]));
    ASSERT_EQ(a.RouteRef(chain[0]), 1001);
    const int locks = a.LockTotal();
    ASSERT_GT(locks, 0);
    LeaveRouteBehindTrain(a, chain, chain.size() - 2);
    DrawLineBlock(a.sim, IndexOf(block), 12);  // the train is on the end block
    ASSERT_EQ(a.LockTotal(), 0);
    a.Ticks(5);
    EXPECT_EQ(a.RouteRef(chain[0]), 5001);
    EXPECT_EQ(a.Aspect(chain[0]), 8);
    EXPECT_TRUE(a.SectionsIn(std::vector<int>(chain.begin(), chain.end() - 1), 8));
    DrawLineBlock(a.sim, IndexOf(block), 8);
    RouteSlotAt(a.sim, 'V', 1).eventTime = 0;
    a.Tick();
    EXPECT_EQ(a.RouteRef(chain[0]), 1001);
    EXPECT_EQ(a.Aspect(chain[0]), 10);
    EXPECT_TRUE(a.SectionsIn(std::vector<int>(chain.begin(), chain.end() - 1), 10));
    // The switches are locked again as by the first setting, and no train waits at the
    // signal (the neutral answer), so the route has the no-delay mark.
    EXPECT_EQ(a.LockTotal(), locks);
    EXPECT_EQ(RouteSlotAt(a.sim, 'V', 1).eventTime, 255);
    const LineTrack& line = a.sim.track.lineTracks[IndexOf(chain.back())];
    EXPECT_NE(line.Get(LineTrack::Field::State) & kLineRouteSet, 0);
}

TEST(RouteReleaseAndModes, ReleasingAnAutomaticRouteBehindItsTrainFreesItsSlotAndLocks) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    ASSERT_TRUE(a.TickUntilSet(chain[0]));
    // The train has left every section but the end one, which it occupies.
    LeaveRouteBehindTrain(a, chain, chain.size() - 2);
    const int end = chain[chain.size() - 2];
    DrawTrackSection(a.sim, IndexOf(end), 12);
    ASSERT_EQ(a.RouteRef(chain[0]), 5001);
    ReleaseRoute(a.sim, chain[0]);
    EXPECT_EQ(a.RouteRef(chain[0]), 0);
    EXPECT_TRUE(SlotFree(RouteSlotAt(a.sim, 'V', 1)));
    EXPECT_EQ(a.SectionColour(end), 12);  // the train stays where it is
    EXPECT_EQ(a.LockTotal(), 0);
    a.Ticks(3);
    EXPECT_EQ(a.RouteRef(chain[0]), 0);
    EXPECT_EQ(a.Aspect(chain[0]), 8);
}

// ---------------------------------------------------------------------------------------
// Local posts.

TEST(RouteReleaseAndModes, TakingConsentBackRestoresTheFrontSectionAndTheStartSignal) {
    AreaSim a;
    const LocalPost& post = a.sim.track.localPosts[1];
    const auto codes = CodesOf(post.Text(LocalPost::Field::Elements));
    ASSERT_EQ(KindOf(codes[0]), CodeKind::kSignal);
    const int front = ElementInFront(a.sim.track, codes[0]);
    ASSERT_EQ(KindOf(front), CodeKind::kTrackSection);
    RequestConsent(a.sim, 1);
    a.Ticks(3);
    ASSERT_EQ(post.Get(LocalPost::Field::Flags), kPostConsent);
    EXPECT_EQ(post.Get(LocalPost::Field::Timer), kNever);
    const auto& frontSection = a.sim.track.trackSections[IndexOf(front)];
    EXPECT_NE(frontSection.Get(TrackSection::Field::Flags) & kSectionPostStart, 0);
    EXPECT_EQ(a.Aspect(codes[0]), 15);
    // The track behind the start signal is kept free for 200 units.
    const int behind =
        LinkOf(a.sim.track, codes[0], SignalDirectionBit(a.sim.track, codes[0]) ? 3 : 1);
    if (KindOf(behind) == CodeKind::kStationTrack) {
        EXPECT_EQ(a.sim.track.stationTracks[IndexOf(behind)].Get(StationTrack::Field::ReadyTime),
                  a.sim.run.SimClock + 200 - 2);
    }
    // A second consent command for a post that has it already changes nothing.
    const int locks = a.LockTotal();
    RequestConsent(a.sim, 1);
    a.Ticks(3);
    EXPECT_EQ(a.LockTotal(), locks);
    // The consent is taken back from the menu once it may be (0x08).
    a.sim.track.localPosts[1].Set(LocalPost::Field::Flags, kPostConsent | kPostMayTakeBack);
    TakeConsent(a.sim, 1);
    EXPECT_EQ(post.Get(LocalPost::Field::Flags), 0);
    EXPECT_EQ(post.Get(LocalPost::Field::Timer), 0);
    EXPECT_EQ(frontSection.Get(TrackSection::Field::Flags) & kSectionPostStart, 0);
    EXPECT_EQ(a.Aspect(codes[0]), 8);
    EXPECT_EQ(a.Sig(codes[0]).Text(Signal::Field::AspectCode), "00");
    EXPECT_EQ(a.LockTotal(), 0);
    // The post's area can be used for a route again.
    EXPECT_TRUE(CheckRouteSection(a.sim, PostText(a.sim, 1), kCommandLocalPost, false));
}

}  // namespace
}  // namespace kelvor
