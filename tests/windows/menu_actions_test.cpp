// The element menu actions on the delivered area, run as the dispatcher runs them: the
// element's menu opened, a left click on the item.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/element_menus.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_tables.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "shell/click_regions.h"
#include "shell/main_window.h"
#include "trains/train_record.h"
#include "trains/train_state.h"
#include "windows/menu_actions.h"

namespace kelvor {
namespace {

using test::AreaSim;

struct MenuSim : AreaSim {
    void RunItem(MenuKind kind, int code, int item) {
        OpenElementMenu(sim, kind, code, 300, 250);
        ASSERT_TRUE(ElementMenuOpen(sim));
        const MenuPoint p = MenuItemPoint(item);
        CvaklaMys(sim, kButtonLeft, p.x, p.y, 0);
    }
    std::int64_t Timer(int k) { return A().Get(Station::Field::TimerExpiry, k); }
    std::int64_t TimerSignal(int k) { return A().Get(Station::Field::TimerSignal, k); }
};

// A set train route from AS into track 1 of station A.
struct SetRoute : MenuSim {
    std::vector<int> chain;
    SetRoute() {
        chain = Select("train", "AS", "A1");
        EXPECT_TRUE(TickUntilSet(chain[0]));
    }
};

TEST(SignalMenuActions, StopKeepsTheRouteAndClearAgainRestoresIt) {
    SetRoute a;
    const int s = a.chain[0];
    const std::int64_t ref = a.RouteRef(s);
    a.RunItem(MenuKind::Signals, s, 1);  // STŮJ
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.Aspect(s), 8);
    EXPECT_EQ(a.RouteRef(s), -ref);
    EXPECT_EQ(a.Timer(0), kNever);  // no release runs
    EXPECT_TRUE(a.SectionsIn(a.chain, 10));
    a.RunItem(MenuKind::Signals, s, 3);  // DN
    EXPECT_EQ(a.RouteRef(s), ref);
    EXPECT_EQ(a.Aspect(s), 10);
    EXPECT_TRUE(a.SectionsIn(a.chain, 10));
}

TEST(SignalMenuActions, StopOnASignalAtStopOnlyClosesTheMenu) {
    MenuSim a;
    a.RunItem(MenuKind::Signals, 1003, 1);
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.RouteRef(1003), 0);
    EXPECT_EQ(a.Aspect(1003), 8);
}

TEST(SignalMenuActions, CancelWithoutATrainReleasesTheRouteAfterTheShortTimer) {
    SetRoute a;
    const int s = a.chain[0];
    const std::int32_t at = a.sim.run.SimClock;
    a.RunItem(MenuKind::Signals, s, 2);  // RC
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.Aspect(s), 8);
    EXPECT_LT(a.RouteRef(s), 0);
    EXPECT_EQ(a.TimerSignal(0), s);
    EXPECT_EQ(a.Timer(0), at + 48);
    a.Ticks(48);
    EXPECT_EQ(a.RouteRef(s), 0);
    EXPECT_TRUE(a.SectionsIn(a.chain, 8));
    // DN after the release finds no route and changes nothing.
    a.RunItem(MenuKind::Signals, s, 3);
    EXPECT_EQ(a.RouteRef(s), 0);
    EXPECT_EQ(a.Aspect(s), 8);
}

// A train already running in the route keeps it: the cancel is refused and the menu stays
// open. An automatic route (5000 + slot) is a train route as much as a plain one.
TEST(SignalMenuActions, CancelIsRefusedWhileATrainRunsInThePlainOrAutomaticRoute) {
    for (const int thousands : {1, 5}) {
        SetRoute a;
        const int s = a.chain[0];
        const std::int64_t ref = thousands * 1000 + a.RouteRef(s) % 1000;
        a.Sig(s).Set(Signal::Field::RouteRef, ref);
        RouteSlotAt(a.sim, 'V', static_cast<int>(ref % 1000)).trainState = 3;
        a.RunItem(MenuKind::Signals, s, 2);
        EXPECT_TRUE(ElementMenuOpen(a.sim)) << thousands;
        EXPECT_EQ(a.RouteRef(s), ref) << thousands;
        EXPECT_EQ(a.Aspect(s), 10) << thousands;
        EXPECT_EQ(a.Timer(0), kNever) << thousands;
    }
}

TEST(SignalMenuActions, KeepRouteMarksItsSectionsAndTheSecondClickUnmarksThem) {
    SetRoute a;
    const int s = a.chain[0];
    const auto marked = [&] {
        int n = 0;
        for (std::size_t i = 1; i + 1 < a.chain.size(); ++i) {
            if (KindOf(a.chain[i]) != CodeKind::kTrackSection) continue;
            const auto& e = a.sim.track.trackSections[IndexOf(a.chain[i])];
            n += (e.Get(TrackSection::Field::Flags) & 0x8000) != 0 ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(marked(), 0);
    a.RunItem(MenuKind::Signals, s, 4);  // AS >
    EXPECT_NE(a.Sig(s).Get(Signal::Field::Flags) & kSignalAutomatic, 0);
    EXPECT_GT(marked(), 0);
    a.RunItem(MenuKind::Signals, s, 4);  // AS <: the signal still proceeds, no release
    EXPECT_EQ(a.Sig(s).Get(Signal::Field::Flags) & kSignalAutomatic, 0);
    EXPECT_EQ(marked(), 0);
    EXPECT_GT(a.RouteRef(s), 0);
    EXPECT_EQ(a.Aspect(s), 10);
}

TEST(SignalMenuActions, KeptRouteAtStopIsReleasedByKeepRoute) {
    SetRoute a;
    const int s = a.chain[0];
    a.RunItem(MenuKind::Signals, s, 4);
    a.Sig(s).Set(Signal::Field::Aspect, 8);  // as after its train has passed
    a.RunItem(MenuKind::Signals, s, 4);
    EXPECT_EQ(a.RouteRef(s), 0);
    EXPECT_TRUE(a.SectionsIn(a.chain, 8));
}

TEST(SignalMenuActions, ShuntSignalCancelAndClearAgain) {
    MenuSim a;
    // A shunting signal with a route of table 'P'.
    int p = 0;
    for (std::size_t i = 1; i <= 5 && p == 0; ++i)
        if (a.sim.track.shuntSignals.Find(static_cast<std::int64_t>(i)) != nullptr)
            p = static_cast<int>(i);
    ASSERT_NE(p, 0);
    ShuntSignal& sig = a.sim.track.shuntSignals[p];
    sig.Set(ShuntSignal::Field::RouteRef, 3001);
    sig.Set(ShuntSignal::Field::Aspect, 15);
    RouteSlotAt(a.sim, 'P', 1).speed = 7;
    a.RunItem(MenuKind::Signals, 2000 + p, 1);  // STŮJ
    EXPECT_EQ(sig.Get(ShuntSignal::Field::RouteRef), -3001);
    EXPECT_EQ(sig.Char(ShuntSignal::Field::Status), '0');
    EXPECT_EQ(RouteSlotAt(a.sim, 'P', 1).speed, 0);
    a.RunItem(MenuKind::Signals, 2000 + p, 3);  // DN
    EXPECT_EQ(sig.Get(ShuntSignal::Field::RouteRef), 3001);
    EXPECT_EQ(sig.Get(ShuntSignal::Field::Aspect), 15);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// POL- throws the turnout and leaves the menu open; once it lies in '-' the menu offers
// POL+. A turnout locked under a set route does not move.
TEST(TurnoutMenuActions, ThrowKeepsTheMenuOpenAndALockedTurnoutStays) {
    {
        MenuSim a;
        const int before = a.TurnoutPosition(1);
        a.RunItem(MenuKind::Turnouts, 3001, 2);
        EXPECT_TRUE(ElementMenuOpen(a.sim));
        a.Ticks(400);
        EXPECT_NE(a.TurnoutPosition(1), before);
        EXPECT_EQ(a.sim.track.turnouts[1].Get(Turnout::Field::State) & 3, kTurnoutMinus & 3);
        ASSERT_TRUE(ElementMenuOpen(a.sim));
        EXPECT_EQ(Utf8FromCp1250(a.sim.display.menu.items[0]), "  POL+ ");
    }
    {
        SetRoute a;  // AS -> A1 locks the turnouts of its way
        int locked = 0;
        for (int i = 1; a.sim.track.turnouts.Find(i) != nullptr && locked == 0; ++i)
            if (TurnoutLocked(a.sim, i)) locked = i;
        ASSERT_NE(locked, 0);
        const auto state = a.sim.track.turnouts[locked].Get(Turnout::Field::State);
        for (const int item : {1, 2}) {
            a.RunItem(MenuKind::Turnouts, 3000 + locked, item);
            EXPECT_TRUE(ElementMenuOpen(a.sim));
        }
        a.Ticks(400);
        EXPECT_EQ(a.sim.track.turnouts[locked].Get(Turnout::Field::State), state);
    }
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// Crossing A's station: the first character of its name.
const Station& CrossingStation(MenuSim& a) {
    const std::string name = a.sim.track.levelCrossings[1].Text(LevelCrossing::Field::Name);
    return *a.sim.track.FindStation(name[0]);
}

TEST(CrossingMenuActions, CloseAndOpenGoOntoTheStackOfTheCrossingsStation) {
    struct Case {
        int item;
        const char* command;
        const char* display;
    };
    for (const Case c : {Case{2, "UA", "UZ PZZ A"}, Case{3, "ZA", "ZUZ PZZ A"}}) {
        MenuSim a;
        a.RunItem(MenuKind::Crossings, 8001, c.item);
        EXPECT_FALSE(ElementMenuOpen(a.sim));
        const Station& st = CrossingStation(a);
        ASSERT_EQ(StackCount(st), 1) << c.item;
        const StackEntry e = ReadStackEntry(st, 1);
        EXPECT_EQ(e.kind & 7, kCommandCrossing);
        EXPECT_EQ(e.slots[0], c.command);
        EXPECT_EQ(e.text.substr(0, std::string(c.display).size()), c.display);
        EXPECT_EQ(a.Pixel(2, 592), 8);  // the selection line in the shunting colour
        a.Ticks(61);
        EXPECT_EQ(a.Pixel(2, 592), 0);
    }
}

TEST(CrossingMenuActions, OtherItemsLeaveTheMenuOpenAndPushNothing) {
    MenuSim a;
    a.RunItem(MenuKind::Crossings, 8001, 1);
    EXPECT_TRUE(ElementMenuOpen(a.sim));
    EXPECT_EQ(StackCount(CrossingStation(a)), 0);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

TEST(TrainSpeedMenuActions, ItemsSetTheSpeedPercentageOfTheTrain) {
    struct Case {
        int item;
        int percent;
    };
    for (const Case c : {Case{1, 100}, Case{3, 60}, Case{5, 20}, Case{6, 80}, Case{7, 80}}) {
        MenuSim a;
        TrainRecord& r = a.sim.trains.table[3];
        r.SetText(TrainRecord::Field::Text, "12345");
        r.Set(TrainRecord::Field::SpeedPercent, 80);
        a.RunItem(MenuKind::TrainSpeed, 7003, c.item);
        EXPECT_FALSE(ElementMenuOpen(a.sim));
        EXPECT_EQ(r.Get(TrainRecord::Field::SpeedPercent), c.percent) << c.item;
    }
}

// The train leaves and another takes its slot while the menu is open: the new train keeps
// its speed.
TEST(TrainSpeedMenuActions, ATrainThatTookTheSlotMeanwhileIsLeftAlone) {
    MenuSim a;
    TrainRecord& r = a.sim.trains.table[3];
    r.SetText(TrainRecord::Field::Text, "12345");
    OpenElementMenu(a.sim, MenuKind::TrainSpeed, 7003, 300, 250);
    ASSERT_TRUE(ElementMenuOpen(a.sim));
    r.SetText(TrainRecord::Field::Text, "54321");
    r.Set(TrainRecord::Field::SpeedPercent, 100);
    const MenuPoint p = MenuItemPoint(4);
    CvaklaMys(a.sim, kButtonLeft, p.x, p.y, 0);
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(r.Get(TrainRecord::Field::SpeedPercent), 100);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// Without a train on the track every command refuses: the track stays as it was and the
// menu closes.
TEST(StandingTrainMenuActions, CommandsOnATrackWithoutATrainChangeNothing) {
    for (int item = 1; item <= 5; ++item) {
        MenuSim a;
        const StationTrack before = a.sim.track.stationTracks[1];
        a.RunItem(MenuKind::StandingTrain, 9001, item);
        EXPECT_FALSE(ElementMenuOpen(a.sim)) << item;
        EXPECT_EQ(a.sim.track.stationTracks[1].bytes, before.bytes) << item;
    }
}

}  // namespace
}  // namespace kelvor
