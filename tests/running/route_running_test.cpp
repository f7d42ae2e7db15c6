// Trains running through set train routes on the delivered area: the head occupies the
// sections in running order, the tail frees them behind the train, the start signal goes
// back to stop, and the route is finished on the station track or out on the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "interlocking/route_tables.h"
#include "running/line_track_choice.h"
#include "running/route_elements.h"
#include "running/route_running.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "traffic/timetable_text.h"
#include "trains/train_events.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

TEST(ApproachSpeed, TheRuleTowardsTheNextSignalsSpeed) {
    struct Case {
        int speed, cap, next;
        bool shortRoute;
        int result;
    };
    const Case cases[] = {
        {30, 40, 10, false, 26},  // 30 - 20/5
        {20, 40, 10, false, 15},  // 20 - 10/2
        {30, 40, 10, true, 10},   // short: the next speed at once
        {20, 40, 10, true, 10},
        {14, 40, 10, true, 12},   // a step of 4 is made gradually even on a short route
        {30, 40, 0, false, 24},   // next at stop: 30 - 30/5
        {20, 40, 0, false, 20},   // slow enough already
        {30, 20, 0, false, 19},   // held to the cap less 1, then not above 21
        {30, 18, 25, false, 17},  // a cap above 17 counts 1 less
        {30, 17, 25, false, 17},
        {12, 40, 12, false, 12},  // the next is not slower
        {30, 0, 10, false, 26},   // no top speed known: no cap
        {0, 40, 10, false, 0},
        {30, 40, 50, false, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApproachRule(c.speed, c.cap, c.next, c.shortRoute), c.result)
            << c.speed << " cap " << c.cap << " next " << c.next << " short " << c.shortRoute;
    }
}

// The delivered area with the helpers of the route-running tests.
struct RouteArea {
    test::AreaSim area;

    int PutOn(const char* number, int block) {
        const int t = AllocateTrain(area.sim, test::DeliveredTrainText(number));
        EXPECT_NE(t, 0);
        EXPECT_TRUE(PlaceTrainInBlock(area.sim, t, block)) << number;
        return t;
    }
    const RouteSlot& Slot(int g) { return RouteSlotAt(area.sim, 'V', g); }
    StationTrack& Track(int code) { return area.sim.track.stationTracks[IndexOf(code)]; }
    int Length(int code) {
        return static_cast<int>(area.sim.track.trackSections[IndexOf(code)].Get(TS::Length));
    }
    bool AnySlotUsed() {
        for (int g = 1; g <= kTrainRouteSlots; ++g) {
            if (!SlotFree(Slot(g))) return true;
        }
        return false;
    }

    // Ticks until every train route slot is free, checking on every tick that the red
    // sections of the chain are one unbroken run (the train) and that a section is freed
    // only after it was occupied and only once the sections ahead of it hold the train.
    // Returns the ticks taken, -1 past the limit.
    int RunThrough(const std::vector<int>& chain, int length, int limit,
                   std::vector<int>* occupiedOrder = nullptr) {
        std::vector<bool> wasRed(chain.size(), false);
        std::vector<bool> freed(chain.size(), false);
        for (int i = 1; i <= limit; ++i) {
            area.Tick();
            std::size_t first = chain.size(), last = 0;
            for (std::size_t k = 1; k < chain.size(); ++k) {
                if (KindOf(chain[k]) != CodeKind::kTrackSection) continue;
                const bool red = area.SectionColour(chain[k]) == ColourOf(StateColour::Occupied);
                if (red) {
                    if (!wasRed[k] && occupiedOrder != nullptr) occupiedOrder->push_back(chain[k]);
                    wasRed[k] = true;
                    first = std::min(first, k);
                    last = std::max(last, k);
                    EXPECT_FALSE(freed[k]) << chain[k] << " occupied again";
                } else if (wasRed[k] && !freed[k]) {
                    freed[k] = true;
                    int ahead = 0;
                    for (std::size_t j = k + 1; j < chain.size(); ++j) {
                        if (KindOf(chain[j]) == CodeKind::kLineBlock) {
                            const LineBlock& b = area.Block(IndexOf(chain[j]));
                            if (StateColour::Occupied == b.Get(LB::Colour))
                                ahead += 10 * static_cast<int>(b.Get(LB::Length));
                        } else if (wasRed[j]) {
                            ahead += Length(chain[j]);
                        }
                    }
                    EXPECT_GE(ahead, length) << chain[k] << " freed under the train";
                }
            }
            for (std::size_t k = first; k <= last && last > 0; ++k) {
                if (KindOf(chain[k]) == CodeKind::kTrackSection) {
                    EXPECT_EQ(area.SectionColour(chain[k]), ColourOf(StateColour::Occupied))
                        << chain[k] << " between red sections";
                }
            }
            if (!AnySlotUsed()) return i;
        }
        return -1;
    }

    // 41100 from F waits at the home signal AS; the route into track A1 is set for it.
    int ArriveAtA1() {
        const int t = PutOn("41100", 1);
        for (int i = 0; i < 20000 && !TrainWaitingAtSignal(area.sim, 1002); ++i)
            area.Tick();
        EXPECT_TRUE(TrainWaitingAtSignal(area.sim, 1002));
        area.Select("train", "AS", "A1");
        EXPECT_TRUE(area.TickUntilSet(1002, 400));
        return t;
    }
};

struct RouteRun : RouteArea, ::testing::Test {};

TEST_F(RouteRun, ATrainRunsInOverAnEntryRouteAndStandsOnItsStationTrack) {
    const int t = ArriveAtA1();
    const std::vector<int> chain = {3002, 4006, 4007, 4009, 4010, 4013,
                                    4014, 4017, 4018, 4019, 5001};
    for (int i = 0; i < 3000 && Slot(1).head < 2; ++i)
        area.Tick();
    ASSERT_EQ(Slot(1).head, 2) << "started";
    EXPECT_EQ(Slot(1).train, t);
    EXPECT_EQ(Slot(1).trainLength, TrainLength(area.sim, t));
    EXPECT_EQ(area.Aspect(1002), ColourOf(StateColour::Stop)) << "back to stop at the start";
    EXPECT_EQ(area.RouteRef(1002), 0);
    EXPECT_EQ(area.SectionColour(4006), ColourOf(StateColour::Occupied));
    EXPECT_EQ(area.SectionColour(4019), ColourOf(StateColour::TrainRoute)) << "not reached yet";

    std::vector<int> order;
    const int ticks = RunThrough(chain, TrainLength(area.sim, t), 20000, &order);
    ASSERT_GT(ticks, 0) << "the route is finished";
    const std::vector<int> expected(chain.begin() + 1, chain.end() - 1);
    EXPECT_EQ(order, expected) << "the sections turn red in running order";
    for (std::size_t k = 1; k + 2 < chain.size(); ++k)
        EXPECT_EQ(area.SectionColour(chain[k]), ColourOf(StateColour::Free)) << chain[k];
    EXPECT_EQ(area.SectionColour(4019), ColourOf(StateColour::Occupied)) << "the train stands";
    EXPECT_NE(area.sim.track.trackSections[IndexOf(4019)].Get(TS::Flags) & kSectionTrainRoute, 0)
        << "the track's own section stays locked for the train's stop";
    EXPECT_EQ(area.LockTotal(), 0) << "no turnout stays locked";
    EXPECT_EQ(Track(5001).Get(ST::Train), t);
    EXPECT_GT(Track(5001).Get(ST::EntryTime), 0);
    EXPECT_GT(Track(5001).Get(ST::RunInTime), 0);
    EXPECT_EQ(Track(5001).Text(ST::Marks), "@") << "the track records where its train stands";
    EXPECT_EQ(Track(5001).Get(ST::OccupiedLength), TrainLength(area.sim, t));
    const std::string arrival = Track(5001).Text(ST::ArrivalText);
    EXPECT_EQ(arrival.find_first_not_of("0123456789"), std::string::npos) << arrival;
    EXPECT_EQ(arrival.size(), 4u);
    EXPECT_EQ(area.sim.trains.table[t].Get(TrainRecord::Field::PositionCode), 5001);
    EXPECT_TRUE(StateColour::Free == area.Block(2).Get(LB::Colour)) << "the block is left";
    EXPECT_EQ(area.Block(2).Get(LB::BlockTrain), 0);
    EXPECT_EQ(area.sim.track.lineTracks[1].Get(LT::TrainCount), 0);
}

// The station stops that give a standing train its departure come later; the start
// decision is given here as the route start gives it.
TEST_F(RouteRun, ATrainLeavesItsStationTrackOntoTheLineAndTheRouteIsReleased) {
    const int t = ArriveAtA1();
    ASSERT_GT(RunThrough({3002, 4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018, 4019, 5001},
                         TrainLength(area.sim, t), 20000),
              0);
    const std::vector<int> chain = {4019, 4020, 4052, 4053, 4056, 4065, 4067, 3007, 6004};
    area.Select("train", "AS1", "AB1");
    ASSERT_TRUE(area.TickUntilSet(1004, 400));
    const int g = static_cast<int>(area.RouteRef(1004) % 1000);
    RouteSlot& slot = RouteSlotAt(area.sim, 'V', g);
    slot.trainState = 2;
    slot.startTime = area.sim.run.SimClock + 1;
    slot.speedCap = static_cast<std::uint8_t>(TrainTopSpeed(area.sim, t));

    const auto points = area.sim.trains.table[t].Get(TrainRecord::Field::Points);
    const int ticks = RunThrough(chain, TrainLength(area.sim, t), 20000);
    ASSERT_GT(ticks, 0) << "the route onto the line is finished";
    EXPECT_EQ(area.sim.trains.table[t].Get(TrainRecord::Field::Points), points)
        << "an \"S\" train on track 2 took the right track";
    for (std::size_t k = 0; k + 2 < chain.size(); ++k)
        EXPECT_EQ(area.SectionColour(chain[k]), ColourOf(StateColour::Free)) << chain[k];
    EXPECT_EQ(area.LockTotal(), 0);
    EXPECT_EQ(Track(5001).Get(ST::Train), 0) << "the track is left";
    EXPECT_EQ(Track(5001).Text(ST::Marks), "");
    EXPECT_EQ(Track(5001).Get(ST::OccupiedLength), 0);
    EXPECT_EQ(Track(5001).Text(ST::ArrivalText), "    ");
    EXPECT_EQ(area.Block(7).Get(LB::BlockTrain), t) << "the line movement has it";
    EXPECT_EQ(area.sim.trains.table[t].Get(TrainRecord::Field::PositionCode), 6004);
    EXPECT_GT(area.sim.trains.table[t].Get(TrainRecord::Field::LineSpeed), 0);
    // The route onto the line has been run: the line holds the train by its blocks, and
    // may turn again once they are free (else it kept its first train's direction).
    EXPECT_EQ(area.sim.track.lineTracks[4].Get(LT::State) & kLineRouteSet, 0);
    EXPECT_EQ(area.sim.track.lineTracks[4].Get(LT::State) & kLineChangeAllowed, 0)
        << "not while the train is on it";
    // The line movement takes it on along the line towards B.
    for (int i = 0; i < 30000 && area.Block(7).Get(LB::BlockTrain) == t; ++i)
        area.Tick();
    EXPECT_TRUE(StateColour::Free == area.Block(7).Get(LB::Colour));
    EXPECT_EQ(area.sim.trains.table[t].Get(TrainRecord::Field::PositionCode), 6004);
}

// The chart of the day hears of the train's arrival at the station track it runs into and
// of its departure over the exit signal, in that order and at those moments.
TEST_F(RouteRun, TheChartHearsOfTheArrivalAndTheDeparture) {
    const int t = ArriveAtA1();
    const auto& events = area.sim.trains.eventLog.events;
    const std::size_t before = events.size();
    ASSERT_GT(RunThrough({3002, 4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018, 4019, 5001},
                         TrainLength(area.sim, t), 20000),
              0);
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().kind, TrainEventKind::Arrival);
    EXPECT_EQ(events.back().station, 'A');
    EXPECT_EQ(events.back().number, 41100);
    EXPECT_EQ(events.back().category, 4) << "Nex";
    EXPECT_EQ(events.back().clock, Track(5001).Get(ST::EntryTime)) << "when the head ran in";
    area.Select("train", "AS1", "AB1");
    ASSERT_TRUE(area.TickUntilSet(1004, 400));
    RouteSlot& slot = RouteSlotAt(area.sim, 'V', static_cast<int>(area.RouteRef(1004) % 1000));
    slot.trainState = 2;
    slot.startTime = area.sim.run.SimClock + 1;
    for (int i = 0; i < 3000 && events.size() == before + 1; ++i)
        area.Tick();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events.back().kind, TrainEventKind::Departure);
    EXPECT_EQ(events.back().station, 'A');
    EXPECT_EQ(events.back().clock, slot.startTime) << "when the train started";
}

// An automatic signal keeps its route for the next train: the slot keeps its text and
// waits for its signal, and the route is locked again once the line ahead is free.
TEST_F(RouteRun, AnAutomaticSignalKeepsItsRouteAfterTheTrain) {
    const int t = ArriveAtA1();
    ASSERT_GT(RunThrough({3002, 4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018, 4019, 5001},
                         TrainLength(area.sim, t), 20000),
              0);
    area.Select("train", "AS1", "AB1");
    ASSERT_TRUE(area.TickUntilSet(1004, 400));
    Signal& s = area.Sig(1004);
    s.Set(Signal::Field::Flags, s.Get(Signal::Field::Flags) | kSignalAutomatic);
    const int g = static_cast<int>(area.RouteRef(1004) % 1000);
    RouteSlot& slot = RouteSlotAt(area.sim, 'V', g);
    const std::string text = slot.text;
    slot.trainState = 2;
    slot.startTime = area.sim.run.SimClock + 1;
    for (int i = 0; i < 3000 && slot.head < 2; ++i)
        area.Tick();
    ASSERT_EQ(slot.head, 2);
    EXPECT_EQ(area.Aspect(1004), ColourOf(StateColour::Stop));
    EXPECT_EQ(area.RouteRef(1004), 1000 + g) << "the route stays with its signal";
    bool waited = false;
    for (int i = 0; i < 30000 && !(waited && area.RouteRef(1004) == 1000 + g); ++i) {
        area.Tick();
        waited = waited || area.RouteRef(1004) == 5000 + g;
    }
    EXPECT_TRUE(waited) << "the finished route waited for its signal";
    EXPECT_EQ(area.RouteRef(1004), 1000 + g) << "and was set again";
    // The route's elements are kept; the speed byte before the end mark is the one the
    // signal's aspect allows for the route now, which the aspect rewrites when it clears.
    ASSERT_EQ(slot.text.size(), text.size());
    EXPECT_EQ(slot.text.substr(0, text.size() - 2), text.substr(0, text.size() - 2));
    EXPECT_EQ(slot.text.back(), text.back());
    EXPECT_EQ(static_cast<std::uint8_t>(slot.text[slot.text.size() - 2]), slot.speed);
    EXPECT_EQ(slot.head, 0);
    EXPECT_EQ(slot.trainState, 0);
    EXPECT_EQ(area.SectionColour(4052), ColourOf(StateColour::TrainRoute));
}

// Every train route of the area, run through by a train put at its start, is finished and
// leaves its sections free (but the station track's own, where the train stands).
TEST(RouteRunArea, NoTrainRouteOfTheAreaIsLeftUnfinished) {
    int checked = 0;
    for (const auto& route : test::AreaRouteTable()) {
        if (route["kind"] != "train") continue;
        test::AreaSim area;
        const std::vector<int> chain = test::SelectAreaRoute(
            area.sim, "train", route["signal"].get<std::string>(), route["to"].get<std::string>());
        const int signal = chain.front();
        const std::string name =
            route["signal"].get<std::string>() + " -> " + route["to"].get<std::string>();
        ASSERT_TRUE(area.TickUntilSet(signal, 400)) << name;
        const int g = static_cast<int>(area.RouteRef(signal) % 1000);
        RouteSlot& slot = RouteSlotAt(area.sim, 'V', g);
        const int t = AllocateTrain(area.sim, test::DeliveredTrainText("41100"));
        ASSERT_NE(t, 0);
        // The train stands where the route starts: in the block before a home signal, or
        // on the station track of an exit signal.
        const std::vector<int> codes = [&] {
            std::vector<int> out;
            for (std::size_t i = 0; i + 4 <= slot.text.size() - 3; i += 4)
                out.push_back(std::stoi(slot.text.substr(i, 4)));
            return out;
        }();
        Signal& s = area.Sig(signal);
        const bool bit = (s.Get(Signal::Field::Flags) & kSignalDirection) != 0;
        if (KindOf(codes.front()) == CodeKind::kLineBlock) {
            LineBlock& b = area.Block(IndexOf(codes.front()));
            b.Set(LB::BlockTrain, t);
            b.Set(LB::Colour, ColourOf(StateColour::Occupied));
        } else {
            const int front = s.Link(bit ? 3 : 1);
            ASSERT_EQ(KindOf(front), CodeKind::kStationTrack) << name;
            area.sim.track.stationTracks[IndexOf(front)].Set(ST::Train, t);
            area.sim.track.trackSections[IndexOf(codes.front())].Set(
                TS::Colour, ColourOf(StateColour::Occupied));
        }
        slot.trainState = 2;
        slot.startTime = area.sim.run.SimClock + 1;
        int i = 0;
        for (; i < 40000 && !SlotFree(slot); ++i)
            area.Tick();
        EXPECT_TRUE(SlotFree(slot))
            << name << " head " << int{slot.head} << " tail " << int{slot.tail};
        const bool toStation = KindOf(codes.back()) == CodeKind::kStationTrack;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            if (KindOf(codes[k]) != CodeKind::kTrackSection) continue;
            if (toStation && k + 2 == codes.size()) {
                EXPECT_EQ(area.SectionColour(codes[k]), ColourOf(StateColour::Occupied)) << name;
            } else {
                EXPECT_EQ(area.SectionColour(codes[k]), ColourOf(StateColour::Free))
                    << name << " " << codes[k];
            }
        }
        EXPECT_EQ(area.LockTotal(), 0) << name;
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

// A train longer than all the sections of its route into a station track stands with its
// tail still where it started: once it has come to a stand, it has left that place all the
// same (the block at the home signal holds no head of it, the station track it left records
// no train), so that it is recorded in one place only when it runs on.
TEST(RouteRunArea, ATrainLongerThanItsRouteLeavesWhereItStarted) {
    int checked = 0;
    for (const auto& route : test::AreaRouteTable()) {
        if (route["kind"] != "train") continue;
        test::AreaSim area;
        const std::vector<int> chain = test::SelectAreaRoute(
            area.sim, "train", route["signal"].get<std::string>(), route["to"].get<std::string>());
        const int signal = chain.front();
        const std::string name =
            route["signal"].get<std::string>() + " -> " + route["to"].get<std::string>();
        ASSERT_TRUE(area.TickUntilSet(signal, 400)) << name;
        RouteSlot& slot =
            RouteSlotAt(area.sim, 'V', static_cast<int>(area.RouteRef(signal) % 1000));
        const std::vector<int> codes = RouteCodes(slot.text);
        if (KindOf(codes.back()) != CodeKind::kStationTrack) continue;
        int sections = 0;
        for (std::size_t k = 1; k < codes.size(); ++k)
            sections += ElementLength(area.sim, codes[k]);
        // Ten units (100 m) longer than the route: its length field counts the tens by a
        // letter from 100 on ("A5" = 105).
        const int length = sections + 10;
        ASSERT_LT(length, 360) << name;
        std::string text = test::DeliveredTrainText("41100");
        text[24] = length >= 100 ? static_cast<char>('A' + length / 10 - 10)
                                 : static_cast<char>('0' + length / 10);
        text[25] = static_cast<char>('0' + length % 10);
        const int t = AllocateTrain(area.sim, text);
        ASSERT_NE(t, 0);
        ASSERT_EQ(TrainLength(area.sim, t), length);
        Signal& s = area.Sig(signal);
        const bool bit = (s.Get(Signal::Field::Flags) & kSignalDirection) != 0;
        const int front = s.Link(bit ? 3 : 1);
        const bool fromLine = KindOf(codes.front()) == CodeKind::kLineBlock;
        if (fromLine) {
            LineBlock& b = area.Block(IndexOf(codes.front()));
            b.Set(LB::BlockTrain, t);
            b.Set(LB::EntryTime, area.sim.run.SimClock);
            b.Set(LB::Colour, ColourOf(StateColour::Occupied));
        } else {
            ASSERT_EQ(KindOf(front), CodeKind::kStationTrack) << name;
            area.sim.track.stationTracks[IndexOf(front)].Set(ST::Train, t);
            area.sim.track.trackSections[IndexOf(codes.front())].Set(
                TS::Colour, ColourOf(StateColour::Occupied));
        }
        slot.trainState = 2;
        slot.startTime = area.sim.run.SimClock + 1;
        for (int i = 0; i < 40000 && !SlotFree(slot); ++i)
            area.Tick();
        ASSERT_TRUE(SlotFree(slot)) << name;
        // A train that the arrival takes off the table (its end, a turn) stands nowhere.
        if (!SlotFree(area.sim.trains.table[t])) {
            EXPECT_EQ(area.sim.track.stationTracks[IndexOf(codes.back())].Get(ST::Train), t)
                << name << " stands";
        }
        if (fromLine) {
            const LineBlock& b = area.Block(IndexOf(codes.front()));
            EXPECT_EQ(b.Get(LB::BlockTrain), 0) << name;
            EXPECT_EQ(b.Get(LB::EntryTime), 0) << name;
            EXPECT_TRUE(StateColour::Free == b.Get(LB::Colour)) << name;
        } else {
            EXPECT_EQ(area.sim.track.stationTracks[IndexOf(front)].Get(ST::Train), 0) << name;
            EXPECT_EQ(area.SectionColour(codes.front()), ColourOf(StateColour::Free)) << name;
        }
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(LineTrackChoice, TheWrongTrackCostsByCategory) {
    const int expected[] = {6, 6, 4, 2, 2, 2, 2, 0};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(WrongLineTrackPenalty(c), expected[c - 1]) << c;
}

// An "S" train sent from A onto track 1 of the double line to B is told off, loses the
// points of its category and the diary names the station it left.
TEST_F(RouteRun, ADepartureOntoTheWrongLineTrackIsPenalised) {
    test::TempDir dir;
    area.sim.diary.file.open(dir / "denik.txt", std::ios::binary);
    area.sim.diary.DiaryOpen = true;
    const int t = ArriveAtA1();
    ASSERT_GT(RunThrough({3002, 4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018, 4019, 5001},
                         TrainLength(area.sim, t), 20000),
              0);
    area.sim.trains.table[t].Set(TrainRecord::Field::Points, 10);
    area.Select("train", "AS1", "AB2");
    ASSERT_TRUE(area.TickUntilSet(1004, 400));
    const int g = static_cast<int>(area.RouteRef(1004) % 1000);
    RouteSlot& slot = RouteSlotAt(area.sim, 'V', g);
    slot.trainState = 2;
    slot.startTime = area.sim.run.SimClock + 1;
    const std::vector<int> chain = {4019, 4020, 4052, 4054, 4055, 4059,
                                    4060, 4061, 4064, 3010, 6005};
    ASSERT_GT(RunThrough(chain, TrainLength(area.sim, t), 20000), 0);
    const int category = TrainCategoryOf(area.sim.trains.table[t].Text(TrainRecord::Field::Text));
    const int p = WrongLineTrackPenalty(category);
    EXPECT_EQ(area.sim.trains.table[t].Get(TrainRecord::Field::Points), 10 - p);
    area.sim.diary.file.close();
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find("VL.41100 ODJEL ZE ST.KLH NA CHYBNOU TRATOVOU KOLEJ. (-" +
                         std::to_string(p) + " b.)"),
              std::string::npos)
        << diary;
}

// A train that was let run off its itinerary (its direction check cancelled, "!") has the
// check back once it comes from a place off its itinerary onto one of its stations.
TEST(RouteRunItinerary, TheDirectionCheckComesBackWithTheItinerary) {
    struct Case {
        int previousPlace;
        char mark;
    };
    // 41100 runs from F over A, B, D and E to H: the line track A-G lies off its itinerary,
    // track A3 and the line track A-B on it.
    const std::string text = test::DeliveredTrainText("41100");
    ASSERT_EQ(FindItineraryStation('G', std::string_view(text).substr(43)), 0);
    for (const Case& c : {Case{6003, ' '}, Case{5004, '!'}, Case{6004, '!'}}) {
        RouteArea run;
        const int t = run.ArriveAtA1();
        for (int i = 0; i < 3000 && run.Slot(1).head < 2; ++i)
            run.area.Tick();
        ASSERT_EQ(run.Slot(1).head, 2);
        TrainRecord& r = run.area.sim.trains.table[t];
        std::string own = r.Text(TrainRecord::Field::Text);
        own[train_text::kDirectionCheck - 1] = '!';
        r.SetText(TrainRecord::Field::Text, own);
        r.Set(TrainRecord::Field::PositionCode, c.previousPlace);
        // The announcement names the train on its track ahead of it: wait for the arrival.
        for (int i = 0; i < 20000 && run.Track(5001).Get(ST::EntryTime) == 0; ++i)
            run.area.Tick();
        ASSERT_GT(run.Track(5001).Get(ST::EntryTime), 0);
        ASSERT_EQ(run.Track(5001).Get(ST::Train), t);
        EXPECT_EQ(TextAt(r.Text(TrainRecord::Field::Text), train_text::kDirectionCheck), c.mark)
            << "from " << c.previousPlace;
    }
}

// A route over a section that swaps the meaning of its links turns the train round: it
// stands at the other end of its track, facing the other way.
TEST_F(RouteRun, AReversingRouteTurnsTheTrain) {
    const int t = ArriveAtA1();
    TrackSection& turn = area.sim.track.trackSections[IndexOf(4013)];
    turn.Set(TS::Flags, turn.Get(TS::Flags) | kSectionSwapLinks);
    Track(5001).SetText(ST::Marks, "*=OPER.");
    ASSERT_GT(RunThrough({3002, 4006, 4007, 4009, 4010, 4013, 4014, 4017, 4018, 4019, 5001},
                         TrainLength(area.sim, t), 20000),
              0);
    EXPECT_EQ(
        TextAt(area.sim.trains.table[t].Text(TrainRecord::Field::Text), train_text::kDirection),
        'L');
    EXPECT_EQ(Track(5001).Text(ST::Marks), "@*=OPER.");
}

// The wrong-track check over every kind of train: a fast train that calls at no halt is
// checked as well as a stopping one, and a track the train could not help taking costs
// nothing.
TEST(LineTrackChoice, ByCategoryDirectionAndTheParallelTrack) {
    struct Case {
        const char* kind;
        char direction;
        int lineTrack;  // 4 = A-B track 2, 5 = A-B track 1
        bool parallelTaken, parallelClosed;
        int loss;
        const char* name = nullptr;  // another name for the line track
    };
    const Case cases[] = {
        {"SC ", 'S', 5, false, false, 6},   // category 1, no halts
        {"Os z", 'S', 5, false, false, 4},  // category 3, calls at halts
        {"Lv ", 'S', 5, false, false, 0},   // category 8
        {"SC ", 'S', 4, false, false, 0},   // the right track
        {"SC ", 'L', 5, false, false, 0},
        {"SC ", 'A', 5, false, false, 0},  // a train of no direction is never checked
        {"SC ", 'S', 5, true, false, 0},   // the other track is taken
        {"SC ", 'S', 5, false, true, 0},   // the other track is closed
        // A track "0" is the wrong one even when the other is taken.
        {"SC ", 'S', 5, true, false, 6, "A0B"},
        {"SC ", 'L', 5, false, false, 6, "A0B"},
        {"SC ", 'S', 5, false, false, 0, "A B"},  // no track number: not checked
    };
    for (const Case& c : cases) {
        test::AreaSim area;
        const int t = AllocateTrain(area.sim, test::TrainText("12345", c.kind, c.direction, "33"));
        ASSERT_NE(t, 0);
        TrainRecord& r = area.sim.trains.table[t];
        r.Set(TrainRecord::Field::Points, 20);
        const int parallel = c.lineTrack == 4 ? 5 : 4;
        if (c.parallelTaken) {
            const int other = AllocateTrain(area.sim, test::TrainText("54321", "R  ", 'S', "33"));
            const auto block = area.sim.track.lineTracks[parallel].Get(LT::FirstBlock);
            area.Block(static_cast<int>(block)).Set(LB::BlockTrain, other);
            area.Block(static_cast<int>(block)).Set(LB::Colour, ColourOf(StateColour::Occupied));
        }
        if (c.parallelClosed) {
            LineTrack& k = area.sim.track.lineTracks[parallel];
            k.Set(LT::State, k.Get(LT::State) | kLineClosed);
        }
        if (c.name != nullptr) area.sim.track.lineTracks[c.lineTrack].SetText(LT::Stations, c.name);
        CheckLineTrackChoice(area.sim, t, c.lineTrack);
        const int bonus = c.parallelClosed ? CategoryEntry(1).bonus / 2 : 0;
        EXPECT_EQ(r.Get(TrainRecord::Field::Points), 20 - c.loss + bonus)
            << c.kind << " " << c.direction << " on " << c.lineTrack;
    }
}

TEST_F(RouteRun, FreeTrainsOnLineTrackCountsTheBlocksOfLiveTrains) {
    EXPECT_EQ(FreeTrainsOnLineTrack(area.sim, 1), 0);
    PutOn("41100", 1);
    EXPECT_EQ(FreeTrainsOnLineTrack(area.sim, 1), 1);
    EXPECT_EQ(FreeTrainsOnLineTrack(area.sim, 99), 0);
}

}  // namespace
}  // namespace kelvor
