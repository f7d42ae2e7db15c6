// Shunting movements running through set shunting routes on the delivered area: the group
// leaves its start track, the head occupies the sections in running order, the tail frees
// them behind the group, the signal goes back to stop, and the route is finished with the
// group on its end track or siding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "running/shunt_running.h"

namespace kelvor {
namespace {

using SD = Siding::Field;
using SS = ShuntSignal::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

constexpr int kFree = ColourOf(StateColour::Free);
constexpr int kOccupied = ColourOf(StateColour::Occupied);
constexpr int kShunt = ColourOf(StateColour::ShuntRoute);
constexpr int kHeld = ColourOf(StateColour::TrainRouteHeld);

TEST(ShuntRunning, TheStartSectionShowsWhatTheGroupLeavesBehind) {
    struct Case {
        const char* left;
        std::uint16_t flags;
        int colour;
    };
    const Case cases[] = {
        {"", 0, kFree},
        {"", kSectionShunt, kShunt},
        {"", kSectionShuntInPost, kShunt},
        {"", kSectionTrainRoute, kHeld},
        {"", kSectionShunt | kSectionTrainRoute, kHeld},
        {"*=OPER.", 0, kOccupied},
        {"*=OPER.", kSectionShunt, kShunt},
        {"*=OPER.", kSectionShunt | kSectionTrainRoute, kOccupied},
        {"@", kSectionShunt, kOccupied},
        {"*=OPER.#=00012", kSectionShunt, kOccupied},
        {"@*=OPER.", 0, kOccupied},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartSectionColourAfterGroup(c.left, c.flags), c.colour)
            << '"' << c.left << "\" flags " << c.flags;
    }
}

// A route text of the codes, the start signal, the speed and the group length.
std::string RouteText(const std::vector<int>& codes, int signal = 1, int speed = 8, int group = 2) {
    std::string text;
    for (const int c : codes)
        text += ZeroPadCode(c);
    text += static_cast<char>(signal);
    text += static_cast<char>(speed);
    text += static_cast<char>(group);
    return text;
}

// The delivered area with the helpers of the shunting tests.
struct ShuntArea {
    test::AreaSim area;

    static char TableOf(int signalCode) {
        return KindOf(signalCode) == CodeKind::kSignal ? 'H' : 'P';
    }
    std::int64_t RouteRef(int signalCode) {
        if (KindOf(signalCode) == CodeKind::kShuntSignal)
            return area.sim.track.shuntSignals[IndexOf(signalCode)].Get(SS::RouteRef);
        return area.RouteRef(signalCode);
    }
    int SignalAspect(int signalCode) {
        if (KindOf(signalCode) == CodeKind::kShuntSignal) {
            return static_cast<int>(
                area.sim.track.shuntSignals[IndexOf(signalCode)].Get(SS::Aspect));
        }
        return area.Aspect(signalCode);
    }
    RouteSlot& Slot(char table, int g) { return RouteSlotAt(area.sim, table, g); }
    TrackSection& Section(int code) { return area.sim.track.trackSections[IndexOf(code)]; }
    StationTrack& Track(int code) { return area.sim.track.stationTracks[IndexOf(code)]; }
    int Length(int code) { return static_cast<int>(Section(code).Get(TS::Length)); }
    bool AnySlotUsed() {
        for (const char table : {'H', 'P'}) {
            for (int g = 1; g <= RouteTableSize(table); ++g) {
                if (!SlotFree(Slot(table, g))) return true;
            }
        }
        return false;
    }

    // Sets the shunting route of the table and lets a group of `group` (units of 10 m)
    // start over it as the shunting's start decision does: at 8 m/s, on the next tick, its
    // start section occupied. Returns the slot's codes.
    std::vector<int> SetAndStart(const std::string& signal, const std::string& to, int group,
                                 int* slotNumber = nullptr) {
        const std::vector<int> chain = area.Select("shunting", signal, to);
        const int code = chain.empty() ? 0 : chain.front();
        for (int i = 0; i < 400 && RouteRef(code) <= 0; ++i)
            area.Tick();
        EXPECT_GT(RouteRef(code), 0) << signal << " -> " << to;
        const int g = static_cast<int>(RouteRef(code) % 1000);
        if (slotNumber != nullptr) *slotNumber = g;
        RouteSlot& slot = Slot(TableOf(code), g);
        slot.text[slot.text.size() - 2] = 8;
        slot.text.back() = static_cast<char>(group);
        slot.trainState = 2;
        slot.startTime = area.sim.run.SimClock + 1;
        const std::vector<int> codes = CodesOf(slot.text.substr(0, slot.text.size() - 3));
        if (KindOf(codes.front()) == CodeKind::kTrackSection)
            Section(codes.front()).Set(TS::Colour, kOccupied);
        else if (KindOf(codes.front()) == CodeKind::kLineBlock)
            area.Block(IndexOf(codes.front())).Set(LineBlock::Field::Colour, kOccupied);
        return codes;
    }

    // Ticks until no shunting slot is used, checking on every tick that the red sections of
    // the route are one unbroken run and that a section is freed only once the sections
    // ahead of it hold the whole group (or the group stands on its end track). Returns the
    // ticks taken, -1 past the limit.
    int RunThrough(const std::vector<int>& codes, int group, int limit,
                   std::vector<int>* occupiedOrder = nullptr) {
        std::vector<bool> wasRed(codes.size(), false);
        std::vector<bool> freed(codes.size(), false);
        for (int i = 1; i <= limit; ++i) {
            area.Tick();
            std::size_t first = codes.size(), last = 0;
            for (std::size_t k = 1; k + 1 < codes.size(); ++k) {
                const bool red = area.SectionColour(codes[k]) == kOccupied;
                if (red) {
                    if (!wasRed[k] && occupiedOrder != nullptr) occupiedOrder->push_back(codes[k]);
                    wasRed[k] = true;
                    first = std::min(first, k);
                    last = std::max(last, k);
                    EXPECT_FALSE(freed[k]) << codes[k] << " occupied again";
                } else if (wasRed[k] && !freed[k]) {
                    freed[k] = true;
                    int ahead = 0;
                    for (std::size_t j = k + 1; j + 1 < codes.size(); ++j)
                        ahead += wasRed[j] ? Length(codes[j]) : 0;
                    const bool arrived = wasRed[codes.size() - 2];
                    EXPECT_TRUE(ahead >= group || arrived) << codes[k] << " freed under the group";
                }
            }
            for (std::size_t k = first; k <= last && last > 0; ++k)
                EXPECT_EQ(area.SectionColour(codes[k]), kOccupied) << codes[k] << " between red";
            if (!AnySlotUsed()) return i;
        }
        return -1;
    }
};

struct ShuntRun : ShuntArea, ::testing::Test {};

// DSL_ is the exit signal of track DL_ used for shunting; its route runs to siding D7.
TEST_F(ShuntRun, AGroupRunsFromAMainSignalIntoASiding) {
    Track(5011).Set(ST::OccupiedLength, 5);
    int g = 0;
    const std::vector<int> codes = SetAndStart("DSL_", "D7", 5, &g);
    ASSERT_EQ(codes.front(), 4141) << "the route starts at DL_'s section";
    ASSERT_EQ(codes.back(), 7002);
    const RouteSlot& slot = Slot('H', g);
    for (int i = 0; i < 100 && slot.head < 2; ++i)
        area.Tick();
    ASSERT_EQ(slot.head, 2) << "started";
    EXPECT_EQ(slot.trainLength, 5);
    EXPECT_EQ(slot.speed, 8);
    EXPECT_EQ(RouteRef(1028), 0) << "the signal's route is taken by the movement";
    EXPECT_EQ(area.SectionColour(codes[1]), kOccupied);
    EXPECT_EQ(area.SectionColour(codes[2]), kShunt) << "not reached yet";

    std::vector<int> order;
    ASSERT_GT(RunThrough(codes, 5, 20000, &order), 0) << "the route is finished";
    const std::vector<int> expected(codes.begin() + 1, codes.end() - 1);
    EXPECT_EQ(order, expected) << "the sections turn red in running order";
    for (std::size_t k = 0; k + 2 < codes.size(); ++k)
        EXPECT_EQ(area.SectionColour(codes[k]), kFree) << codes[k];
    const int end = codes[codes.size() - 2];
    EXPECT_EQ(area.SectionColour(end), kOccupied) << "the group stands in the siding";
    EXPECT_EQ(Section(end).Get(TS::Flags) & (kSectionShunt | kSectionShuntInPost), 0);
    EXPECT_EQ(area.LockTotal(), 0) << "no turnout stays locked";
    EXPECT_EQ(SignalAspect(1028), ColourOf(StateColour::Stop));
    EXPECT_EQ(area.Sig(1028).Text(Signal::Field::AspectCode), "00");
    EXPECT_EQ(Track(5011).Get(ST::OccupiedLength), 0) << "the group has left DL_";
    const Siding& d7 = area.sim.track.sidings[2];
    EXPECT_GT(d7.Get(SD::FreeTime), 0) << "the siding knows when the group came";
    EXPECT_EQ(d7.Get(SD::RunInTime), Length(end) * 100 / 8 + 10);
}

// DSe1 is the shunting signal of siding D7; its route runs back onto track DL_.
TEST_F(ShuntRun, AGroupRunsFromAShuntingSignalOntoAStationTrack) {
    const std::vector<int> codes = SetAndStart("DSe1", "DL_", 3);
    ASSERT_EQ(codes.back(), 5011);
    ASSERT_GT(RunThrough(codes, 3, 20000), 0) << "the route is finished";
    for (std::size_t k = 0; k + 2 < codes.size(); ++k)
        EXPECT_EQ(area.SectionColour(codes[k]), kFree) << codes[k];
    const int end = codes[codes.size() - 2];
    EXPECT_EQ(area.SectionColour(end), kOccupied) << "the group stands on DL_";
    EXPECT_EQ(area.LockTotal(), 0);
    EXPECT_EQ(RouteRef(2004), 0);
    EXPECT_EQ(SignalAspect(2004), ColourOf(StateColour::Stop));
    EXPECT_EQ(area.sim.track.shuntSignals[IndexOf(2004)].Char(SS::Status), '0');
    const StationTrack& dl = Track(5011);
    EXPECT_EQ(dl.Get(ST::OccupiedLength), 3);
    EXPECT_GT(dl.Get(ST::EntryTime), 0);
    EXPECT_EQ(dl.Get(ST::RunInTime), Length(end) * 100 / 8 + 10);
}

// A group that stood alone on its start track hands the way it frees to a movement whose
// route ends in that track; vehicles left behind, or a train beside it, hand on nothing.
TEST(ShuntRunChain, AGroupLeavingItsTrackAlonePassesItsWayOn) {
    struct Case {
        const char* marks;
        bool passes;
    };
    for (const Case& c : {Case{"+=S_105", true}, Case{"#=00003", true}, Case{"*=OPER.", false},
                          Case{"+=S_105*=OPER.", false}, Case{"", false}}) {
        ShuntArea run;
        run.Track(5011).SetText(ST::Marks, c.marks);
        int g = 0;
        const std::vector<int> codes = run.SetAndStart("DSL_", "D7", 5, &g);
        // A movement from D7 waits to run into DL_, whose section the group leaves.
        RouteSlot& behind = run.Slot('P', 5);
        behind.text = RouteText({4156, 4155, 4141, 5011});
        int length = 0;
        for (std::size_t k = 1; k < codes.size(); ++k)
            length += KindOf(codes[k]) == CodeKind::kTrackSection ? run.Length(codes[k]) : 0;
        for (int i = 0; i < 100 && run.Slot('H', g).head < 2; ++i)
            run.area.Tick();
        ASSERT_EQ(run.Slot('H', g).head, 2) << c.marks;
        EXPECT_EQ(behind.runDistance, c.passes ? length : 0) << '"' << c.marks << '"';
    }
}

TEST_F(ShuntRun, PassOnRunDistanceCreditsTheFirstMovementOfEachTableIntoItsSection) {
    // Slot H1 starts at DL_'s section 4141, which is occupied in a shunting area.
    Section(4141).Set(TS::Colour, kOccupied);
    Section(4141).Set(TS::Flags, Section(4141).Get(TS::Flags) | kSectionShunt);
    Slot('H', 1).text = RouteText({4141, 4142, 4156, 7002});
    // Movements into 4141 towards the empty DL_: H2 has not yet left its start, H3 has and
    // is credited, H4 comes after it; P1 runs to a track with vehicles, P2 is the first of
    // its table that qualifies, P3 comes after it.
    const std::string into = RouteText({4156, 4155, 4141, 5011});
    for (const auto& [table, g, head] :
         {std::tuple{'H', 2, 2}, {'H', 3, 3}, {'H', 4, 3}, {'P', 1, 3}, {'P', 2, 3}, {'P', 3, 3}}) {
        Slot(table, g).text = into;
        Slot(table, g).head = static_cast<std::uint8_t>(head);
    }
    Slot('P', 1).text = RouteText({4156, 4155, 4141, 5010});
    Track(5010).SetText(ST::Marks, "*=OPER.");

    PassOnRunDistance(area.sim, 'H', 1, 40);
    EXPECT_EQ(Slot('H', 1).runDistance, 40);
    EXPECT_EQ(Slot('H', 2).runDistance, 0) << "its head is still at its start";
    EXPECT_EQ(Slot('H', 3).runDistance, 40);
    EXPECT_EQ(Slot('H', 4).runDistance, 0) << "only the first";
    EXPECT_EQ(Slot('P', 1).runDistance, 0) << "its end track is not empty";
    EXPECT_EQ(Slot('P', 2).runDistance, 40);
    EXPECT_EQ(Slot('P', 3).runDistance, 0);

    // Without the shunting area the credit stays with the slot itself.
    Section(4141).Set(TS::Flags, Section(4141).Get(TS::Flags) & ~kSectionShunt);
    PassOnRunDistance(area.sim, 'H', 1, 5);
    EXPECT_EQ(Slot('H', 1).runDistance, 45);
    EXPECT_EQ(Slot('H', 3).runDistance, 40);
    PassOnRunDistance(area.sim, 'P', 0, 5);  // outside the table: nothing
    PassOnRunDistance(area.sim, 'H', 9, 5);  // a free slot: nothing
    EXPECT_EQ(Slot('H', 9).runDistance, 0);
}

// Two movements towards each other's start track credit each other once, not for ever.
TEST_F(ShuntRun, PassOnRunDistanceCreditsEverySlotOnce) {
    for (const int code : {4141, 4156}) {
        Section(code).Set(TS::Colour, kOccupied);
        Section(code).Set(TS::Flags, Section(code).Get(TS::Flags) | kSectionShunt);
    }
    Slot('H', 1).text = RouteText({4141, 4142, 4156, 7002});
    Slot('H', 1).head = 3;
    Slot('H', 2).text = RouteText({4156, 4155, 4141, 5011});
    Slot('H', 2).head = 3;
    PassOnRunDistance(area.sim, 'H', 1, 7);
    EXPECT_EQ(Slot('H', 1).runDistance, 7);
    EXPECT_EQ(Slot('H', 2).runDistance, 7);
}

// Every shunting route of the area, run through by a group put at its start, is finished
// and leaves its sections free but the end section, where the group stands.
TEST(ShuntRunArea, NoShuntingRouteOfTheAreaIsLeftUnfinished) {
    int checked = 0;
    for (const auto& route : test::AreaRouteTable()) {
        if (route["kind"] != "shunting") continue;
        ShuntArea run;
        const std::string name =
            route["signal"].get<std::string>() + " -> " + route["to"].get<std::string>();
        const std::vector<int> codes =
            run.SetAndStart(route["signal"].get<std::string>(), route["to"].get<std::string>(), 4);
        ASSERT_GE(codes.size(), 3u) << name;
        ASSERT_GT(run.RunThrough(codes, 4, 40000), 0) << name;
        for (std::size_t k = 1; k + 2 < codes.size(); ++k)
            EXPECT_EQ(run.area.SectionColour(codes[k]), kFree) << name << " " << codes[k];
        EXPECT_EQ(run.area.SectionColour(codes[codes.size() - 2]), kOccupied) << name;
        EXPECT_EQ(run.area.LockTotal(), 0) << name;
        if (KindOf(codes.front()) == CodeKind::kLineBlock) {
            EXPECT_TRUE(StateColour::Free ==
                        run.area.Block(IndexOf(codes.front())).Get(LineBlock::Field::Colour))
                << name << ": the block in front of the home signal is left";
        } else {
            EXPECT_EQ(run.area.SectionColour(codes.front()), kFree) << name;
        }
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

}  // namespace
}  // namespace kelvor
