// The speed of a train route and its entry in the train route table.
#include <gtest/gtest.h>

#include <string>

#include "diagram/diagram_test_util.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using SG = Signal::Field;

using RouteSpeedEntry = diagram_test::DiagramFixture;

TEST_F(RouteSpeedEntry, RouteSpeedIsTheSlowestSectionOr8ForAShortRoute) {
    Section(1, "R05", 0, 0).Set(TrackSection::Field::Flags, 0x08);  // 33 m/s
    Section(2, "R05", 0, 0).Set(TrackSection::Field::Flags, 0x02);  // 22 m/s
    Section(3, "R05", 0, 0).Set(TrackSection::Field::Flags, 0x05);  // another code: 11
    for (int i = 1; i <= 3; ++i)
        sim.track.trackSections[i].Set(TrackSection::Field::Length, 4);
    Grow(sim.track.lineBlocks, 1);
    sim.track.lineBlocks[1].Set(LineBlock::Field::Length, 3);
    const int fast[] = {4001, 3001};
    const int mixed[] = {4001, 4002, 4001};
    const int slow[] = {4001, 4003, 3001};
    const int shortRoute[] = {4001, 4002};
    EXPECT_EQ(RouteSpeed(sim.track, fast), 33);
    EXPECT_EQ(RouteSpeed(sim.track, mixed), 22);
    EXPECT_EQ(RouteSpeed(sim.track, slow), 11);
    EXPECT_EQ(RouteSpeed(sim.track, shortRoute), 8);  // 80 m
}

TEST_F(RouteSpeedEntry, ClearingWritesTheSpeedIntoTheEntryItsReferenceNames) {
    // Slot 3 of the train routes: signal 1, then section 1 (200 m at 33 m/s), then the
    // three trailer bytes: signal index, speed, length.
    Section(1, "R05", 0, 0).Set(TrackSection::Field::Flags, 0x08);
    sim.track.trackSections[1].Set(TrackSection::Field::Length, 20);
    MakeSignal(0);
    struct Case {
        int reference;
        char speed;  // the speed byte afterwards
    };
    // A route set again (5000 + slot, 11000 + slot) may still carry its waiting reference
    // while its signal clears; a shunting route has no entry in the train table.
    for (const Case c : {Case{1003, 33}, Case{5003, 33}, Case{11003, 33}, Case{2003, 'x'},
                         Case{0, 'x'}, Case{1061, 'x'}}) {
        RouteSlot& slot = RouteSlotAt(sim, 'V', 3);
        slot.text = std::string("10014001") + '\x01' + 'x' + '\x14';
        sim.track.signals[1].Set(SG::RouteRef, c.reference);
        WriteRouteSpeed(sim, 1);
        EXPECT_EQ(slot.text[slot.text.size() - 2], c.speed) << c.reference;
        EXPECT_EQ(slot.text.size(), 11u);
    }
}

}  // namespace
}  // namespace kelvor
