// Routes of the delivered area selected by their clicks, set by the tick and released:
// the movements of their turnouts, the locking of sections and switches, the signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_test_util.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/local_posts.h"
#include "interlocking/release_timers.h"
#include "interlocking/route_search.h"
#include "interlocking/route_setting.h"
#include "interlocking/route_tables.h"
#include "interlocking/signal_view.h"
#include "interlocking/steps.h"
#include "interlocking/turnouts.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "sim/headless_platform.h"
#include "traffic/start_of_traffic.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using test::AreaSim;

TEST(RouteSetting, ARouteWhosePointsLieInPlaceIsSetOnTheFirstTick) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    ASSERT_EQ(StackCount(a.sim.track.stations[1]), 1);
    a.Tick();
    EXPECT_EQ(StackCount(a.sim.track.stations[1]), 0);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 1001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 10);
    EXPECT_TRUE(a.SectionsIn(chain, 10));
    for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
        if (KindOf(chain[i]) == CodeKind::kTrackSection) {
            EXPECT_NE(a.sim.track.trackSections[IndexOf(chain[i])].Get(TrackSection::Field::Flags) &
                          kSectionTrainRoute,
                      0);
        }
    }
    // The entry: the element at the signal in place of the signal, then the route, the
    // start index, the speed and the length byte 50.
    const RouteSlot& slot = RouteSlotAt(a.sim, 'V', 1);
    const auto codes = CodesOf(slot.text);
    EXPECT_EQ(codes[0], ElementInFront(a.sim.track, chain[0]));
    EXPECT_EQ(std::vector<int>(codes.begin() + 1, codes.end()),
              std::vector<int>(chain.begin() + 1, chain.end()));
    EXPECT_EQ(slot.text.back(), '2');
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteEnd), chain.back());
}

TEST(RouteSetting, OnePointAtATimeWithTheLimitOne) {
    // AL5 -> FA2 throws A7 and A5 (one switch each) and A1/2 (two switches).
    for (const int limit : {1, 5}) {
        AreaSim a(limit);
        const auto chain = a.Select("train", "AL5", "FA2");
        const std::int32_t start = a.sim.run.SimClock;
        int most = 0;
        int setAt = 0;
        for (int i = 0; i < 200 && setAt == 0; ++i) {
            a.Tick();
            most = std::max(most, MovingTurnouts(a.sim, 'A'));
            if (a.RouteSet(chain[0])) setAt = a.sim.run.SimClock - start;
        }
        EXPECT_EQ(a.TurnoutPosition(5), kTurnoutMinus);
        EXPECT_EQ(a.TurnoutPosition(3), kTurnoutMinus);
        EXPECT_EQ(a.TurnoutPosition(1), kTurnoutMinus);
        if (limit == 1) {
            EXPECT_EQ(most, 1);
            EXPECT_GE(setAt, 29 + 29 + 58);
            EXPECT_LE(setAt, 29 + 29 + 58 + 8);
        } else {
            EXPECT_EQ(most, 3);
            EXPECT_GE(setAt, 58);
            EXPECT_LE(setAt, 58 + 4);
        }
    }
}

TEST(RouteSetting, AMovementLasts29UnitsPerSwitch) {
    struct Case {
        const char* signal;
        const char* to;
        int turnout;
        int units;
    };
    // the crossovers A11/12 (track 2 of Kamenná Lhota onto AB1) and B8/9 (Březová's home
    // signal BS onto track 2) have two switches each
    for (const Case c : {Case{"AS", "A2", 2, 58}, Case{"AS", "A3", 3, 29},
                         Case{"AS2", "AB1", 8, 58}, Case{"BS", "B2", 9, 58}}) {
        AreaSim a;
        const auto chain = a.Select("train", c.signal, c.to);
        std::int32_t began = 0;
        std::int32_t ended = 0;
        for (int i = 0; i < 100 && ended == 0; ++i) {
            a.Tick();
            if (began == 0 && a.TurnoutPosition(c.turnout) == kTurnoutMoving)
                began = a.sim.run.SimClock;
            if (began != 0 && a.TurnoutPosition(c.turnout) == kTurnoutMinus)
                ended = a.sim.run.SimClock;
        }
        EXPECT_EQ(ended - began, c.units) << c.signal << " -> " << c.to;
        ASSERT_TRUE(a.TickUntilSet(chain[0])) << c.signal << " -> " << c.to;
        EXPECT_TRUE(a.SectionsIn(chain, 10)) << c.signal << " -> " << c.to;
    }
}

TEST(RouteSetting, ARouteOntoAnOccupiedBlockWaitsInGreenUntilTheBlockIsFree) {
    AreaSim a;
    const auto chain = a.Select("train", "AS3", "AG1");
    const int block = chain[chain.size() - 2];
    ASSERT_EQ(KindOf(block), CodeKind::kLineBlock);
    DrawLineBlock(a.sim, IndexOf(block), 12);
    a.Ticks(20);
    ASSERT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 11001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 8);
    EXPECT_TRUE(a.SectionsIn(chain, 2));
    DrawLineBlock(a.sim, IndexOf(block), 8);
    a.Tick();
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 1001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 10);
    EXPECT_TRUE(a.SectionsIn(chain, 10));
}

TEST(RouteSetting, ACrossoverPassedTwiceMarksItsSwitchesAndOneReleaseFreesThem) {
    AreaSim a;
    // AS -> A2 passes turnout A3/4 (switches 3 and 5) in two of its sections.
    const auto chain = a.Select("train", "AS", "A2");
    a.Ticks(80);
    ASSERT_TRUE(a.RouteSet(chain[0]));
    EXPECT_EQ(a.LockCount(3), 0x82);
    EXPECT_EQ(a.LockCount(5), 0x82);
    ReleaseRoute(a.sim, chain[0]);
    EXPECT_EQ(a.LockCount(3), 0);
    EXPECT_EQ(a.LockCount(5), 0);
    EXPECT_TRUE(a.SectionsIn(chain, 8));
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 8);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 0);
    EXPECT_TRUE(SlotFree(RouteSlotAt(a.sim, 'V', 1)));
}

TEST(RouteSetting, TwoRoutesSharingASwitchKeepItUntilBothAreReleased) {
    AreaSim a;
    const auto first = a.Select("train", "AS", "A1");
    a.Tick();
    const auto second = a.Select("train", "AL2", "FA2");
    a.Ticks(10);
    ASSERT_TRUE(a.RouteSet(first[0]));
    ASSERT_TRUE(a.RouteSet(second[0]));
    // Both run straight through the crossovers A1/2 and A3/4.
    for (const int sw : {1, 2, 3, 5})
        EXPECT_EQ(a.LockCount(sw), 2) << "switch " << sw;
    ReleaseRoute(a.sim, first[0]);
    EXPECT_EQ(a.LockCount(1), 1);
    ThrowTurnout(a.sim, 1, '-');
    EXPECT_EQ(a.TurnoutPosition(1), kTurnoutPlus);
    ReleaseRoute(a.sim, second[0]);
    EXPECT_EQ(a.LockCount(1), 0);
    ThrowTurnout(a.sim, 1, '-');
    EXPECT_EQ(a.TurnoutPosition(1), kTurnoutMoving);
}

TEST(RouteSetting, ReleasingAShuntingRouteWithItsEndOccupiedKeepsTheEndRed) {
    AreaSim a;
    const auto chain = a.Select("shunting", "AS", "A1");
    a.Tick();
    ASSERT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 2001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 15);
    EXPECT_TRUE(a.SectionsIn(chain, 15));
    const int end = chain[chain.size() - 2];
    DrawTrackSection(a.sim, IndexOf(end), 12);  // a movement has reached the end
    ReleaseRoute(a.sim, chain[0]);
    EXPECT_EQ(a.SectionColour(end), 12);
    EXPECT_EQ(
        a.sim.track.trackSections[IndexOf(end)].Get(TrackSection::Field::Flags) & kSectionShunt, 0);
    EXPECT_EQ(a.SectionColour(chain[1]), 8);
    EXPECT_TRUE(SlotFree(RouteSlotAt(a.sim, 'H', 1)));
}

TEST(RouteSetting, AReleaseTimerOfClassTwoReleasesAfter600Units) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    a.Tick();
    ASSERT_TRUE(ReleaseRouteAtSignal(a.sim, chain[0], 2));
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), -1001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 8);
    // A second cancel of the same signal is refused.
    EXPECT_FALSE(ReleaseRouteAtSignal(a.sim, chain[0], 1));
    const std::int32_t cancelled = a.sim.run.SimClock;
    while (a.sim.run.SimClock < cancelled + 599)
        a.Tick();
    EXPECT_TRUE(a.SectionsIn(chain, 10));
    a.Ticks(3);
    EXPECT_TRUE(a.SectionsIn(chain, 8));
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 0);
    EXPECT_TRUE(SlotFree(RouteSlotAt(a.sim, 'V', 1)));
}

TEST(RouteSetting, AFullRouteTableDropsTheCommandWithoutSettingIt) {
    AreaSim a;
    for (int i = 1; i <= kTrainRouteSlots; ++i)
        RouteSlotAt(a.sim, 'V', i).text = "40014002";
    const auto chain = a.Select("train", "AS", "A1");
    a.Tick();
    EXPECT_EQ(StackCount(a.sim.track.stations[1]), 0);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 0);
    EXPECT_TRUE(a.SectionsIn(chain, 8));
    EXPECT_EQ(a.LockCount(1), 0);
}

TEST(RouteSetting, NothingOfAStationRunsWhileItsCommandListIsOpen) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    a.sim.interlocking.commandList.station = 'A';
    a.Ticks(10);
    EXPECT_FALSE(a.RouteSet(chain[0]));
    EXPECT_EQ(StackCount(a.sim.track.stations[1]), 1);
    a.sim.interlocking.commandList.station = 0;
    a.Ticks(2);
    EXPECT_TRUE(a.RouteSet(chain[0]));
}

TEST(RouteSetting, AHeldEntryThrowsItsPointsButIsNotSet) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A3");
    Station& st = a.sim.track.stations[1];
    StackEntry e = ReadStackEntry(st, 1);
    e.kind |= kCommandHeld;
    WriteStackEntry(st, 1, e);
    a.Ticks(60);
    EXPECT_EQ(a.TurnoutPosition(3), kTurnoutMinus);
    EXPECT_FALSE(a.RouteSet(chain[0]));
    EXPECT_NE(ReadStackEntry(st, 1).kind & kCommandStarted, 0);
}

TEST(RouteSetting, AnAutomaticRouteStaysInItsSlotAndIsSetAgain) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    a.Tick();
    ASSERT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 1001);
    // What the route running leaves when a train has run through an automatic route:
    // the sections behind it free, the end section green, the reference raised by 4000.
    for (std::size_t i = 1; i + 2 < chain.size(); ++i) {
        UnlockSectionSwitches(a.sim, IndexOf(chain[i]));
        DrawTrackSection(a.sim, IndexOf(chain[i]), 8);
    }
    DrawTrackSection(a.sim, IndexOf(chain[chain.size() - 2]), 12);
    DrawSignal(a.sim, IndexOf(chain[0]), 8);
    a.sim.track.signals[IndexOf(chain[0])].Set(Signal::Field::RouteRef, 5001);
    a.Ticks(3);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 5001);  // the end is still occupied
    EXPECT_FALSE(SlotFree(RouteSlotAt(a.sim, 'V', 1)));
    DrawTrackSection(a.sim, IndexOf(chain[chain.size() - 2]), 2);
    a.Tick();
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 1001);
    EXPECT_EQ(a.Sig(chain[0]).Get(Signal::Field::Aspect), 10);
    EXPECT_EQ(a.SectionColour(chain[1]), 10);
}

TEST(RouteSetting, ConsentToALocalPostAndTakingItBack) {
    AreaSim a;
    const LocalPost& post = a.sim.track.localPosts[1];
    const auto codes = CodesOf(post.Text(LocalPost::Field::Elements));
    RequestConsent(a.sim, 1);
    const char station = SignalStation(a.sim.track, codes[0]);
    ASSERT_EQ(StackCount(*a.sim.track.FindStation(station)), 1);
    a.Ticks(3);
    EXPECT_EQ(StackCount(*a.sim.track.FindStation(station)), 0);
    EXPECT_EQ(post.Get(LocalPost::Field::Flags), kPostConsent);
    // The shunting signals that face the way of the post's start signal are handed over.
    const bool working = SignalDirectionBit(a.sim.track, codes[0]);
    for (const int c : codes) {
        if (KindOf(c) == CodeKind::kTrackSection) {
            EXPECT_EQ(a.SectionColour(c), 18) << c;
        }
        if (KindOf(c) == CodeKind::kShuntSignal) {
            const ShuntSignal& s = a.sim.track.shuntSignals[IndexOf(c)];
            EXPECT_EQ(s.Char(ShuntSignal::Field::Status),
                      SignalDirectionBit(a.sim.track, c) == working ? 'K' : '0');
        }
    }
    EXPECT_EQ(a.Sig(codes[0]).Text(Signal::Field::AspectCode), "0S");
    TakeConsent(a.sim, 1);
    for (const int c : codes) {
        if (KindOf(c) == CodeKind::kTrackSection) {
            EXPECT_EQ(a.SectionColour(c), 8) << c;
        }
        if (KindOf(c) == CodeKind::kShuntSignal) {
            const ShuntSignal& s = a.sim.track.shuntSignals[IndexOf(c)];
            EXPECT_EQ(s.Char(ShuntSignal::Field::Status), '0');
            EXPECT_EQ(s.Get(ShuntSignal::Field::Aspect), 8);
        }
    }
    EXPECT_EQ(post.Get(LocalPost::Field::Flags), 0);
    EXPECT_EQ(a.Sig(codes[0]).Get(Signal::Field::Aspect), 8);
    // Nothing of the post's area stays locked.
    for (std::size_t i = 1; i <= a.sim.track.switches.Count(); ++i)
        EXPECT_EQ(a.LockCount(static_cast<int>(i)), 0) << "switch " << i;
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

TEST(PointFailure, AFailingTurnoutIsReportedAndItsRouteIsSetWhenItArrives) {
    AreaSim a;
    a.sim.settings[Setting::PointFailures] = 1;
    const auto chain = a.Select("train", "AS", "A3");  // throws A5 (turnout 3)
    a.Tick();
    ASSERT_EQ(a.TurnoutPosition(3), kTurnoutMoving);
    DesignateFailure(a.sim, 3);
    const std::int32_t end =
        static_cast<std::int32_t>(a.sim.track.turnouts[3].Get(Turnout::Field::EndTime));
    while (a.sim.run.SimClock < end - 341)
        a.Tick();
    EXPECT_EQ(a.sim.track.turnouts[3].Get(Turnout::Field::State) & kTurnoutFailureShown, 0);
    a.Ticks(2);
    EXPECT_NE(a.sim.track.turnouts[3].Get(Turnout::Field::State) & kTurnoutFailureShown, 0);
    EXPECT_NE(a.sim.interlocking.lastPointFailure, kNever);
    EXPECT_FALSE(a.RouteSet(chain[0]));
    while (a.sim.run.SimClock < end + 5)
        a.Tick();
    EXPECT_EQ(a.sim.track.turnouts[3].Get(Turnout::Field::State), kTurnoutMinus);
    EXPECT_EQ(a.sim.interlocking.failingTurnout, 0);
    EXPECT_TRUE(a.RouteSet(chain[0]));
    // The time of the failure is forgotten 2800 units after it.
    const std::int32_t reported = a.sim.interlocking.lastPointFailure;
    a.sim.run.SimClock = reported + 2799;
    ForgetPointFailure(a.sim);
    EXPECT_EQ(a.sim.interlocking.lastPointFailure, reported);
    a.sim.run.SimClock = reported + 2800;
    ForgetPointFailure(a.sim);
    EXPECT_EQ(a.sim.interlocking.lastPointFailure, kNever);
}

TEST(SignalView, AspectsLightTheirLampsAndTheViewExpires) {
    AreaSim a;
    a.sim.settings[Setting::SignalDisplay] = 1;
    // A signal drawn on a full mast with four lamps (no flag bits 0, 2 or 0x200).
    int signal = 0;
    for (std::size_t i = 1; i <= a.sim.track.signals.Count() && signal == 0; ++i) {
        if ((a.sim.track.signals[static_cast<std::int64_t>(i)].Get(Signal::Field::Flags) & 0x205) ==
            0)
            signal = static_cast<int>(i);
    }
    ASSERT_NE(signal, 0);
    struct Case {
        const char* code;
        int y;
        int colour;
    };
    for (const Case c :
         {Case{"00", 24, 12}, Case{"0S", 32, 15}, Case{"80", 8, 14}, Case{"8T", 16, 10}}) {
        a.sim.track.signals[signal].SetText(Signal::Field::AspectCode, c.code);
        ShowSignalView(a.sim, signal);
        EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, c.y), c.colour) << c.code;
        for (const int y : {8, 16, 24, 32}) {
            if (y != c.y) {
                EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, y), 0) << c.code << " lamp " << y;
            }
        }
    }
    a.sim.track.signals[signal].SetText(Signal::Field::AspectCode, "0S");
    ShowSignalView(a.sim, signal);
    EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, 37), 15);  // the white mark below
    // A blinking lamp alternates with the blink steps.
    a.sim.track.signals[signal].SetText(Signal::Field::AspectCode, "84");
    ShowSignalView(a.sim, signal);
    EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, 8), 14);
    BlinkSignalViewSlow(a.sim);
    EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, 8), 0);
    BlinkSignalViewSlow(a.sim);
    EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, 8), 14);
    const std::int32_t shown = a.sim.run.SimClock;
    a.sim.run.SimClock = shown + 299;
    ExpireSignalView(a.sim);
    EXPECT_EQ(a.sim.interlocking.signalView.kind, 1);
    a.sim.run.SimClock = shown + 300;
    ExpireSignalView(a.sim);
    EXPECT_EQ(a.sim.interlocking.signalView.kind, 0);
    EXPECT_EQ(PixelColourIndex(a.sim.surface, 370, 8), 0);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// The signal that clears writes the route's speed into its entry: the lowest speed code
// of the entry's sections after the first code, in metres per second.
TEST(RouteSetting, AClearedSignalWritesItsRoutesSpeedIntoItsEntry) {
    AreaSim a;
    const auto chain = a.Select("train", "AS", "A1");
    a.Tick();
    ASSERT_EQ(a.Sig(chain[0]).Get(Signal::Field::RouteRef), 1001);
    std::string& entry = RouteSlotAt(a.sim, 'V', 1).text;
    ASSERT_GE(entry.size(), 3u);
    entry[entry.size() - 2] = 0;
    WriteRouteSpeed(a.sim, IndexOf(chain[0]));
    int expected = 44;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (KindOf(chain[i]) != CodeKind::kTrackSection) continue;
        const auto flags =
            a.sim.track.trackSections[IndexOf(chain[i])].Get(TrackSection::Field::Flags);
        expected = std::min(expected, SectionSpeed(static_cast<std::uint16_t>(flags)));
    }
    EXPECT_EQ(static_cast<unsigned char>(entry[entry.size() - 2]), expected);
}

// A cleared route that ends on a line block at a line signal leaves the area along a
// free line: the tick marks it with 'T' as the second character of the signal's aspect
// code, and keeps it.
// The mark of a free line ahead follows the line: a route onto the double track whose next
// block is taken clears unmarked, and is marked on the first tick after that block is free.
TEST(RouteSetting, AClearedRouteOntoTheLineIsMarkedOnceTheBlockAheadIsFree) {
    AreaSim a;
    const auto chain = a.Select("train", "AL1", "FA2");
    const int end = chain[chain.size() - 2];
    ASSERT_EQ(KindOf(end), CodeKind::kLineBlock);
    const int ahead = a.sim.ask.NextBlock(a.sim, IndexOf(end), 'C');
    ASSERT_GE(ahead, 1);
    a.Block(ahead).Set(LineBlock::Field::Colour, ColourOf(StateColour::Occupied));
    ASSERT_TRUE(a.TickUntilSet(chain[0]));
    a.Ticks(20);
    ASSERT_EQ(a.Aspect(chain[0]), 10);
    const std::string before = a.Sig(chain[0]).Text(Signal::Field::AspectCode);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_NE(before[1], 'T');
    a.Block(ahead).Set(LineBlock::Field::Colour, ColourOf(StateColour::Free));
    const std::string marked = before.substr(0, 1) + "T";
    a.Tick();
    EXPECT_EQ(a.Sig(chain[0]).Text(Signal::Field::AspectCode), marked);
    a.Ticks(20);
    EXPECT_EQ(a.Sig(chain[0]).Text(Signal::Field::AspectCode), marked);
}

// The pixels of a station track's number box.
std::vector<std::uint32_t> BoxPicture(const Sim& sim, int track) {
    const StationTrack& t = sim.track.stationTracks[track];
    const int x = static_cast<int>(t.Get(StationTrack::Field::X));
    const int y = static_cast<int>(t.Get(StationTrack::Field::Y));
    std::vector<std::uint32_t> out;
    for (int yy = y - 3; yy <= y + 5; ++yy)
        for (int xx = x; xx <= x + 30; ++xx)
            out.push_back(sim.surface.At(xx, yy));
    return out;
}

// An engine running round or changed moves over shunting routes from and onto the track
// where its train stands: the train's number must stay in the box while the route is
// locked and come back when it lets go, not give way to the track's name.
TEST(RouteSetting, AShuntingRouteFromOrOntoATrackWithATrainKeepsTheTrainsNumberInItsBox) {
    struct Case {
        const char* signal;
        const char* to;
    };
    for (const Case& c : {Case{"ES1", "E5"}, Case{"ES", "E1"}}) {
        SCOPED_TRACE(std::string(c.signal) + " -> " + c.to);
        AreaSim a;
        for (const char* font : {"spec8.fon", "spec5.fon"})
            ASSERT_TRUE(LoadFontFile(a.sim.display.fonts, display_test::DeliveredFontDir() / font));
        int e1 = 0;
        for (int i = 1; i <= static_cast<int>(a.sim.track.stationTracks.Count()); ++i) {
            if (a.sim.track.stationTracks[i].Text(StationTrack::Field::Name) == "E1") e1 = i;
        }
        ASSERT_NE(e1, 0);
        const int train = AllocateTrain(a.sim, test::TrainText("51101", "Rn", 'L', "25", "43"));
        ASSERT_NE(train, 0);
        StationTrack& track = a.sim.track.stationTracks[e1];
        track.Set(StationTrack::Field::Train, train);
        track.SetText(StationTrack::Field::Marks, "@");
        DrawStationTrackBox(a.sim, e1, ColourOf(StateColour::Occupied), 0);
        const auto shown = BoxPicture(a.sim, e1);
        ASSERT_NE(shown, std::vector<std::uint32_t>(shown.size(), shown.front()))
            << "the number is drawn";

        const auto chain = a.Select("shunting", c.signal, c.to);
        ASSERT_TRUE(a.TickUntilSet(chain[0]));
        EXPECT_EQ(a.RouteRef(chain[0]), 2001);
        EXPECT_EQ(BoxPicture(a.sim, e1), shown) << "while the route is locked";
        ReleaseRoute(a.sim, chain[0]);
        EXPECT_EQ(a.RouteRef(chain[0]), 0);
        EXPECT_EQ(BoxPicture(a.sim, e1), shown) << "after the route let go";
    }
}

}  // namespace
}  // namespace kelvor
