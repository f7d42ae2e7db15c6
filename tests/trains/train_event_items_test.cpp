// The item a train shows in the train event list: its time, number, delay, kind, the
// markers that colour it and the station its event concerns.
#include "trains/train_event_items.h"

#include <gtest/gtest.h>

#include <string>

#include "display/display_state.h"
#include "interlocking/interlocking_test_util.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using TF = TrainRecord::Field;

// Values above 127 do not fit a signed char, so each is cast; the expected items are then compared
// byte for byte on either kind of char.
const char kWhite = static_cast<char>(249);
const char kRed = static_cast<char>(250);
const char kYellow = static_cast<char>(251);
const char kPlaceRed = static_cast<char>(252);
const char kStar = static_cast<char>(253);

// The four bytes between the kind and the station letters. The braces make a string of exactly
// these characters, with a closing blank that keeps the station in the last two places.
std::string Markers(char number, char place = ' ', char star = ' ') {
    return {number, place, star, ' '};
}

// 3612 of the delivered timetable: an Os at 09:05 that ends at Ostrovec (OST).
TEST(TrainEventItem, ShowsTheTrainsDelayKindEventAndPlace) {
    struct Case {
        const char* what;
        char banking;  // position 22
        const char* time;
        int delay;
        // 22 characters: 16 of time, number, delay and kind, four from Markers, two of station. An
        // unknown delay or time leaves blanks, so the later columns do not shift.
        std::string item;  // as the list holds it
    };
    // Twelve minutes late turns the number red, four does not. At 15 minutes late with 'D' the red
    // replaces only the yellow of the number; the place marker and "DU" stay.
    const Case cases[] = {
        {"delay not known", ' ', "0905", kUnknownDelay,
         "0905 3612    Os " + Markers(kWhite) + "OS"},
        {"on time", ' ', "0905", 0, "0905 3612  0 Os " + Markers(kWhite) + "OS"},
        {"late, the leading zero blank", ' ', "0905", 4,
         "0905 3612  4 Os " + Markers(kWhite) + "OS"},
        {"ten minutes late is red", ' ', "0905", 12, "0905 3612 12 Os " + Markers(kRed) + "OS"},
        {"early", ' ', "0905", -3, "0905 3612 -3 Os " + Markers(kWhite) + "OS"},
        {"needs a banking engine from Dubnice", 'D', "0905", 0,
         "0905 3612  0 Os " + Markers(kYellow, kPlaceRed) + "DU"},
        {"inspection at Březová", 'b', "0905", 0, "0905 3612  0 Os " + Markers(kYellow) + "BR"},
        {"exceptional consignment", '!', "0905", 0,
         "0905 3612  0 Os " + Markers(kYellow, ' ', kStar) + "OS"},
        {"late before the event colour", 'D', "0905", 15,
         "0905 3612 15 Os " + Markers(kRed, kPlaceRed) + "DU"},
        {"without a time of day", ' ', "9999", 0, "     3612  0 Os " + Markers(kWhite) + "OS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh area for each case, so the train's item is the one at index 0.
        test::AreaSim area;
        Sim& sim = area.sim;
        sim.driver.InfoPanelColumns = 3;
        std::string text = test::DeliveredTrainText("3612");
        // Positions in the train text count from 1, string indexes from 0: position 22 is index
        // 21.
        text[train_text::kBanking - 1] = c.banking;
        text.replace(train_text::kTime - 1, 4, c.time);
        const int t = AllocateTrain(sim, text);
        ASSERT_GT(t, 0);
        // Set after AllocateTrain, which picks the slot, and before the item is built from the
        // record.
        sim.trains.table[t].Set(TF::Delay, c.delay);
        ASSERT_EQ(TrainEventItem(sim, t).size(), 22u);
        RefreshTrainEvent(sim, t);
        EXPECT_EQ(sim.display.trainEvents[0], c.item);
        // Refreshed, the item replaces itself; dropped, it is gone.
        RefreshTrainEvent(sim, t);
        // An item appended instead of replaced would make this 44.
        EXPECT_EQ(sim.display.trainEvents[0].size(), 22u);
        DropTrainEvent(sim, t);
        EXPECT_TRUE(sim.display.trainEvents[0].empty());
    }
}

// Slot 1 exists but holds no train; 0 is what AllocateTrain returns when it finds no slot.
TEST(TrainEventItem, NoTrainNoItem) {
    test::AreaSim area;
    EXPECT_TRUE(TrainEventItem(area.sim, 1).empty());
    EXPECT_TRUE(TrainEventItem(area.sim, 0).empty());
    RefreshTrainEvent(area.sim, 1);
    EXPECT_TRUE(area.sim.display.trainEvents[0].empty());
}

}  // namespace
}  // namespace kelvor
