// The info panel: the train event list of its first tab, the clicks on its tabs with the
// settings panel reopened through VOLBY, the entering trains inside the panel, and the
// pause that finishes a moving turnout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/display_state.h"
#include "display/display_test_util.h"
#include "display/fonts.h"
#include "display/info_panel.h"
#include "display/notices.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/turnouts.h"
#include "shell/info_panel_tabs.h"
#include "shell/pause.h"
#include "shell/settings_panel.h"
#include "trains/train_record.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using test::AreaSim;

// An item of the list: time, number, event and place, 22 characters.
std::string Item(const std::string& time, const std::string& number, const std::string& event,
                 const std::string& place = "A1") {
    std::string item = time + number + event;
    item.resize(20, ' ');
    return item + place;
}

struct EventList : ::testing::Test {
    AreaSim area;
    Sim& sim = area.sim;
    void SetUp() override {
        sim.driver.InfoPanelLeft = 400;
        sim.driver.InfoPanelColumns = 3;
        // trains 10000 + n stand in slots 1..30, so the purge keeps their items
        for (int n = 1; n <= 30; ++n) {
            sim.trains.table[n].SetText(TrainRecord::Field::Text, std::to_string(10000 + n));
        }
    }
    const std::array<std::string, 4>& Columns() { return sim.display.trainEvents; }
    int Count() {
        int n = 0;
        for (const std::string& c : Columns())
            n += static_cast<int>(c.size() / 22);
        return n;
    }
};

TEST_F(EventList, AnItemOfTheSameTrainAndTimeReplacesTheOldOne) {
    AddTrainEvent(sim, Item("0800", "10001", " ODJEL"));
    AddTrainEvent(sim, Item("0800", "10001", " PRIJEL"));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Columns()[0].substr(9, 7), " PRIJEL");
}

TEST_F(EventList, ItemsThatAreNoEventsAreIgnoredAndAZeroBecomesABlank) {
    AddTrainEvent(sim, Item("0800", "A1234", " X"));  // a letter in the fifth place
    EXPECT_EQ(Count(), 0);
    AddTrainEvent(sim, Item("0800", "10001", " 0DJEL"));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Columns()[0][10], ' ');
}

// Three columns of six: the nineteenth item pushes the oldest out and everything moves up.
TEST_F(EventList, ANewItemInAFullListPushesTheOldestOut) {
    for (int n = 1; n <= 18; ++n)
        AddTrainEvent(sim, Item("0800", std::to_string(10000 + n), " E"));
    ASSERT_EQ(Count(), 18);
    EXPECT_TRUE(Columns()[3].empty()) << "the normal panel shows three columns";
    AddTrainEvent(sim, Item("0801", "10019", " E"));
    EXPECT_EQ(Count(), 18);
    EXPECT_EQ(Columns()[0].substr(4, 5), "10002");
    EXPECT_EQ(Columns()[1].substr(4, 5), "10008");
    EXPECT_EQ(Columns()[2].substr(5 * 22 + 4, 5), "10019");
}

TEST_F(EventList, ARemovedItemIsFilledUpFromTheFollowingColumns) {
    for (int n = 1; n <= 14; ++n)
        AddTrainEvent(sim, Item("0800", std::to_string(10000 + n), " E"));
    RemoveTrainEvent(sim, 0, 2);
    EXPECT_EQ(Columns()[0].size(), 6u * 22);
    EXPECT_EQ(Columns()[0].substr(5 * 22 + 4, 5), "10007");
    EXPECT_EQ(Columns()[1].substr(5 * 22 + 4, 5), "10013");
    EXPECT_EQ(Columns()[2].size(), 1u * 22);
}

TEST_F(EventList, ThePurgeDropsTrainsGoneAndTheNamedOne) {
    AddTrainEvent(sim, Item("0800", "10001", " E"));
    AddTrainEvent(sim, Item("0800", "10002", " E"));
    AddTrainEvent(sim, Item("0800", "99999", " E"));  // no such train in the area
    PurgeTrainEvents(sim, "10002");
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Columns()[0].substr(4, 5), "10001");
}

// The list draws three columns with their separators on the 800 panel, nothing beyond it.
TEST_F(EventList, TheListIsDrawnInsideThePanel) {
    ASSERT_TRUE(LoadFontFile(sim.display.fonts, display_test::DeliveredFontDir() / "spec8.fon"));
    sim.display.selectedTab = kTrainEventsTab;
    AddTrainEvent(sim, Item("0800", "10001", " E"));
    EXPECT_EQ(area.Pixel(533, 30), 8);
    EXPECT_EQ(area.Pixel(666, 30), 8);
    EXPECT_EQ(area.Pixel(404, 20), 1) << "below the first row the panel is blue";
    int teal = 0;
    for (int x = 404; x < 428; ++x)
        for (int y = 3; y < 12; ++y)
            teal += area.Pixel(x, y) == 3 ? 1 : 0;
    EXPECT_GT(teal, 0) << "the time in teal";
}

// Every field of a drawn item keeps its column, a five-digit number too: the ink of each
// field ends a clear gap (more than the pixel between two characters of one field) before
// the next field begins, and the station stays left of the column's separator.
TEST_F(EventList, EveryFieldOfADrawnItemKeepsItsColumn) {
    ASSERT_TRUE(LoadFontFile(sim.display.fonts, display_test::DeliveredFontDir() / "spec8.fon"));
    sim.display.selectedTab = kTrainEventsTab;
    const std::string white(1, static_cast<char>(249));
    const std::string star(1, static_cast<char>(253));
    struct Case {
        const char* number;
        std::string event;
        bool withStar;
    };
    const Case cases[] = {
        {"55101", " 12 Pn " + white + "  ", false},
        {"58005", "    Nex" + white + " " + star, true},
        {"10008", " -3 Os " + white + "  ", false},
        {"  901", " 99 R  " + white + " " + star, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        sim.display.trainEvents = {};
        sim.trains.table[8].SetText(TrainRecord::Field::Text, c.number);
        AddTrainEvent(sim, Item("0716", c.number, c.event, "OS"));
        ASSERT_EQ(Count(), 1);
        // The first and last inked column of each field, counted from the item's left edge
        // (404); the white of the number and of the star told apart by where they lie.
        struct Ink {
            int first = 1000;
            int last = -1;
            void Add(int x) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        };
        Ink time, number, event, mark, place;
        for (int x = 0; x < 129; ++x) {
            for (int y = 3; y < 13; ++y) {
                const int colour = area.Pixel(404 + x, y);
                if (colour == 3) (x < 60 ? time : place).Add(x);
                if (colour == 15) (x < 90 ? number : mark).Add(x);
                if (colour == 8) event.Add(x);
            }
        }
        ASSERT_GE(time.last, 0);
        ASSERT_GE(number.last, 0);
        ASSERT_GE(event.last, 0);
        ASSERT_GE(place.last, 0);
        EXPECT_GE(number.first - time.last, 4) << "time and number";
        EXPECT_GE(event.first - number.last, 4) << "number and event";
        EXPECT_GE(place.first - event.last, 4) << "event and station";
        EXPECT_LT(place.last, 128) << "the station before the separator";
        if (c.withStar) {
            ASSERT_GE(mark.last, 0);
            EXPECT_GE(mark.first - event.last, 2) << "event and star";
            EXPECT_GE(place.first - mark.last, 2) << "star and station";
        } else {
            EXPECT_LT(mark.last, 0) << "no star";
        }
    }
}

struct Tabs : ::testing::Test {
    AreaSim area;
    Sim& sim = area.sim;
    void SetUp() override {
        sim.driver.InfoPanelLeft = 400;
        sim.driver.InfoPanelColumns = 3;
        sim.run.FirstStart = false;
        SetSettingsDefaults(sim.settings, 3);
    }
    // The middle of tab n on the tab bar.
    int TabX(int n) {
        const PanelTab& t = sim.track.panelTabs[n];
        return 400 + static_cast<int>(t.Get(PanelTab::Field::XOffset)) - 400 +
               static_cast<int>(t.Get(PanelTab::Field::Width)) / 2;
    }
};

TEST_F(Tabs, VolbyOpensTheRunningPanelAndStartClosesIt) {
    InfoPanelClick(sim, TabX(kSettingsTab), 72);
    ASSERT_TRUE(sim.panel.shown);
    EXPECT_EQ(sim.panel.form, PanelForm::Running);
    EXPECT_EQ(sim.display.selectedTab, kSettingsTab);
    EXPECT_TRUE(sim.run.PanelOpen);
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_FALSE(sim.panel.shown);
    EXPECT_EQ(sim.display.selectedTab, kTrainEventsTab);
}

TEST_F(Tabs, AClickBesideTheTabsOrOnTheSelectedOneChangesNothing) {
    sim.display.selectedTab = kNoticesTab;
    InfoPanelClick(sim, TabX(kNoticesTab), 72);
    InfoPanelClick(sim, TabX(kEnteringTrainsTab), 60);  // above the bar
    EXPECT_EQ(sim.display.selectedTab, kNoticesTab);
    EXPECT_FALSE(sim.panel.shown);
}

// The notices page read through its tab clears the unread mark.
TEST_F(Tabs, TheNoticesPageShownReadsTheNotices) {
    sim.display.messages.noticesUnread = true;
    InfoPanelClick(sim, TabX(kNoticesTab), 72);
    EXPECT_EQ(sim.display.selectedTab, kNoticesTab);
    EXPECT_FALSE(sim.display.messages.noticesUnread);
}

TEST(Pause, PausingFinishesAMovingTurnoutAndSaysSo) {
    AreaSim a;
    ThrowTurnout(a.sim, 1, '-');
    ASSERT_EQ(a.TurnoutPosition(1), kTurnoutMoving);
    const auto clock = a.sim.run.SimClock;
    TogglePause(a.sim);
    EXPECT_TRUE(a.sim.run.Paused);
    EXPECT_EQ(a.TurnoutPosition(1), kTurnoutMinus);
    EXPECT_EQ(a.sim.run.SimClock, clock);
    EXPECT_EQ(Utf8FromCp1250(a.sim.display.messages.lines[0]), "PAUZA, F10=POKRAČOVÁNÍ");
    TogglePause(a.sim);
    EXPECT_FALSE(a.sim.run.Paused);
    EXPECT_EQ(a.sim.display.messages.lines[0], "");
}

}  // namespace
}  // namespace kelvor
