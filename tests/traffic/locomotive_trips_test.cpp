// Locomotive trips on demand on the delivered area, its timetable loaded at 08:00: a
// locomotive standing alone is sent towards the station the dispatcher clicks, on a trip of
// the unscheduled part of the timetable; a locomotive that carries a trip's number starts on
// it where the trip passes.
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/selection.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/locomotive_trips.h"
#include "traffic/start_of_traffic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/traffic_state.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;

struct LocomotiveTrips : ::testing::Test {
    HeadlessPlatform platform;
    Sim sim{platform, std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", "04"};

    LocomotiveTrips() {
        sim.random.Seed(1);
        EXPECT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 1;
        SetStartTime(sim.run, 8, 0);
        EXPECT_TRUE(LoadTimetable(sim));
    }
    ~LocomotiveTrips() override { FreeTimetable(sim); }
    LocomotiveTrips(const LocomotiveTrips&) = delete;
    LocomotiveTrips& operator=(const LocomotiveTrips&) = delete;

    // The station track of the name with a locomotive standing alone on it.
    int Locomotive(const std::string& name, const std::string& item = "*=?????") {
        for (int i = 1; i <= static_cast<int>(sim.track.stationTracks.Count()); ++i) {
            StationTrack& k = sim.track.stationTracks[i];
            if (TrimRight(k.Text(ST::Name)) != name) continue;
            k.Set(ST::Train, 0);
            k.SetText(ST::Marks, item);
            k.Set(ST::OccupiedLength, 2);
            sim.track.trackSections[k.Link(2) % 1000].Set(TrackSection::Field::Colour, 12);
            return i;
        }
        ADD_FAILURE() << "no track " << name;
        return 0;
    }
    StationTrack& Track(int i) { return sim.track.stationTracks[i]; }
    int TrainOn(int track) { return static_cast<int>(Track(track).Get(ST::Train)); }
    std::string Text(int train) { return sim.trains.table[train].Text(TF::Text); }
    std::string Number(int track) {
        const int t = TrainOn(track);
        return t == 0 ? std::string() : Trim(Text(t).substr(0, 5));
    }
    std::string Message() { return Utf8FromCp1250(sim.display.messages.lines[0]); }
    void Send(int track, char destination) {
        AwaitLocomotiveDestination(sim, track);
        ASSERT_TRUE(LocomotiveDestinationAwaited(sim));
        FindLocomotiveTrip(sim, destination);
        EXPECT_FALSE(LocomotiveDestinationAwaited(sim)) << "the click is taken once";
    }
};

TEST_F(LocomotiveTrips, ALocomotiveIsSentOnATripToTheClickedStation) {
    const int track = Locomotive("DL_");
    AwaitLocomotiveDestination(sim, track);
    EXPECT_EQ(sim.traffic.pendingLocomotiveTrip, track);
    // A click beside the station labels is no destination.
    RouteClick(sim, kClickLeft, 5, 590);
    EXPECT_TRUE(LocomotiveDestinationAwaited(sim));
    // The click on the label of Kamenná Lhota chooses it.
    const Station& a = sim.track.stations[1];
    ASSERT_TRUE(RouteClick(sim, kClickLeft, static_cast<int>(a.Get(Station::Field::X)) + 20,
                           static_cast<int>(a.Get(Station::Field::Y)) + 6));
    EXPECT_FALSE(LocomotiveDestinationAwaited(sim));
    ASSERT_EQ(Number(track), "73001");
    const int t = TrainOn(track);
    const std::string text = Text(t);
    EXPECT_EQ(text.substr(16, 2), "AA") << "ends at the destination";
    EXPECT_EQ(text.substr(27, 2), "F2");
    EXPECT_EQ(Track(track).Text(ST::Marks), "@");
    EXPECT_EQ(Track(track).Text(ST::DepartureText), "0802");
    EXPECT_EQ(sim.trains.table[t].Char(TF::LastStation), 'D');
    EXPECT_EQ(sim.trains.table[t].Get(TF::PositionCode), 5000 + track);
    // The itinerary ends with the destination: E (passed), D, B, A; F is gone.
    const std::string cells = text.substr(43);
    EXPECT_EQ(cells[0], 'Z');
    EXPECT_EQ(cells[9], 'A');
    EXPECT_EQ(cells.find('F'), std::string::npos);
}

// Two requests take two trips, the cursor moving past the line used; when the trips that
// start in the area are all out, one that enters from outside is taken; then none is left.
TEST_F(LocomotiveTrips, EveryRequestTakesTheNextTripUntilNoneIsLeft) {
    const int first = Locomotive("DL_");
    const int second = Locomotive("D1");
    const int third = Locomotive("D2");
    const int fourth = Locomotive("EL1");
    Send(first, 'A');
    Send(second, 'A');
    Send(third, 'A');
    EXPECT_EQ(Number(first), "73001");
    EXPECT_EQ(Number(second), "73003");
    EXPECT_EQ(Number(third), "72001") << "the trip from the line, from Hradečná";
    EXPECT_EQ(sim.timetable.results.unscheduledCursor, 124);
    sim.display.messages.lines[0].clear();
    // From Hradečná all three run already.
    Send(fourth, 'A');
    EXPECT_EQ(Message(), "VHODNÁ TRASA NEBYLA NALEZENA.");
    EXPECT_EQ(TrainOn(fourth), 0);
    EXPECT_EQ(Track(fourth).Text(ST::Marks), "*=?????") << "the locomotive stays";
    EXPECT_EQ(sim.timetable.results.unscheduledCursor, sim.timetable.results.scheduledEnd);
}

TEST_F(LocomotiveTrips, ATripThatReachesTheDestinationBeforeTheStationIsNotTaken) {
    // 73000 runs A B D E H, 73001 E D B A F: from Březová to Kamenná Lhota only the second.
    const int track = Locomotive("B1");
    Send(track, 'A');
    EXPECT_EQ(Number(track), "73001");
    // Towards Zálesná Ves nothing runs from Dubnice.
    const int d = Locomotive("DL_");
    Send(d, 'G');
    EXPECT_EQ(Message(), "VHODNÁ TRASA NEBYLA NALEZENA.");
    EXPECT_EQ(TrainOn(d), 0);
}

// With every slot of the train table taken no train can be made: the locomotive stays as it
// stood, no "@" without a train, and the next request finds the same trip.
TEST_F(LocomotiveTrips, AFullTrainTableLeavesTheLocomotiveStanding) {
    const int track = Locomotive("DL_");
    std::string filler(143, ' ');
    filler.replace(0, 5, "99999");
    filler.replace(43, 5, "A0000");
    while (AllocateTrain(sim, filler) != 0) {
    }
    Send(track, 'A');
    EXPECT_EQ(TrainOn(track), 0);
    EXPECT_EQ(Track(track).Text(ST::Marks), "*=?????");
    EXPECT_EQ(sim.traffic.onDemandCursor, sim.timetable.results.firstOnDemandLine);
}

TEST_F(LocomotiveTrips, ANumberedTripStartsWhereItPassesOnly) {
    // 73002 runs from Kamenná Lhota to Zálesná Ves: not from Dubnice.
    const int track = Locomotive("DL_", "*=73002");
    StartNumberedTrip(sim, track, "73002", 'D');
    EXPECT_EQ(Message(), "VL.73002 JE TRASOVÁN ZE ST.KLH");
    EXPECT_EQ(TrainOn(track), 0);
    EXPECT_EQ(Track(track).Text(ST::Marks), "*=73002");

    const int other = Locomotive("D1", "*=73003");
    StartNumberedTrip(sim, other, "73003", 'D');
    ASSERT_EQ(Number(other), "73003");
    EXPECT_EQ(Text(TrainOn(other)).substr(27, 2), "F2");
    EXPECT_EQ(Track(other).Text(ST::Marks), "@");
}

}  // namespace
}  // namespace kelvor
