// The element menus on the delivered area: which element a right click finds, the title and
// items of every kind of menu, the hover with its bounds, and the closing.
#include <gtest/gtest.h>

#include <string>

#include "base/modifiers.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/element_menus.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/menu_targets.h"
#include "interlocking/steps.h"
#include "shell/click_regions.h"
#include "shell/main_window.h"
#include "trains/train_record.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using test::AreaSim;

std::string Utf8(const std::string& cp1250) {
    return Utf8FromCp1250(cp1250);
}

template <class R>
std::pair<int, int> At(const R& record) {
    return {static_cast<int>(record.Get(R::Field::X)), static_cast<int>(record.Get(R::Field::Y))};
}

// Where a right click hits signal AL1 (index 3) of the delivered area.
std::pair<int, int> SignalPoint(const Sim& sim) {
    const auto [x, y] = At(sim.track.signals[3]);
    return {x + 2 * SignalSide(sim, 3), y};
}

struct Opened {
    AreaSim area;
    ElementMenu& menu() { return area.sim.display.menu; }
    void Open(MenuKind kind, int code) { OpenElementMenu(area.sim, kind, code, 300, 250); }
};

// Every kind of menu with its title and the items its element replaces.
TEST(ElementMenus, EveryKindShowsItsTitleAndItems) {
    struct Case {
        MenuKind kind;
        int code;
        const char* title;
        std::array<const char*, 5> firstItems;  // items 1..5 (UTF-8)
    };
    const Case cases[] = {
        {MenuKind::Signals,
         1003,
         "KLH AL1",
         {"  STŮJ ", "   RC  ", "   DN  ", "  AS > ", "       "}},
        {MenuKind::Signals,
         2001,
         "KLH ASe1",
         {"  STŮJ ", "   RC  ", "   DN  ", "       ", "       "}},
        // turnout 1 stands in '+': only the throw to '-' is offered
        {MenuKind::Turnouts, 3001, "V1/2", {"       ", "  POL- ", "       ", "       ", "       "}},
        // no list file in the area: item 3 stays blank
        {MenuKind::Stations,
         4000 + 'A',
         "KLH",
         {"   RV  ", " EOV > ", "       ", "       ", "       "}},
        {MenuKind::StationTracks,
         5001,
         "KLH 1K",
         {"  VLAK ", "  KOL. ", "  POB. ", "  ČÍS. ", "       "}},
        {MenuKind::StandingTrain,
         9001,
         "KLH 1K",
         {"ZKR.VL.", "LV>POS.", "       ", " ODV.PK", " SMĚR<>"}},
        {MenuKind::Crossings,
         8001,
         "A Př1",
         {"       ", "   UZ  ", "  ZUZ  ", "       ", "       "}},
        {MenuKind::LocalPosts,
         10001,
         "PSt 1",
         {"  PST >", "       ", "VÝZVA >", "       ", "       "}},
    };
    for (const Case& c : cases) {
        Opened o;
        o.Open(c.kind, c.code);
        ASSERT_TRUE(ElementMenuOpen(o.area.sim)) << c.title;
        EXPECT_EQ(o.menu().kind, static_cast<int>(c.kind)) << c.title;
        EXPECT_EQ(o.menu().code, c.code);
        EXPECT_EQ(Utf8(o.menu().title), c.title);
        for (std::size_t i = 0; i < c.firstItems.size(); ++i)
            EXPECT_EQ(Utf8(o.menu().items[i]), c.firstItems[i]) << c.title << " item " << i + 1;
        EXPECT_EQ(o.menu().highlighted, 1);
        // item 1 brown, item 2 grey, the fill lighter than both, the frame black
        EXPECT_EQ(o.area.Pixel(79, 19), 6) << c.title;
        EXPECT_EQ(o.area.Pixel(79, 30), 8) << c.title;
        EXPECT_EQ(o.area.Pixel(75, 40), 20) << c.title;
        EXPECT_EQ(o.area.Pixel(76, 40), 0) << c.title;
        EXPECT_EQ(o.area.platform.pointer.x, 121);
        EXPECT_EQ(o.area.platform.pointer.y, 20);
    }
}

TEST(ElementMenus, ALineTrackMenuShowsItsDirectionAndItsTrainsInTheStatusLine) {
    Opened o;
    o.Open(MenuKind::LineTracks, 6005);  // A1B, direction bit set
    ASSERT_TRUE(ElementMenuOpen(o.area.sim));
    EXPECT_EQ(Utf8(o.menu().title), "KLH-BRE 1");
    EXPECT_EQ(Utf8(o.menu().items[0]), "   ->  ");
    EXPECT_EQ(Utf8(o.menu().items[4]), " NOUZ. ");
    EXPECT_EQ(Utf8(o.area.sim.display.messages.status[0]).substr(0, 10), "KLH-BRE 1:");
}

// The speed menu highlights the present speed step in white and puts the pointer on it, so
// that the hover keeps it and a click at once keeps the speed.
TEST(ElementMenus, TheSpeedMenuHighlightsThePresentStepAndPointsAtIt) {
    Opened o;
    TrainRecord& r = o.area.sim.trains.table[3];
    r.SetText(TrainRecord::Field::Text, "12345");
    r.Set(TrainRecord::Field::SpeedPercent, 60);
    o.Open(MenuKind::TrainSpeed, 7003);
    ASSERT_TRUE(ElementMenuOpen(o.area.sim));
    EXPECT_EQ(Utf8(o.menu().title), "12345");
    EXPECT_EQ(o.menu().highlighted, 3);
    EXPECT_EQ(o.menu().whiteItem, 3);
    const MenuPoint p = MenuItemPoint(3);
    EXPECT_EQ(o.area.platform.pointer.x, p.x);
    EXPECT_EQ(o.area.platform.pointer.y, p.y);
    EXPECT_EQ(MenuItemAt(p.x, p.y), 3);
    o.area.sim.mouse = {p.x, p.y, 0, 0};
    HoverStep(o.area.sim);
    EXPECT_EQ(o.menu().highlighted, 3);
}

TEST(ElementMenus, AnElementTheModelDoesNotHoldOpensNothing) {
    for (const auto& [kind, code] :
         {std::pair{MenuKind::Signals, 1999}, std::pair{MenuKind::Turnouts, 3999},
          std::pair{MenuKind::TrainSpeed, 7001}}) {
        Opened o;
        o.Open(kind, code);
        EXPECT_FALSE(ElementMenuOpen(o.area.sim)) << code;
        EXPECT_EQ(o.area.Pixel(75, 40), 0) << code;
    }
}

// The item under a point: only inside the two columns of item boxes.
TEST(ElementMenus, TheItemUnderThePointStaysInsideTheMenu) {
    struct Case {
        int x, y, item;
    };
    const Case cases[] = {
        {80, 20, 1},   {127, 72, 5}, {128, 18, 6},
        {177, 72, 10}, {131, 40, 8}, {150, 10, 0},  // the title row, not item 5
        {100, 17, 0},  {100, 73, 0}, {77, 30, 0},
        {178, 30, 0},  {300, 30, 0},  // beside the menu, not the right column
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST(ElementMenus, TheHoverHighlightsTheItemUnderTheMouseOnly) {
    Opened o;
    o.Open(MenuKind::Signals, 1003);
    Sim& sim = o.area.sim;
    const MenuPoint p = MenuItemPoint(7);
    sim.mouse = {p.x, p.y, 0, 0};
    HoverStep(sim);
    EXPECT_EQ(o.menu().highlighted, 7);
    EXPECT_EQ(o.area.Pixel(130, 31), 6);
    EXPECT_EQ(o.area.Pixel(79, 19), 8);
    for (const auto& [x, y] : {std::pair{150, 8}, std::pair{400, 40}, std::pair{100, 300}}) {
        sim.mouse = {x, y, 0, 0};
        HoverStep(sim);
        EXPECT_EQ(o.menu().highlighted, 7) << x << "," << y;
    }
}

TEST(ElementMenus, ARightClickClosesTheMenuAndThePointerGoesBack) {
    AreaSim area;
    Sim& sim = area.sim;
    // a right click on signal AL1 opens its menu, a second right click anywhere closes it
    const auto [sx, sy] = SignalPoint(sim);
    CvaklaMys(sim, kButtonRight, sx, sy, 0);
    ASSERT_TRUE(ElementMenuOpen(sim));
    EXPECT_EQ(sim.display.menu.code, 1003);
    CvaklaMys(sim, kButtonRight, 600, 300, 0);
    EXPECT_FALSE(ElementMenuOpen(sim));
    EXPECT_EQ(area.Pixel(75, 40), 0);
    EXPECT_EQ(area.Pixel(79, 19), 0);
    EXPECT_EQ(area.platform.pointer.x, sx);
    EXPECT_EQ(area.platform.pointer.y, sy);
}

// A left click beside the items runs nothing and changes nothing; on an item it makes that
// item the highlighted one before it runs.
TEST(ElementMenus, OnlyAClickOnAnItemChoosesIt) {
    AreaSim area;
    Sim& sim = area.sim;
    const auto [sx, sy] = SignalPoint(sim);
    CvaklaMys(sim, kButtonRight, sx, sy, 0);
    ASSERT_TRUE(ElementMenuOpen(sim));
    CvaklaMys(sim, kButtonLeft, 150, 8, 0);
    EXPECT_EQ(sim.display.menu.highlighted, 1);
    EXPECT_TRUE(ElementMenuOpen(sim));
    // An item of the station menu that acts on nothing leaves the menu open, so the
    // highlighted item can be seen after the click.
    OpenElementMenu(sim, MenuKind::Stations, 4000 + 'A', 300, 250);
    const MenuPoint p = MenuItemPoint(7);
    CvaklaMys(sim, kButtonLeft, p.x, p.y, 0);
    EXPECT_EQ(sim.display.menu.highlighted, 7);
}

// The hit areas that find an element under a right click.
TEST(ElementMenus, ARightClickFindsTheElementUnderIt) {
    AreaSim area;
    area.sim.settings[Setting::LevelCrossings] = 1;  // crossings are seen only when on
    const Sim& sim = area.sim;
    const auto [sx, sy] = SignalPoint(sim);
    const auto [kx, ky] = At(sim.track.levelCrossings[1]);
    const auto [px, py] = At(sim.track.localPosts[1]);
    const auto [lx, ly] = At(sim.track.lineTracks[2]);
    const auto [tx, ty] = At(sim.track.stationTracks[1]);
    const auto [ax, ay] = At(sim.track.stations[1]);
    struct Case {
        int x, y, modifiers;
        MenuKind kind;
        int code;
    };
    const Case cases[] = {
        {sx, sy, 0, MenuKind::Signals, 1003},
        {sx, sy, kAlt, MenuKind::Closed, 0},  // Alt is the turnouts' key
        {kx + 1, ky + 2, 0, MenuKind::Crossings, 8001},
        {px + 1, py - 5, 0, MenuKind::LocalPosts, 10001},
        {lx + 1, ly - 1, 0, MenuKind::LineTracks, 6002},
        {tx + 5, ty + 2, 0, MenuKind::StationTracks, 5001},
        {tx + 5, ty + 2, kShift, MenuKind::StandingTrain, 9001},
        {ax + 5, ay + 5, 0, MenuKind::Stations, 4000 + 'A'},
        {600, 300, 0, MenuKind::Closed, 0},
    };
    for (const Case& c : cases) {
        const MenuTarget t = ElementMenuTargetAt(sim, c.x, c.y, c.modifiers);
        EXPECT_EQ(t.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(t.code, c.code) << c.x << "," << c.y;
    }
    // a turnout with Alt, at the section of its first switch
    const Switch& sw = sim.track.switches[1];
    const TrackSection& s =
        sim.track.trackSections[static_cast<int>(sw.Get(Switch::Field::Section))];
    const int x = static_cast<int>(s.Get(TrackSection::Field::X));
    const int y = static_cast<int>(s.Get(TrackSection::Field::Y));
    const int turnout = TurnoutAt(sim, x, y);
    ASSERT_NE(turnout, 0);
    const MenuTarget t = ElementMenuTargetAt(sim, x, y, kAlt);
    EXPECT_EQ(t.kind, MenuKind::Turnouts);
    EXPECT_EQ(t.code, 3000 + turnout);
}

// A turnout that moves while its menu is open offers the throw back.
TEST(ElementMenus, TheTurnoutMenuFollowsTheTurnout) {
    Opened o;
    o.Open(MenuKind::Turnouts, 3001);
    Turnout& t = o.area.sim.track.turnouts[1];
    t.Set(Turnout::Field::State, kTurnoutMinus);
    RefreshTurnoutMenu(o.area.sim, 1);
    EXPECT_EQ(Utf8(o.menu().items[0]), "  POL+ ");
    EXPECT_EQ(Utf8(o.menu().items[1]), "       ");
    RefreshTurnoutMenu(o.area.sim, 2);  // another turnout's refresh leaves it alone
    EXPECT_EQ(Utf8(o.menu().items[0]), "  POL+ ");
}

}  // namespace
}  // namespace kelvor
