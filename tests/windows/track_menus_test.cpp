// The menus of the stations, line tracks, station tracks and local posts on the delivered
// area, and the two text windows, run as the dispatcher runs them: the menu opened, a left
// click on the item.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "shell/click_regions.h"
#include "shell/main_window.h"
#include "shell/settings_panel.h"
#include "test_support.h"
#include "trains/train_record.h"
#include "trains/train_state.h"
#include "windows/menu_actions.h"
#include "windows/text_windows.h"

namespace kelvor {
namespace {

using test::AreaSim;
using LT = LineTrack::Field;

struct MenuSim : AreaSim {
    void RunItem(MenuKind kind, int code, int item) {
        OpenElementMenu(sim, kind, code, 300, 250);
        ASSERT_TRUE(ElementMenuOpen(sim));
        const MenuPoint p = MenuItemPoint(item);
        CvaklaMys(sim, kButtonLeft, p.x, p.y, 0);
    }
    std::int64_t Timer(int k) { return A().Get(Station::Field::TimerExpiry, k); }
    LineTrack& Line(int i) { return sim.track.lineTracks[i]; }
    int State(int i) { return static_cast<int>(Line(i).Get(LT::State)); }
    // A train in slot `slot` standing on station track `track`, its section occupied.
    void TrainOnTrack(int slot, int track) {
        TrainRecord& r = sim.trains.table[slot];
        r.SetText(TrainRecord::Field::Text, PadRight(" 3610 0805 Os zFHH 28 S 12   T", ' ', 43));
        StationTrack& t = sim.track.stationTracks[track];
        t.Set(StationTrack::Field::Train, slot);
        t.SetText(StationTrack::Field::Marks, "@");
        t.Set(StationTrack::Field::OccupiedLength, 12);
        Section(track).Set(TrackSection::Field::Colour, 12);
    }
    TrackSection& Section(int track) {
        return sim.track.trackSections[IndexOf(sim.track.stationTracks[track].Link(2))];
    }
};

// ---- Item geometry ----------------------------------------------------------------------

// A click runs the item whose row and column hold it; beside the items nothing runs and the
// menu stays open.
TEST(MenuItemClicks, TheRowAndColumnOfTheClickChooseTheItem) {
    struct Case {
        int x, y;
        bool toggles;  // EOV (item 2) inverts the star mark
    };
    for (const Case c : {Case{80, 29, true}, Case{127, 38, true}, Case{100, 40, false},
                         Case{178, 31, false}, Case{140, 31, false}, Case{100, 17, false}}) {
        MenuSim a;
        OpenElementMenu(a.sim, MenuKind::Stations, 4000 + 'A', 300, 250);
        const auto before = a.A().Get(Station::Field::Flags);
        CvaklaMys(a.sim, kButtonLeft, c.x, c.y, 0);
        const bool toggled = a.A().Get(Station::Field::Flags) != before;
        EXPECT_EQ(toggled, c.toggles) << c.x << "," << c.y;
        // Item 3 (y 40) has no list file here and only closes the menu; item 7 (the right
        // column) does nothing, and beside the items nothing runs.
        const bool open = c.x >= 128 || c.y < 18;
        EXPECT_EQ(ElementMenuOpen(a.sim), open) << c.x << "," << c.y;
    }
}

// ---- Signals: the release delay of RC ---------------------------------------------------

// No train at the signal: the short delay; a train standing at the signal of a train
// route: the long one; at the signal of a shunting route: the middle one.
TEST(SignalMenuActions, CancelDelaysByTheTrainInFrontOfTheSignal) {
    struct Case {
        const char* kind;
        bool train;
        int delay;
        int timer;  // the station's timer of the delay's class
    };
    for (const Case c : {Case{"train", false, 48, 0}, Case{"train", true, 1800, 2},
                         Case{"shunting", true, 600, 1}}) {
        MenuSim a;
        const std::vector<int> chain = a.Select(c.kind, "AS", "A1");
        ASSERT_TRUE(a.TickUntilSet(chain[0])) << c.kind;
        const int at = SecondLinkInDirection(a.Sig(chain[0]));
        if (c.train) {
            ASSERT_EQ(KindOf(at), CodeKind::kLineBlock);
            a.sim.track.lineBlocks[IndexOf(at)].Set(LineBlock::Field::Colour, 12);
        }
        const std::int32_t now = a.sim.run.SimClock;
        a.RunItem(MenuKind::Signals, chain[0], 2);
        EXPECT_FALSE(ElementMenuOpen(a.sim));
        EXPECT_EQ(a.Timer(c.timer), now + c.delay) << c.kind << " " << c.train;
        a.Ticks(c.delay - 1);
        EXPECT_LT(a.RouteRef(chain[0]), 0) << "still held";
        a.Ticks(2);
        EXPECT_EQ(a.RouteRef(chain[0]), 0) << c.kind << " " << c.train;
    }
}

// ---- Stations -----------------------------------------------------------------------------

TEST(StationMenuActions, HoldKeepsTheHeadCommandFromBeingSet) {
    MenuSim a;
    const std::vector<int> chain = a.Select("train", "AS", "A1");
    ASSERT_EQ(StackCount(a.A()), 1);
    a.RunItem(MenuKind::Stations, 4000 + 'A', 1);  // RV
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_NE(StackEntryKind(a.A(), 1) & kCommandHeld, 0);
    a.Ticks(300);
    EXPECT_FALSE(a.RouteSet(chain[0]));
    EXPECT_EQ(StackCount(a.A()), 1);
}

TEST(StationMenuActions, StarMarkTogglesAndAStationOutOfControlKeepsItsMenu) {
    MenuSim a;
    a.RunItem(MenuKind::Stations, 4000 + 'A', 2);  // EOV >
    EXPECT_NE(a.A().Get(Station::Field::Flags) & kStationStarMark, 0);
    OpenElementMenu(a.sim, MenuKind::Stations, 4000 + 'A', 300, 250);
    EXPECT_EQ(Utf8FromCp1250(a.sim.display.menu.items[1]), " EOV < ");
    CvaklaMys(a.sim, kButtonLeft, MenuItemPoint(2).x, MenuItemPoint(2).y, 0);
    EXPECT_EQ(a.A().Get(Station::Field::Flags) & kStationStarMark, 0);
    // Lipník (F) is an entry point of the line, not a station of the dispatcher.
    a.RunItem(MenuKind::Stations, 4000 + 'F', 2);
    EXPECT_TRUE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.sim.track.FindStation('F')->Get(Station::Field::Flags) & kStationStarMark, 0);
}

// ---- Train lists and help -----------------------------------------------------------------

TEST(StationList, TheListIsScrolledToTwentyMinutesBeforeNow) {
    const std::vector<std::string> lines = {
        "  VLAK DR. ZE  DO  PŘÍJ.  ODJ.",  // the heading is never a train
        "  3602 Os  LIP OST  0:25   0:26",
        "  3604 Os  LIP OST  9:10   9:11",
        "short line",  // too short to hold a time: passed over
        "  3606 Os  LIP OST  9:40   9:41",
        "  3608 Os  LIP OST 10:05  10:06",
        "  3610 Os  LIP OST 23:50  23:51",
    };
    struct Case {
        const char* now;
        int top;
    };
    for (const Case c : {Case{"1000", 4}, Case{"0130", 0}, Case{"0200", 0}, Case{"0930", 2},
                         Case{"1026", 6}, Case{"2359", 6}, Case{"0205", 2}}) {
        EXPECT_EQ(StationListTopLine(lines, c.now), c.top) << c.now;
    }
}

struct ListDir {
    test::TempDir dir;
    MenuSim a;
    ListDir() {
        a.sim.dir = dir.path();
        test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
        a.sim.ask.TogglePause = [](Sim& sim) { sim.run.Paused = !sim.run.Paused; };
    }
};

// The list of Březová is the file of its second diagram part's station B also from C.
TEST(StationList, SeznamShowsTheStationsFileOverTheWholeScreen) {
    for (const char letter : {'A', 'C'}) {
        ListDir d;
        bool pausedWhileShown = false;
        d.a.platform.onTextWindow = [&] { pausedWhileShown = d.a.sim.run.Paused; };
        d.a.sim.run.TimeHHMM = "1000";
        OpenElementMenu(d.a.sim, MenuKind::Stations, 4000 + letter, 300, 250);
        EXPECT_EQ(Utf8FromCp1250(d.a.sim.display.menu.items[2]), " SEZNAM") << letter;
        CvaklaMys(d.a.sim, kButtonLeft, MenuItemPoint(3).x, MenuItemPoint(3).y, 0);
        EXPECT_FALSE(ElementMenuOpen(d.a.sim));
        ASSERT_EQ(d.a.platform.textWindows.size(), 1u) << letter;
        const TextWindow& w = d.a.platform.textWindows[0];
        const std::string file = letter == 'A' ? "seznam04A.txt" : "seznam04B.txt";
        const std::string contents = test::ReadFile(d.dir / file);
        EXPECT_EQ(w.lines.size(),
                  static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '\n')));
        EXPECT_EQ(Utf8FromCp1250(w.caption),
                  letter == 'A' ? "KELVOR  Seznam vlaků KLH" : "KELVOR  Seznam vlaků BRE");
        EXPECT_EQ(w.frame.width, d.a.sim.surface.width);
        EXPECT_EQ(w.frame.height, 600);
        EXPECT_EQ(w.text.width, d.a.sim.surface.width - 8);
        EXPECT_EQ(w.textColour, 0xB0BFB0u);
        EXPECT_EQ(w.topLine, StationListTopLine(w.lines, "1000"));
        EXPECT_GT(w.topLine, 0);
        EXPECT_TRUE(pausedWhileShown);
        EXPECT_FALSE(d.a.sim.run.Paused);
    }
}

TEST(StationList, AStationWithoutAListShowsABlankItemAndNoWindow) {
    ListDir d;
    std::filesystem::remove(d.dir / "seznam04D.txt");
    d.a.RunItem(MenuKind::Stations, 4000 + 'D', 3);
    EXPECT_FALSE(ElementMenuOpen(d.a.sim));
    EXPECT_TRUE(d.a.platform.textWindows.empty());
}

TEST(HelpWindow, ShowsTheReadHelpLinesUnderABlankLine) {
    for (const int wide : {0, 1}) {
        MenuSim a;
        a.sim.settings[Setting::WideScreen] = static_cast<std::uint8_t>(wide);
        a.sim.surface.Resize(wide == 1 ? 960 : 800);
        ShowHelp(a.sim);
        ASSERT_EQ(a.platform.textWindows.size(), 1u);
        const TextWindow& w = a.platform.textWindows[0];
        EXPECT_EQ(Utf8FromCp1250(w.caption), "KELVOR  Nápověda");
        EXPECT_EQ(w.frame.x, wide == 1 ? 218 : 138);
        EXPECT_EQ(w.frame.y, 100);
        EXPECT_EQ(w.frame.width, 524);
        EXPECT_EQ(w.frame.height, 385);
        EXPECT_EQ(w.textColour, 0x30D0F0u);
        ASSERT_EQ(w.lines.size(), 1u + a.sim.track.Count('H'));
        EXPECT_EQ(w.lines[0], " ");
        EXPECT_EQ(w.lines[1], a.sim.track.helpLines[1].Text(HelpLine::Field::Text));
        EXPECT_EQ(w.topLine, 0);
    }
}

// ---- Line tracks --------------------------------------------------------------------------

TEST(LineTrackMenuActions, DirectionTurnsOnlyOnAFreeLineWithoutEntryBoxes) {
    MenuSim a;
    a.sim.run.SimClock = 1000;
    a.RunItem(MenuKind::LineTracks, 6006, 1);  // B-D, free
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.State(6) & kLineDirection, 1);
    EXPECT_EQ(a.Line(6).Get(LT::ChangeTime), 1000);
    a.RunItem(MenuKind::LineTracks, 6001, 1);  // F-A track 2: the regular direction stays
    EXPECT_EQ(a.State(1) & kLineDirection, 0);
    a.Line(7).Set(LT::State, kLineDirection);  // D-E with a train on it
    a.RunItem(MenuKind::LineTracks, 6007, 1);
    EXPECT_EQ(a.State(7) & kLineDirection, 1);
}

// A user closure starts on a double track's track against its regular direction only; it
// may be ended once its time has passed and the dispatcher was told so. A track without a
// number earns its points when its closure starts, never for a refused click.
TEST(LineTrackMenuActions, UserClosureStartsWhereAllowedAndEndsWhenItMay) {
    MenuSim a;
    a.sim.settings[Setting::LineTrackClosures] = 2;
    a.sim.run.SimClock = 5000;
    a.RunItem(MenuKind::LineTracks, 6004, 3);  // A-B track 2 in its regular direction
    EXPECT_EQ(a.State(4) & kLineClosed, 0);
    a.Line(4).Set(LT::State, kLineChangeAllowed | kLineDirection);
    a.RunItem(MenuKind::LineTracks, 6004, 3);
    EXPECT_NE(a.State(4) & kLineClosed, 0);
    EXPECT_EQ(a.Line(4).Get(LT::ChangeTime), 5000 + 18000);
    EXPECT_NE(a.Line(4).Get(LT::SecondState) & kLineClosureShown, 0);
    EXPECT_EQ(a.sim.display.score.achieved, 0);
    a.RunItem(MenuKind::LineTracks, 6004, 3);  // too early to end
    EXPECT_NE(a.State(4) & kLineClosed, 0);
    a.sim.run.SimClock = 5000 + 18001;
    a.Line(4).Set(LT::State, a.State(4) | kLineClosureAsked);
    a.RunItem(MenuKind::LineTracks, 6004, 3);
    EXPECT_EQ(a.State(4) & (kLineClosed | kLineClosureAsked), 0);

    // B-D without a track number, made a line the dispatcher may close.
    a.Line(6).Set(LT::Flags, 0x08);
    for (int i = 0; i < 3; ++i)
        a.RunItem(MenuKind::LineTracks, 6006, 3);  // refused: it runs its regular way
    EXPECT_EQ(a.sim.display.score.achieved, 0);
    a.Line(6).Set(LT::State, kLineChangeAllowed | kLineDirection);
    a.RunItem(MenuKind::LineTracks, 6006, 3);
    EXPECT_NE(a.State(6) & kLineClosed, 0);
    EXPECT_EQ(a.sim.display.score.achieved, 50);
}

// The planned closure: started when asked for, for its planned duration; ending it ends
// the plan, so nothing more is said about a track that is open again.
TEST(LineTrackMenuActions, PlannedClosureStartsWhenAskedAndItsEndEndsThePlan) {
    MenuSim a;
    a.sim.settings[Setting::LineTrackClosures] = 1;
    a.sim.run.SimClock = 5000;
    TrainState& plan = a.sim.trains;
    plan.closureTrack = 4;
    plan.closureState = 2;
    plan.closureDuration = 72000;
    a.RunItem(MenuKind::LineTracks, 6004, 3);  // not asked yet: only the menu closes
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_EQ(a.State(4) & kLineClosed, 0);
    a.Line(4).Set(LT::State, a.State(4) | kLineClosureAsked);
    a.RunItem(MenuKind::LineTracks, 6004, 3);
    EXPECT_EQ(a.State(4) & (kLineClosed | kLineClosureAsked), kLineClosed);
    EXPECT_EQ(plan.closureState, 5000 + 72000);
    EXPECT_EQ(a.Line(4).Get(LT::ChangeTime), 5000 + 72000);
    a.sim.run.SimClock = 90000;
    a.Line(4).Set(LT::State, a.State(4) | kLineClosureAsked);
    a.RunItem(MenuKind::LineTracks, 6004, 3);
    EXPECT_EQ(a.State(4) & (kLineClosed | kLineClosureAsked), 0);
    EXPECT_EQ(plan.lastClosureEnd, 90000);
    EXPECT_EQ(plan.closureTrack, 0);
}

TEST(LineTrackMenuActions, NulnDropsTheExtraTrainsOfTheNeighbourQueue) {
    MenuSim a;
    NeighbourStation& n = a.sim.track.neighbourStations[1];  // at line track 1
    ASSERT_EQ(n.Get(NeighbourStation::Field::LineTrack), 1);
    const std::vector<std::string> queue = {"31001", "42002", "30500", " 3610", "     "};
    for (std::size_t i = 0; i < queue.size(); ++i)
        n.SetText(NeighbourStation::Field::Entries, queue[i], i);
    OpenElementMenu(a.sim, MenuKind::LineTracks, 6001, 300, 250);
    EXPECT_EQ(Utf8FromCp1250(a.sim.display.menu.items[3]), "  NULN ");
    CvaklaMys(a.sim, kButtonLeft, MenuItemPoint(4).x, MenuItemPoint(4).y, 0);
    EXPECT_EQ(n.Text(NeighbourStation::Field::Entries, 0).substr(0, 5), " 3610");
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(n.Text(NeighbourStation::Field::Entries, i).substr(0, 5), "     ") << i;
    // An offer on the way keeps the queue as it is.
    n.SetText(NeighbourStation::Field::Entries, "31001", 1);
    n.Set(NeighbourStation::Field::Flags, kOfferShown);
    a.RunItem(MenuKind::LineTracks, 6001, 4);
    EXPECT_EQ(n.Text(NeighbourStation::Field::Entries, 1).substr(0, 5), "31001");
}

TEST(LineTrackMenuActions, EntryMarkAndEmergencyTurnAndUnusedItems) {
    MenuSim a;
    a.sim.run.SimClock = 2000;
    a.Line(6).Set(LT::Flags, 0x02);  // an entry box on the left
    a.RunItem(MenuKind::LineTracks, 6006, 4);
    EXPECT_NE(a.Line(6).Get(LT::SecondState) & kLineEntryMark, 0);
    a.RunItem(MenuKind::LineTracks, 6006, 4);
    EXPECT_EQ(a.Line(6).Get(LT::SecondState) & kLineEntryMark, 0);
    // NOUZ. on a line whose direction may not change now (a train on D-E).
    a.Line(7).Set(LT::State, kLineDirection);
    a.RunItem(MenuKind::LineTracks, 6007, 5);
    EXPECT_EQ(a.State(7) & (kLineBlocked | kLineChangePending), kLineBlocked | kLineChangePending);
    EXPECT_EQ(a.Line(7).Get(LT::ChangeTime), 2000 + 1800);
    a.RunItem(MenuKind::LineTracks, 6003, 5);  // A-G is free: the plain change is for it
    EXPECT_EQ(a.State(3), kLineChangeAllowed);
    for (const int item : {2, 6, 10}) {
        a.RunItem(MenuKind::LineTracks, 6006, item);
        EXPECT_TRUE(ElementMenuOpen(a.sim)) << item;
    }
}

// One track drawn twice: the lower index leads the pair whichever of the two names the
// other, and the other takes the state the item left.
TEST(LineTrackMenuActions, ThePairsLeadIsItsLowerIndexAndThePartnerFollows) {
    MenuSim a;
    EXPECT_EQ(PairLead(a.sim, 6), 6);
    a.Line(6).Set(LT::Partner, 8);
    a.Line(8).Set(LT::Partner, 6);
    EXPECT_EQ(PairLead(a.sim, 6), 6);
    EXPECT_EQ(PairLead(a.sim, 8), 6);
    a.Line(6).Set(LT::Partner, 0);  // only the second names the first
    EXPECT_EQ(PairLead(a.sim, 6), 6);
    EXPECT_EQ(PairLead(a.sim, 8), 6);
    a.Line(8).Set(LT::Partner, 0);
    a.Line(6).Set(LT::Partner, 8);  // only the first names the second
    EXPECT_EQ(PairLead(a.sim, 8), 6);
    a.Line(8).Set(LT::Partner, 6);
    a.sim.run.SimClock = 3000;
    a.RunItem(MenuKind::LineTracks, 6008, 1);  // the menu of the second turns the pair
    EXPECT_EQ(a.State(6) & kLineDirection, 1);
    EXPECT_EQ(a.State(8), a.State(6));
    EXPECT_EQ(a.Line(8).Get(LT::ChangeTime), 3000);
}

TEST(LineTrackMenuActions, UserClosureAllowedByDirectionAndDataFlags) {
    struct Case {
        int flags, state;
        bool allowed;
    };
    for (const Case c : {Case{0x10, 0x80, true}, Case{0x10, 0x81, false}, Case{0x04, 0x80, true},
                         Case{0x08, 0x81, true}, Case{0x02, 0x81, true}, Case{0x08, 0x80, false},
                         Case{0x08, 0x01, false}, Case{0x00, 0x80, false}}) {
        MenuSim a;
        a.Line(6).Set(LT::Flags, c.flags);
        a.Line(6).Set(LT::State, c.state);
        EXPECT_EQ(UserClosureAllowed(a.sim, 6), c.allowed) << c.flags << " " << c.state;
    }
}

// ---- Station tracks -----------------------------------------------------------------------

TEST(StationTrackMenuActions, UserClosureAndItsEnd) {
    MenuSim a;
    const int track = 3;
    TrackSection& e = a.Section(track);
    ASSERT_EQ(e.Get(TrackSection::Field::Colour), 8);
    a.RunItem(MenuKind::StationTracks, 5000 + track, 5);  // no user mode: nothing
    EXPECT_EQ(e.Get(TrackSection::Field::Flags) & kSectionClosed, 0);
    a.sim.settings[Setting::StationTrackClosures] = 2;
    a.sim.run.SimClock = 7000;
    a.RunItem(MenuKind::StationTracks, 5000 + track, 5);
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    EXPECT_NE(e.Get(TrackSection::Field::Flags) & kSectionClosed, 0);
    EXPECT_EQ(e.Get(TrackSection::Field::Colour), 14);
    EXPECT_EQ(a.sim.track.stationTracks[track].Get(StationTrack::Field::EntryTime), 7000 + 18000);
    a.RunItem(MenuKind::StationTracks, 5000 + track, 5);  // not yet to be ended
    EXPECT_EQ(e.Get(TrackSection::Field::Colour), 14);
    e.Set(TrackSection::Field::Flags, e.Get(TrackSection::Field::Flags) | kSectionClosureAsked);
    a.RunItem(MenuKind::StationTracks, 5000 + track, 5);
    EXPECT_EQ(e.Get(TrackSection::Field::Flags) & (kSectionClosed | kSectionClosureAsked), 0);
    EXPECT_EQ(e.Get(TrackSection::Field::Colour), 8);
}

TEST(StationTrackMenuActions, StayMarksTheStandingTrainAndNumberOpensTheRenumbering) {
    MenuSim a;
    a.RunItem(MenuKind::StationTracks, 5002, 3);  // no train: nothing
    EXPECT_EQ(a.sim.track.stationTracks[2].Get(StationTrack::Field::Flags) & kTrackNoRouteCheck, 0);
    a.TrainOnTrack(5, 2);
    a.RunItem(MenuKind::StationTracks, 5002, 3);  // POB.
    EXPECT_NE(a.sim.track.stationTracks[2].Get(StationTrack::Field::Flags) & kTrackNoRouteCheck, 0);
    a.sim.interlocking.selection.text = "V.CESTA ";  // a selection under way: no panel
    a.RunItem(MenuKind::StationTracks, 5002, 4);
    EXPECT_FALSE(a.sim.panel.renumberShown);
    a.sim.interlocking.selection.text.clear();
    a.RunItem(MenuKind::StationTracks, 5002, 4);  // ČÍS.
    EXPECT_TRUE(a.sim.panel.renumberShown);
    EXPECT_EQ(Utf8FromCp1250(a.sim.panel["Label26"].text), "Přečíslování vlaku 3610");
    EXPECT_EQ(a.sim.panel.renumberTag, 2);
    EXPECT_EQ(a.sim.panel["CheckBox12"].value, 1) << "the train stops at halts";
}

TEST(StationTrackMenuActions, NumberOnALoneLocomotiveAsksForItsDestination) {
    MenuSim a;
    StationTrack& t = a.sim.track.stationTracks[2];
    t.SetText(StationTrack::Field::Marks, "*=?????");
    t.Set(StationTrack::Field::OccupiedLength, 2);
    a.Section(2).Set(TrackSection::Field::Colour, 12);
    a.sim.run.SimClock = 4000;
    a.RunItem(MenuKind::StationTracks, 5002, 4);
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    const RouteSelection& sel = a.sim.interlocking.selection;
    EXPECT_TRUE(sel.text.empty());
    EXPECT_EQ(sel.lineClearTime, 4100);
    EXPECT_NE(a.Pixel(2, 592), 0) << "the selection line shows the request";
}

// ---- Local posts --------------------------------------------------------------------------

TEST(LocalPostMenuActions, ConsentGoesOntoTheStackAndTheRequestDrawsItsTime) {
    MenuSim a;
    a.RunItem(MenuKind::LocalPosts, 10001, 1);  // PST >
    EXPECT_FALSE(ElementMenuOpen(a.sim));
    const Station& d = *a.sim.track.FindStation('D');
    ASSERT_EQ(StackCount(d), 1);
    const StackEntry e = ReadStackEntry(d, 1);
    EXPECT_EQ(e.kind & kCommandKindMask, kCommandLocalPost);
    EXPECT_EQ(e.slots[0].substr(0, 4), "K001");
    EXPECT_EQ(e.text.substr(0, 6), "PSt 1>");
    a.RunItem(MenuKind::LocalPosts, 10001, 3);  // VÝZVA without consent: nothing
    LocalPost& p = a.sim.track.localPosts[1];
    EXPECT_EQ(p.Get(LocalPost::Field::Flags) & kPostRequest, 0);
    p.Set(LocalPost::Field::Flags, kPostConsent);
    a.sim.run.SimClock = 6000;
    a.RunItem(MenuKind::LocalPosts, 10001, 3);
    EXPECT_NE(p.Get(LocalPost::Field::Flags) & kPostRequest, 0);
    EXPECT_GE(p.Get(LocalPost::Field::ConsentTime), 6200);
    EXPECT_LT(p.Get(LocalPost::Field::ConsentTime), 6350);
    a.RunItem(MenuKind::LocalPosts, 10001, 3);
    EXPECT_EQ(p.Get(LocalPost::Field::Flags) & kPostRequest, 0);
    EXPECT_EQ(p.Get(LocalPost::Field::ConsentTime), kNever);
    // Consent that may not be taken back yet stays; once it may, PST < takes it.
    a.RunItem(MenuKind::LocalPosts, 10001, 1);
    EXPECT_NE(p.Get(LocalPost::Field::Flags) & kPostConsent, 0);
    p.Set(LocalPost::Field::Flags, kPostConsent | kPostMayTakeBack);
    a.RunItem(MenuKind::LocalPosts, 10001, 1);
    EXPECT_EQ(p.Get(LocalPost::Field::Flags), 0);
}

}  // namespace
}  // namespace kelvor
