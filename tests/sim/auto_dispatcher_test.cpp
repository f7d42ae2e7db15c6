#include "sim/auto/auto_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/element_state.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "traffic/locomotive_trips.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_movement.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

// Signals and tracks of station D (DUB) in the delivered area.
constexpr int kEntryDL = 29;    // from the line D-E into D, direction L
constexpr int kExitDL1 = 23;    // from D1 towards B
constexpr int kExitDS1 = 24;    // from D1 towards E
constexpr int kBlockAtDL = 15;  // the block of line D-E in front of DL
constexpr int kEntryBL = 21;    // from the line B-D into B, direction L
constexpr int kD1 = 9, kD2 = 10, kDL = 11;
constexpr int kLineDE = 7, kLineEH = 8;

// A timetable text with the itinerary E -> D -> B (each 5 minutes' run, `dwellAtD` at D).
std::string Text(std::string_view number, std::string_view kind, char direction,
                 std::string_view length, std::string_view dwellAtD, char end = 'B') {
    std::string t = test::TrainText(number, kind, direction, "28", length);
    t[15] = 'H';
    t[16] = end;
    t += direction == 'L' ? std::string("E0500D05") + std::string(dwellAtD) + "B0500"
                          : std::string("B0500D05") + std::string(dwellAtD) + "E0500";
    return t;
}

struct DeskSim : test::AreaSim {
    AutoDispatcher desk;
    DeskSim() { desk.on = true; }

    int Approaching(const std::string& text) {
        const int t = AllocateTrain(sim, text);
        EXPECT_NE(t, 0);
        EXPECT_TRUE(PlaceTrainInBlock(sim, t, kBlockAtDL));
        return t;
    }
    // A train standing on the station track; `stand` is positions 28-29 of its text ("T "
    // given its departure, "F2" two minutes before it).
    int Standing(const std::string& text, int track, std::string_view stand) {
        const int t = AllocateTrain(sim, text);
        EXPECT_NE(t, 0);
        TrainRecord& r = sim.trains.table[t];
        std::string s = r.Text(TF::Text);
        s.replace(27, 2, stand);
        r.SetText(TF::Text, s);
        r.Set(TF::PositionCode, 5000 + track);
        Occupy(track, t);
        return t;
    }
    // The line track's state byte with the bits `on` set and `off` cleared.
    void SetLineState(int line, std::uint8_t on, std::uint8_t off = 0) {
        LineTrack& k = sim.track.lineTracks[line];
        k.Set(LineTrack::Field::State, (k.Get(LineTrack::Field::State) & ~off) | on);
    }
    // Whether the dispatcher routes the train from the signal, and why not.
    void ExpectChoice(int signal, int train, bool goes, std::string_view why) {
        std::string reason;
        const auto choice = ChooseRoute(sim, desk, signal, train, reason);
        EXPECT_EQ(choice.has_value(), goes) << reason;
        if (!goes) {
            EXPECT_EQ(reason, why);
        }
    }
    void Occupy(int track, int train) {
        StationTrack& st = sim.track.stationTracks[track];
        st.Set(ST::Train, train);
        st.SetText(ST::Marks, "@");
        sim.track.trackSections[IndexOf(st.Link(2))].Set(TS::Colour, 12);
    }
};

struct EntryCase {
    const char* what;
    std::string text;
    std::vector<int> taken;  // station tracks of D on which vehicles stand
    int track;               // the track chosen, 0 for none
    const char* reason;      // the reason when none
};

TEST(AutoDispatcher, ChoosesTheStationTrackATrainFits) {
    const std::vector<EntryCase> cases = {
        {"a stopping passenger train takes the main track",
         Text("3901", "Os", 'L', "10", "02"),
         {},
         kD1,
         ""},
        {"with the main track taken, the next platform",
         Text("3901", "Os", 'L', "10", "02"),
         {kD1},
         kD2,
         ""},
        {"no platform free for a stopping passenger train",
         Text("3901", "Os", 'L', "10", "02"),
         {kD1, kD2},
         0,
         "žádná volná kolej u nástupiště"},
        {"a locomotive ending here fits the short track",
         Text("72005", "Lv", 'L', "02", "00", 'D'),
         {kD1, kD2},
         kDL,
         ""},
        {"a passing locomotive takes the shortest track and leaves the long ones free",
         Text("72005", "Lv", 'L', "02", "00"),
         {},
         kDL,
         ""},
        {"a passing train a little longer than the free through track stands out over it",
         Text("55101", "Pn", 'L', "59", "00"),
         {kD1},
         kD2,
         ""},
        {"a train longer than every free track waits",
         Text("55101", "Pn", 'L', "64", "00"),
         {kD1},
         0,
         "žádná dost dlouhá volná kolej"},
        {"a train that stops here must fit the track",
         Text("55101", "Pn", 'L', "59", "02"),
         {kD1},
         0,
         "žádná dost dlouhá volná kolej"},
    };
    for (const EntryCase& c : cases) {
        DeskSim area;
        for (const int track : c.taken)
            area.Occupy(track, 0);
        const int train = area.Approaching(c.text);
        ASSERT_EQ(TrainNeedingRoute(area.sim, kEntryDL), train) << c.what;
        std::string reason;
        const auto choice = ChooseRoute(area.sim, area.desk, kEntryDL, train, reason);
        if (c.track == 0) {
            EXPECT_FALSE(choice) << c.what;
            EXPECT_EQ(reason, c.reason) << c.what;
        } else {
            ASSERT_TRUE(choice) << c.what << ": " << reason;
            EXPECT_EQ(choice->target, 5000 + c.track) << c.what;
        }
    }
}

TEST(AutoDispatcher, SetsTheEntryRouteByClicksAndTheTrainRunsIn) {
    DeskSim area;
    const int train = area.Approaching(Text("3901", "Os", 'L', "10", "02"));
    AutoDispatchStep(area.sim, area.desk);
    EXPECT_EQ(area.desk.routesSelected, 1);
    EXPECT_TRUE(area.desk.held.empty());
    EXPECT_TRUE(area.sim.interlocking.selection.text.empty()) << "the selection was finished";
    ASSERT_TRUE(area.TickUntilSet(1000 + kEntryDL, 2000));
    EXPECT_EQ(area.Sig(1000 + kEntryDL).Get(Signal::Field::RouteEnd), 5000 + kD1);
    // The next look does not select the same route again.
    area.desk.nextLook = 0;
    AutoDispatchStep(area.sim, area.desk);
    EXPECT_EQ(area.desk.routesSelected, 1);
    EXPECT_EQ(TrainNeedingRoute(area.sim, kEntryDL), 0);
    (void)train;
}

// A long train's tail still holds the block at the signal after its head has gone into the
// route, and after it stands on its track: it gets no second route.
TEST(AutoDispatcher, ATrainAlreadyOnItsWayIsNotRoutedAgain) {
    DeskSim area;
    const int train = area.Approaching(Text("55101", "Pn", 'L', "40", "00"));
    ASSERT_EQ(TrainNeedingRoute(area.sim, kEntryDL), train);
    RouteSlot& slot = area.sim.interlocking.routes.train[0];
    slot.text = "30154156x";
    slot.train = static_cast<std::uint16_t>(train);
    slot.head = 2;
    EXPECT_EQ(TrainNeedingRoute(area.sim, kEntryDL), 0) << "its head runs through a route";
    slot = RouteSlot{};
    area.sim.track.stationTracks[kD2].Set(ST::Train, train);
    EXPECT_EQ(TrainNeedingRoute(area.sim, kEntryDL), 0) << "it stands on D2";
}

TEST(AutoDispatcher, ARouteBlockedByAnOccupiedSectionLeavesTheTrainWaiting) {
    DeskSim area;
    const int train = area.Approaching(Text("3901", "Os", 'L', "10", "02"));
    // Every section of station D in front of its tracks is occupied by something.
    for (auto& t : area.sim.track.trackSections) {
        if (t.Text(TS::Name).starts_with("D") && t.Get(TS::Colour) == 8) t.Set(TS::Colour, 12);
    }
    AutoDispatchStep(area.sim, area.desk);
    EXPECT_EQ(area.desk.routesSelected, 0);
    ASSERT_EQ(area.desk.held.count(kEntryDL), 1u);
    EXPECT_EQ(area.desk.held.at(kEntryDL).train, train);
    EXPECT_TRUE(area.desk.held.at(kEntryDL).reason.starts_with("úsek "))
        << area.desk.held.at(kEntryDL).reason;
    EXPECT_EQ(StackCount(area.sim.track.stations[4]), 0);
    EXPECT_TRUE(area.sim.interlocking.selection.text.empty());
}

// An entry the interlocking cannot set would hold every later command of the station; the
// dispatcher deletes its own through the command list once it has waited too long.
TEST(AutoDispatcher, DeletesItsRouteThatWaitsTooLongOnTheStack) {
    DeskSim area;
    area.Approaching(Text("3901", "Os", 'L', "10", "02"));
    AutoDispatchStep(area.sim, area.desk);
    const Station& d = area.sim.track.stations[4];
    ASSERT_EQ(StackCount(d), 1);
    // The track's section is taken before the interlocking sets the route.
    area.sim.track.trackSections[IndexOf(area.sim.track.stationTracks[kD1].Link(2))].Set(TS::Colour,
                                                                                         12);
    area.Ticks(kStackPatience - 100);
    area.desk.nextLook = 0;
    AutoDispatchStep(area.sim, area.desk);
    EXPECT_EQ(StackCount(d), 1) << "not yet";
    area.Ticks(200);
    area.desk.nextLook = 0;
    AutoDispatchStep(area.sim, area.desk);
    EXPECT_EQ(area.desk.entriesDeleted, 1);
    EXPECT_EQ(area.sim.interlocking.commandList.station, 0) << "the list is closed again";
    // The same look sends the train to the other platform instead.
    ASSERT_EQ(StackCount(d), 1);
    EXPECT_TRUE(ReadStackEntry(d, 1).text.find("2K") != std::string::npos)
        << ReadStackEntry(d, 1).text;
}

TEST(AutoDispatcher, DeletesAStartedRouteOntoALineThatHasTurnedTheOtherWay) {
    // The route from D1 onto the line towards Hradečná is on the stack and started (its points
    // thrown). A train that then comes onto that line from Hradečná turns it the other way: the
    // route cannot be set until that train is in, and it holds every command of Dubnice behind
    // it, so it goes after the same wait as a route that never started. A started route that
    // only waits for a section to clear stays.
    for (const bool opposed : {true, false}) {
        DeskSim area;
        area.Standing(Text("3902", "Os", 'S', "10", "02", 'E'), kD1, "T ");
        AutoDispatchStep(area.sim, area.desk);
        Station& d = area.sim.track.stations[4];
        ASSERT_EQ(StackCount(d), 1);
        StackEntry entry = ReadStackEntry(d, 1);
        entry.kind |= kCommandStarted;
        WriteStackEntry(d, 1, entry);
        if (opposed) {
            area.Approaching(Text("3901", "Os", 'L', "10", "02"));
            // As the route or the consent that lets a train onto the line does: the line may
            // not turn while the train is on it.
            area.SetLineState(kLineDE, 0, kLineChangeAllowed);
        } else {
            const auto codes = CodesOf(entry.slots[0].substr(0, entry.slots[0].size() / 4 * 4));
            ASSERT_GE(codes.size(), 3U);
            area.sim.track.trackSections[IndexOf(codes[2])].Set(TS::Colour, 12);
        }
        area.Ticks(kStackPatience + 100);
        area.desk.nextLook = 0;
        AutoDispatchStep(area.sim, area.desk);
        EXPECT_EQ(area.desk.entriesDeleted, opposed ? 1 : 0) << "opposed " << opposed;
        // (The same look may stack the route of the train coming in.)
        EXPECT_EQ(RouteOnStack(area.sim, kExitDS1), !opposed) << "opposed " << opposed;
    }
}

struct DepartureCase {
    const char* what;
    std::string text;
    int signal;
    const char* stand;  // positions 28-29
    int line;           // LineTrack chosen, 0 for no route wanted
};

TEST(AutoDispatcher, SendsAReadyTrainOntoTheLineTowardsItsNextStation) {
    const std::vector<DepartureCase> cases = {
        {"an L train goes on to B", Text("3901", "Os", 'L', "10", "02"), kExitDL1, "T ", 6},
        {"an S train goes on to E", Text("3902", "Os", 'S', "10", "02", 'E'), kExitDS1, "T ", 7},
        {"two minutes before its departure", Text("3901", "Os", 'L', "10", "02"), kExitDL1, "F2",
         6},
        {"one minute before its departure", Text("3902", "Os", 'S', "10", "02", 'E'), kExitDS1,
         "F1", 7},
        {"a train not yet given its departure stays", Text("3901", "Os", 'L', "10", "02"), kExitDL1,
         "  ", 0},
        {"three minutes before its departure it stays", Text("3901", "Os", 'L', "10", "02"),
         kExitDL1, "F3", 0},
        {"its stop just handled it stays", Text("3901", "Os", 'L', "10", "02"), kExitDL1, "FZ", 0},
        {"a train that ends here stays", Text("3903", "Os", 'L', "10", "02", 'D'), kExitDL1, "T ",
         0},
    };
    for (const DepartureCase& c : cases) {
        DeskSim area;
        const int train = area.Standing(c.text, kD1, c.stand);
        const int wanted = TrainNeedingRoute(area.sim, c.signal);
        if (c.line == 0) {
            EXPECT_EQ(wanted, 0) << c.what;
            continue;
        }
        ASSERT_EQ(wanted, train) << c.what;
        std::string reason;
        const auto choice = ChooseRoute(area.sim, area.desk, c.signal, train, reason);
        ASSERT_TRUE(choice) << c.what << ": " << reason;
        EXPECT_EQ(choice->target, 6000 + c.line) << c.what;
        // The signal at the other end of the track does not lead this train.
        EXPECT_EQ(TrainNeedingRoute(area.sim, c.signal == kExitDL1 ? kExitDS1 : kExitDL1), 0)
            << c.what;
    }
}

// A locomotive that came to stand in front of a ready train keeps it in: sent out, the
// train would stand on the line for good. One behind it, or at the far end of an "L" train,
// does not.
TEST(AutoDispatcher, SendsNoTrainOutThroughVehiclesStandingInFrontOfIt) {
    struct Case {
        const char* what;
        char direction;
        const char* marks;
        bool goes;
    };
    constexpr Case cases[] = {
        {"a locomotive in front of an S train", 'S', "@*=    H", false},
        {"a locomotive behind an S train", 'S', "*=    H@", true},
        {"a locomotive in front of an L train", 'L', "*=?????@", false},
        {"a locomotive behind an L train", 'L', "@#=00012", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeskSim area;
        const int train =
            area.Standing(c.direction == 'S' ? Text("3902", "Os", 'S', "10", "02", 'E')
                                             : Text("3901", "Os", 'L', "10", "02"),
                          kD1, "T ");
        area.sim.track.stationTracks[kD1].SetText(ST::Marks, c.marks);
        area.ExpectChoice(c.direction == 'S' ? kExitDS1 : kExitDL1, train, c.goes,
                          "před vlakem stojí vozidla");
    }
}

TEST(AutoDispatcher, SendsNoTrainAlongTheOtherTrackOfADoubleLineWhereNoHomeSignalTakesItIn) {
    // Both tracks of Kamenná Lhota reach track 2 of the double line towards Březová, which
    // carries the "S" trains, and a train takes it. With the crossover A11/12 cut away (as
    // the area once was), the only way from track 2 is track 1, which carries the "L"
    // trains; Březová has no home signal for an "S" train coming along it, so the train
    // would stand before the station for good, in the way of every train leaving Březová.
    constexpr int kExitAS1 = 4;
    constexpr int kExitAS2 = 6;
    struct Case {
        int track;
        int signal;
        bool crossoverCut;
        bool routed;
    };
    for (const Case c : {Case{1, kExitAS1, false, true}, Case{2, kExitAS2, false, true},
                         Case{2, kExitAS2, true, false}}) {
        DeskSim area;
        if (c.crossoverCut) {
            // the branch of the point on track 2's side leads nowhere
            bool cut = false;
            for (std::size_t n = 1; n <= area.sim.track.trackSections.Count(); ++n) {
                TrackSection& t = area.sim.track.trackSections[static_cast<std::int64_t>(n)];
                if (t.Text(TS::Name) != "AW11v") continue;
                t.SetLink(3, 0);
                cut = true;
            }
            ASSERT_TRUE(cut);
        }
        std::string text = test::TrainText("3902", "Os", 'S', "28", "10");
        text[15] = 'F';
        text[16] = 'B';
        text += "A0500B0500";
        const int train = area.Standing(text, c.track, "T ");
        ASSERT_EQ(TrainNeedingRoute(area.sim, c.signal), train) << "track " << c.track;
        std::string reason;
        const auto choice = ChooseRoute(area.sim, area.desk, c.signal, train, reason);
        EXPECT_EQ(choice.has_value(), c.routed) << "track " << c.track << ": " << reason;
        if (choice) {
            const auto& k = area.sim.track.lineTracks[IndexOf(choice->target)];
            EXPECT_EQ(k.Text(LineTrack::Field::Stations), "A2B");
        } else {
            EXPECT_EQ(reason, "žádná trať do B");
        }
    }
}

TEST(AutoDispatcher, ARouteEndLeftByAShuntingMoveDoesNotHideTheTrainAtTheSignal) {
    // A shunting move from the exit signal to the headshunt 9 leaves its route end at the
    // signal when it starts (the signal's route reference goes); a train that later stands
    // behind the signal still needs its route.
    DeskSim area;
    const int train = area.Standing(Text("3902", "Os", 'S', "10", "02", 'E'), kD1, "T ");
    area.sim.track.signals[kExitDS1].Set(Signal::Field::RouteEnd, 7004);
    ASSERT_EQ(TrainNeedingRoute(area.sim, kExitDS1), train);
    std::string reason;
    const auto choice = ChooseRoute(area.sim, area.desk, kExitDS1, train, reason);
    ASSERT_TRUE(choice) << reason;
    EXPECT_EQ(choice->target, 6007);
}

TEST(AutoDispatcher, ConsentsOnlyToAnOfferWhoseEntryBlocksAreFree) {
    DeskSim area;
    NeighbourStation& b = area.sim.track.neighbourStations[1];
    const int line = static_cast<int>(b.Get(NeighbourStation::Field::LineTrack));
    const LineTrack& k = area.sim.track.lineTracks[line];
    const auto first = k.Get(LineTrack::Field::FirstBlock);
    EXPECT_FALSE(ConsentWanted(area.sim, area.desk, 1)) << "no offer shown";
    b.Set(NeighbourStation::Field::Flags, kOfferShown);
    EXPECT_TRUE(ConsentWanted(area.sim, area.desk, 1));
    // A train of the area is about to leave by the line (its route onto it is set, the line
    // turned towards the neighbour): the offered train would meet it.
    LineTrack& turned = area.sim.track.lineTracks[line];
    const auto state = turned.Get(LineTrack::Field::State);
    turned.Set(LineTrack::Field::State, (state ^ kLineDirection) | kLineRouteSet);
    EXPECT_FALSE(ConsentWanted(area.sim, area.desk, 1)) << "a train leaves by the line";
    turned.Set(LineTrack::Field::State, state);
    area.sim.track.lineBlocks[first].Set(LineBlock::Field::Colour, 12);
    EXPECT_FALSE(ConsentWanted(area.sim, area.desk, 1)) << "the block nearest the station is taken";
    area.sim.track.lineBlocks[first].Set(LineBlock::Field::Colour, 8);
    // Seen from the other end of the line track, that block no longer counts.
    b.Set(NeighbourStation::Field::Flags, kOfferShown | kNeighbourDirection);
    area.sim.track.lineBlocks[first].Set(LineBlock::Field::Colour, 12);
    const auto last = k.Get(LineTrack::Field::LastBlock);
    EXPECT_EQ(ConsentWanted(area.sim, area.desk, 1), std::abs(last - first) >= 2);

    const ClickPoint p = ConsentPoint(area.sim, 1);
    const int x = static_cast<int>(b.Get(NeighbourStation::Field::X));
    const int y = static_cast<int>(b.Get(NeighbourStation::Field::Y));
    EXPECT_TRUE(x + 35 < p.x && p.x < x + 43);
    EXPECT_TRUE(y + 3 < p.y && p.y < y + 11);
}

// A mark of a train expected on a track holds the track only while that train is still on
// its way; a train that has come to stand elsewhere leaves it behind, and it holds nothing.
// A track is held for another train while a route to it is set; the expected-train mark
// that a route leaves behind (a route given up, a train gone through) holds nothing.
TEST(AutoDispatcher, AnExpectedTrainHoldsTheTrackOnlyWhileItsRouteIsSet) {
    for (const bool routed : {false, true}) {
        DeskSim area;
        const int expected = AllocateTrain(area.sim, Text("3903", "Os", 'L', "10", "02"));
        area.sim.track.stationTracks[kD1].Set(ST::ExpectedTrain, expected);
        if (routed) {
            RouteSlot& slot = area.sim.interlocking.routes.train[0];
            slot.text = "40105009" + std::string(3, '\x01');
            slot.train = expected;
        }
        const int train = area.Approaching(Text("3901", "Os", 'L', "10", "02"));
        std::string reason;
        const auto choice = ChooseRoute(area.sim, area.desk, kEntryDL, train, reason);
        ASSERT_TRUE(choice) << reason;
        EXPECT_EQ(choice->target, 5000 + (routed ? kD2 : kD1)) << routed;
    }
}

// On the single track towards E the train leaves D only when a track at E can take it: a
// free one that the train may use, not wanted by a train coming to E from H (one on the
// line, or one whose route onto the line is being set).
TEST(AutoDispatcher, ATrainLeavesOntoASingleTrackOnlyWhenTheNextStationHasRoom) {
    enum class AtE { kFree, kFull, kOneFreeRouteFromH, kOneFree, kMainTaken };
    struct Case {
        const char* what;
        AtE e;
        std::string text;
        bool goes;
    };
    const Case cases[] = {
        {"E has free tracks", AtE::kFree, Text("3902", "Os", 'S', "10", "02", 'E'), true},
        {"E full", AtE::kFull, Text("3902", "Os", 'S', "10", "02", 'E'), false},
        {"E's last track, and a route is set onto the line from H", AtE::kOneFreeRouteFromH,
         Text("3902", "Os", 'S', "10", "02", 'E'), false},
        {"E's last track", AtE::kOneFree, Text("3902", "Os", 'S', "10", "02", 'E'), true},
        {"E's tracks do not take a train for G", AtE::kFree,
         Text("3902", "Os", 'S', "10", "02", 'G'), false},
        // A passing train may stand out a little over the sections before a main track, not
        // before a side track, so the side tracks of E are no room for it.
        {"a passing train a little longer than the main track", AtE::kFree,
         Text("55102", "Pn", 'S', "64", "00", 'H'), true},
        {"a passing train a little longer than the side tracks, the main track taken",
         AtE::kMainTaken, Text("55102", "Pn", 'S', "48", "00", 'H'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeskSim area;
        const int train = area.Standing(c.text, kD1, "T ");
        int taken = 0;
        for (std::size_t n = 1; n <= area.sim.track.stationTracks.Count(); ++n) {
            const auto i = static_cast<int>(n);
            const std::string name = area.sim.track.stationTracks[i].Text(ST::Name);
            if (name.front() != 'E') continue;
            const bool oneFree = c.e == AtE::kOneFree || c.e == AtE::kOneFreeRouteFromH;
            if (c.e == AtE::kFull || (oneFree && taken++ < 2) ||
                (c.e == AtE::kMainTaken && name == "E1")) {
                area.Occupy(i, 0);
            }
        }
        if (c.e == AtE::kOneFreeRouteFromH)
            area.SetLineState(kLineEH, kLineDirection | kLineRouteSet);
        area.ExpectChoice(kExitDS1, train, c.goes, "v E není volná kolej");
    }
}

// A train from B may come to D only when that cannot lock the single tracks: with a train
// at E (or running there) that will come to D, D must keep a track for it, or E must have a
// track for the train from B, so that the two cross at one of the stations.
TEST(AutoDispatcher, LeavesATrackForTheCrossingWithTheTrainComingTheOtherWay) {
    enum class AtD1 { kFree, kVehicles, kTrainForB };
    struct Case {
        const char* what;
        AtD1 d1;
        int freeAtE;              // how many of E's tracks stay free
        bool eTrainGoesToD;       // whether a train at E waits to go to D
        bool runningToEForD;      // whether a train for D runs towards E from H
        std::string_view length;  // of the train from B
        bool leaves;
    };
    const Case cases[] = {
        {"the last track, E full and a train there for D", AtD1::kVehicles, 0, true, false, "40",
         false},
        {"E full, but its trains go on towards H", AtD1::kVehicles, 0, false, false, "40", true},
        {"a track left at E: the two cross there", AtD1::kVehicles, 1, true, false, "40", true},
        {"two tracks free at D: the two cross at D", AtD1::kFree, 0, true, false, "40", true},
        {"the train on D1 leaves it for B, where the train from E then stands", AtD1::kTrainForB, 0,
         true, false, "40", true},
        {"the train for D still runs towards E", AtD1::kVehicles, 0, false, true, "40", false},
        {"a light engine takes the locomotive track and leaves track 2", AtD1::kVehicles, 0, true,
         false, "02", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeskSim area;
        if (c.d1 == AtD1::kVehicles) area.Occupy(kD1, 0);
        if (c.d1 == AtD1::kTrainForB) area.Standing(Text("3903", "Os", 'L', "10", "02"), kD1, "  ");
        std::vector<int> atE;
        for (std::size_t n = 1; n <= area.sim.track.stationTracks.Count(); ++n) {
            const auto i = static_cast<int>(n);
            if (area.sim.track.stationTracks[i].Text(ST::Name).front() == 'E') atE.push_back(i);
        }
        ASSERT_EQ(atE.size(), 3u);
        for (std::size_t k = 0; k + c.freeAtE < atE.size(); ++k) {
            const bool forD = c.eTrainGoesToD && k == 0;
            area.Standing(forD ? Text("3901", "Os", 'L', "10", "02")
                               : Text("3904", "Os", 'S', "10", "02", 'H'),
                          atE[k], "  ");
        }
        if (c.runningToEForD) {
            constexpr int kBlockBeforeE = 17;  // the block of line E-H in front of EL
            area.SetLineState(kLineEH, kLineDirection);
            const int t = AllocateTrain(area.sim, Text("3905", "Os", 'L', "10", "02"));
            ASSERT_TRUE(PlaceTrainInBlock(area.sim, t, kBlockBeforeE));
        }
        // A freight train too long for the locomotive track of D, or a light engine.
        const std::string text = c.length == "02" ? Text("72003", "Lv", 'S', "02", "00", 'E')
                                                  : Text("55102", "Pn", 'S', "40", "00", 'E');
        const int train = AllocateTrain(area.sim, text);
        EXPECT_EQ(LeavesCrossingTrack(area.sim, area.desk, 'D', train, text, false), c.leaves);
    }
}

// A train of the double line waits at the home signal of B without standing in anyone's way,
// but it may take the last track of B only when the train at D that comes to B can still
// find one there (or D has a track for it, so that the two cross at D).
TEST(AutoDispatcher, KeepsATrackAtTheEndOfTheDoubleLineForTheTrainComingFromTheSingleTrack) {
    constexpr int kB1 = 7, kBP = 8;
    for (const bool b1Taken : {true, false}) {
        SCOPED_TRACE(b1Taken ? "B1 taken" : "B1 free");
        DeskSim area;
        area.Occupy(kBP, 0);  // engines on the locomotive track
        if (b1Taken) area.Occupy(kB1, 0);
        area.Standing(Text("3901", "Os", 'L', "10", "02", 'A') + "A0500", kD1, "  ");
        area.Occupy(kD2, 0);
        // A passenger train that stops at D, where only the platform tracks take it.
        const std::string text = Text("3902", "Os", 'S', "10", "02", 'E');
        const int train = AllocateTrain(area.sim, text);
        EXPECT_EQ(LeavesCrossingTrack(area.sim, area.desk, 'B', train, text, false), !b1Taken);
    }
}

// A locomotive standing alone on D1 while a train has waited for a track at D: the
// dispatcher asks for a trip with ČÍS. and a click on a station, but only for a lone
// locomotive on a running track, and only once the train has waited ten minutes for D. The
// fixture has no timetable, so the search answers that it found none, and the dispatcher
// asks again only after a while (a search moves the timetable's cursors); the whole-day run
// sees the trips made.
struct BlockingCase {
    const char* what;
    int track;
    const char* marks;
    int signal;  // where the train is held
    const char* reason;
    std::int32_t waited;
    bool blocks;
};

TEST(AutoDispatcher, SendsAStandingLocomotiveThatKeepsATrainWaitingOnATrip) {
    const BlockingCase cases[] = {
        {"a train waits for D", kD1, "*=?????", kExitDL1, "v D není volná kolej",
         kLocomotiveBlocking, true},
        {"a train at the home signal of D finds no free track", kD1, "*=?????", kEntryDL,
         "žádná volná kolej u nástupiště", kLocomotiveBlocking, true},
        {"a train at a signal of D waits for something else", kD1, "*=?????", kExitDL1,
         "žádná volná kolej", kLocomotiveBlocking, false},
        {"a train at the home signal of B finds no free track", kD1, "*=?????", kEntryBL,
         "žádná volná kolej", kLocomotiveBlocking, false},
        {"not long enough", kD1, "*=?????", kExitDL1, "v D není volná kolej",
         kLocomotiveBlocking - 20, false},
        {"it waits for B", kD1, "*=?????", kExitDL1, "v B není volná kolej", kLocomotiveBlocking,
         false},
        {"two locomotives", kD1, "*=55101*=?????", kExitDL1, "v D není volná kolej",
         kLocomotiveBlocking, false},
        {"the locomotive track", kDL, "*=55101", kExitDL1, "v D není volná kolej",
         kLocomotiveBlocking, false},
    };
    for (const BlockingCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeskSim area;
        StationTrack& t = area.sim.track.stationTracks[c.track];
        t.SetText(ST::Marks, c.marks);
        t.Set(ST::OccupiedLength, 2);
        area.sim.track.trackSections[IndexOf(t.Link(2))].Set(TS::Colour, 12);
        area.sim.run.SimClock = 20000;
        area.desk.held[c.signal] =
            HeldTrain{c.signal, 1, c.reason, area.sim.run.SimClock - c.waited};
        EXPECT_EQ(LocomotiveBlocksTraffic(area.sim, area.desk, c.track), c.blocks);
        area.desk.nextLook = 0;
        AutoDispatchStep(area.sim, area.desk);
        EXPECT_EQ(area.desk.locomotivesSent, 0);
        EXPECT_EQ(area.sim.track.stationTracks[c.track].Text(ST::Marks), c.marks);
        EXPECT_FALSE(LocomotiveDestinationAwaited(area.sim));
        EXPECT_TRUE(area.sim.interlocking.selection.text.empty());
        const auto& lines = area.sim.display.messages.lines;
        const bool asked = std::find(lines.begin(), lines.end(),
                                     std::string("VHODNÁ TRASA NEBYLA NALEZENA."_w)) != lines.end();
        EXPECT_EQ(asked, c.blocks) << "the search ran";
        EXPECT_EQ(area.desk.locomotiveRetry.count(c.track), c.blocks ? 1u : 0u);
        if (!c.blocks) continue;
        // The next look, before the retry is due, does not ask again.
        area.sim.display.messages.lines = {};
        area.desk.nextLook = 0;
        AutoDispatchStep(area.sim, area.desk);
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l == std::string("VHODNÁ TRASA NEBYLA NALEZENA."_w);
        }));
    }
}

// A locomotive is sent only where its track leads: onto a line towards the next station on
// the way, at either end of the track, since a light engine may reverse.
TEST(AutoDispatcher, SendsALocomotiveOnlyTowardsAStationItsTrackLeadsTo) {
    constexpr int kA1 = 1, kA3 = 4, kA5 = 5, kB2 = 6, kE1 = 12;
    struct Case {
        const char* what;
        int track;
        char destination;
        bool heads;
    };
    constexpr Case cases[] = {
        {"from the main track of the junction on along the line", kA1, 'E', true},
        {"the branch tracks lead only to the branch and back", kA3, 'B', false},
        {"nor does the short branch track", kA5, 'D', false},
        {"back the other way", kB2, 'A', true},
        {"over two single tracks", kE1, 'B', true},
        {"not to its own station", kD1, 'D', false},
    };
    for (const Case& c : cases) {
        DeskSim area;
        EXPECT_EQ(LocomotiveCanHead(area.sim, area.desk, c.track, c.destination), c.heads)
            << c.what;
    }
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// A freight train from E that stands on D1 with banking mark `mark` (position 22).
int BankedTrain(DeskSim& area, char mark, std::int32_t stoodFor) {
    std::string text = Text("55101", "Pn", 'L', "55", "05");
    text[21] = mark;
    const int train = area.Standing(text, kD1, "T ");
    area.sim.run.SimClock = 20000;
    StationTrack& d1 = area.sim.track.stationTracks[kD1];
    d1.Set(ST::EntryTime, area.sim.run.SimClock - stoodFor);
    d1.Set(ST::RunInTime, 0);
    return train;
}

struct BankerCase {
    const char* what;
    char mark;
    std::int32_t stoodFor;
    const char* engineMarks;  // on the locomotive track L_
    bool moves;
};

// The free engine of the locomotive track runs out into the headshunt (to come back behind
// the train) only for a train that stands here and needs its banker from here, and the
// train gets no exit route meanwhile.
TEST(AutoDispatcher, BringsTheFreeEngineBehindATrainThatNeedsItsBanker) {
    const BankerCase cases[] = {
        {"needs the banker from D", 'D', kStopTakenAfter, "*=?????", true},
        {"an OPER. engine serves too", 'D', kStopTakenAfter, "*=OPER.", true},
        {"still coming to a stand", 'D', kStopTakenAfter - 20, "*=?????", false},
        {"needs it from another station", 'E', kStopTakenAfter, "*=?????", false},
        {"already banked", '1', kStopTakenAfter, "*=?????", false},
        {"the engine is for a train", 'D', kStopTakenAfter, "*=55103", false},
    };
    for (const BankerCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeskSim area;
        const int train = BankedTrain(area, c.mark, c.stoodFor);
        StationTrack& engine = area.sim.track.stationTracks[kDL];
        engine.SetText(ST::Marks, c.engineMarks);
        engine.Set(ST::OccupiedLength, 2);
        area.sim.track.trackSections[IndexOf(engine.Link(2))].Set(TS::Colour, 12);
        const bool awaits = c.mark == 'D' && c.stoodFor >= kStopTakenAfter;
        EXPECT_EQ(TrainAwaitingBanker(area.sim, kD1), awaits ? train : 0);

        AutoDispatchStep(area.sim, area.desk);
        EXPECT_EQ(area.desk.bankerMoves, c.moves ? 1 : 0);
        const Station& d = *area.sim.track.FindStation('D');
        const bool shunting =
            StackCount(d) == 1 && (StackEntryKind(d, 1) & kCommandKindMask) == kSignalShuntRoute;
        EXPECT_EQ(shunting, c.moves);
        if (c.moves) {
            const std::vector<int> codes = CodesOf(ReadStackEntry(d, 1).slots[0]);
            ASSERT_FALSE(codes.empty());
            EXPECT_EQ(KindOf(codes.back()), CodeKind::kSiding) << "out into the headshunt";
        }
        std::string reason;
        if (c.mark == 'D') {
            EXPECT_FALSE(ChooseRoute(area.sim, area.desk, kExitDL1, train, reason));
            EXPECT_EQ(reason, "čeká na postrk");
        }
    }
}

// The exit route waits while the banker is on and is to come off here.
TEST(AutoDispatcher, HoldsTheExitRouteOfATrainWhoseBankerComesOffHere) {
    struct Case {
        char mark;
        char direction;
        std::uint16_t trackFlags;
        const char* reason;
    };
    const Case cases[] = {
        {'D', 'L', 0, "čeká na postrk"},
        {'E', 'L', 0, ""},
        {'1', 'L', kTrackBankingL, "odvěšuje se postrk"},
        {'1', 'L', kTrackBankingS, ""},
        {'1', 'S', kTrackBankingS, "odvěšuje se postrk"},
        {'1', 'L', 0, ""},
        {'0', 'L', 0, "odvěšuje se postrk"},
        {' ', 'L', kTrackBankingL, ""},
    };
    for (const Case& c : cases) {
        std::string text = Text("55101", "Pn", c.direction, "55", "05");
        text[21] = c.mark;
        EXPECT_EQ(BankerHoldsDeparture(text, 'D', c.trackFlags), c.reason)
            << c.mark << c.direction << c.trackFlags;
    }
}

// Told that the banker may go ("0"), the dispatcher uncouples it with Alt+F8; it does not
// press the key while an exit route stands (the command would refuse).
TEST(AutoDispatcher, UncouplesTheBankerWithAltF8WhereItsTrainIsToldItMayGo) {
    for (const bool routeSet : {false, true}) {
        SCOPED_TRACE(routeSet);
        DeskSim area;
        BankedTrain(area, '0', kStopTakenAfter);
        if (routeSet) area.sim.track.signals[kExitDL1].Set(Signal::Field::RouteRef, 1);
        AutoDispatchStep(area.sim, area.desk);
        const StationTrack& d1 = area.sim.track.stationTracks[kD1];
        EXPECT_EQ(area.desk.bankersDetached, routeSet ? 0 : 1);
        EXPECT_EQ(d1.Text(ST::Marks), routeSet ? "@" : "@*=?????");
        const std::string text = TrainTextOf(area.sim, static_cast<int>(d1.Get(ST::Train)));
        EXPECT_EQ(text[21], routeSet ? '0' : ' ');
        const auto& lines = area.sim.display.messages.lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             std::string("NEJPRVE ZRUŠTE ODJEZDOVOU CESTU!"_w)),
                  0);
    }
}

}  // namespace
}  // namespace kelvor
