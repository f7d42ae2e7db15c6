// Neighbour stations on the delivered area: the queue, the offer and its consent or
// refusal by click, the departure with its entry time and delay, and the change of a line's
// direction put off while a train stands across two of its blocks.
//
// Station 1 (Lipník) lies at (4, 104) at the first end of line track 1 (blocks 1 and 2,
// its home signal 1002 at the far end); its line runs into the area while the line's
// direction flag is clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/run_state.h"
#include "base/text.h"
#include "display/steps.h"
#include "interlocking/interlocking_test_util.h"
#include "layout/track_model.h"
#include "test_support.h"
#include "traffic/line_direction.h"
#include "traffic/neighbour_stations.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"
#include "traffic/train_placement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using NS = NeighbourStation::Field;
using LT = LineTrack::Field;
using LB = LineBlock::Field;
using TF = TrainRecord::Field;

constexpr int kLipnik = 1;

// A train from Lipník into Kamenná Lhota.
std::string FromLipnik(std::string_view number, std::string_view time,
                       std::string_view length = "12", std::string_view extra = "",
                       std::size_t extraAt = 0) {
    return test::TrainLine{.number = number,
                           .time = time,
                           .kind = "Os ",
                           .entry = 'F',
                           .end = 'H',
                           .direction = 'S',
                           .length = length,
                           .itinerary = "A0501",
                           .extra = extra,
                           .extraAt = extraAt}
        .Text();
}

// The delivered area with a small timetable of trains from Lipník: the scheduled lines
// 0..5 (index entries by time) and four without a scheduled time (lines 6 to 9), the last
// two with the event codes "?" and "!".
struct NeighbourSim : test::AreaSim {
    test::TempDir dir;

    NeighbourSim() {
        sim.dir = dir.path();
        test::WriteFile(dir / "situ04.txt", "");
        test::WriteTimetable(
            dir.path(), "04",
            {FromLipnik("3608", "0950"), FromLipnik("3610", "1000"), FromLipnik("3612", "1005"),
             FromLipnik("55100", "1010", "50"), FromLipnik("3614", "1020"),
             FromLipnik("3616", "1030"), FromLipnik("61001", "9999"), FromLipnik("61003", "9999"),
             FromLipnik("61005", "9999", "12", "?", 22),
             FromLipnik("61007", "9999", "12", "!", 22)});
        At(9, 40, 0);
        if (!LoadTimetable(sim)) ADD_FAILURE() << Utf8FromCp1250(sim.timetable.loadError);
        // The draws of the load give some trains a delay; these tests want none.
        for (TimetableIndexEntry& e : sim.timetable.index) {
            e.delay = 0;
            e.time = TextPart(ReadTimetableLine(sim.timetable, e.line), 7, 10);
        }
    }

    void At(int h, int m, int s) {
        SetStartTime(sim.run, h, m);
        sim.run.Seconds = static_cast<std::uint8_t>(s);
        RebuildTimeTexts(sim.run);
    }
    // The index entry of a train number, -1 none.
    int Entry(int number) {
        for (std::size_t i = 0; i < sim.timetable.index.size(); ++i) {
            if (sim.timetable.index[i].number == number) return static_cast<int>(i);
        }
        return -1;
    }
    void Queue(int number) { QueueNextTrain(sim, kLipnik, Entry(number)); }

    NeighbourStation& B() { return sim.track.neighbourStations[kLipnik]; }
    int Flags() { return static_cast<int>(B().Get(NS::Flags)); }
    std::int64_t Timer() { return B().Get(NS::Timer); }
    std::string SlotNumber(int slot) { return Trim(QueuedTrain(sim, kLipnik, slot).substr(0, 5)); }
    LineTrack& K() { return sim.track.lineTracks[1]; }
    int LineState() { return static_cast<int>(K().Get(LT::State)); }
    const TrainRecord* TrainInBlock(int block) {
        return FindTrain(sim, static_cast<int>(Block(block).Get(LB::BlockTrain)));
    }
    // Slot 1 offered as the station does it.
    void Offer() {
        B().Set(NS::Timer, sim.run.SimClock - 1);
        NeighbourStep(sim);
        ASSERT_EQ(Flags() & kOfferShown, kOfferShown);
    }
    void ClickAt(int dx, int dy) {
        ConsentClick(sim, static_cast<int>(B().Get(NS::X)) + dx,
                     static_cast<int>(B().Get(NS::Y)) + dy);
    }
};

TEST(NeighbourStations, TheEntryTimeAndDelayFollowTheTrainsTimeAgainstTheClock) {
    struct Case {
        const char* name;
        int number;
        int h, m, s;
        std::string_view halt;
        int earliest;  // entry time - SimClock, up to 60 units more
        int delay;
        std::string minute;
    };
    const std::vector<Case> cases = {
        // Due 10:00 at 09:57:20: three minutes on, less the 20 seconds of this minute.
        {"early", 3610, 9, 57, 20, "", 1800 - 200, 0, "00"},
        {"early, calls at halts", 3610, 9, 57, 20, "z", 1800 - 200 + 150, 0, "00"},
        // Late: it enters two minutes on and its delay is counted to then.
        {"late", 3610, 10, 3, 10, "", 1200 - 100, 5, "04"},
        {"due this minute", 3610, 10, 0, 30, "", 1200 - 300, 2, "01"},
    };
    for (const Case& c : cases) {
        NeighbourSim s;
        s.Queue(c.number);
        if (!c.halt.empty()) {
            // The halt mark of the queued text is what counts.
            std::string text = QueuedTrain(s.sim, kLipnik, 1);
            text[14] = 'z';
            s.B().SetText(NS::Entries, text, 0);
        }
        s.sim.run.SimClock = 5000;
        s.At(c.h, c.m, c.s);
        ASSERT_TRUE(NeighbourDeparture(s.sim, kLipnik, 1, "")) << c.name;
        const LineBlock& e = s.Block(1);
        const TrainRecord* t = s.TrainInBlock(1);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(TextPart(t->Text(TF::Text), 1, 5), " 3610") << c.name;
        EXPECT_GE(e.Get(LB::EntryTime), 5000 + c.earliest) << c.name;
        EXPECT_LE(e.Get(LB::EntryTime), 5000 + c.earliest + 60) << c.name;
        EXPECT_EQ(t->Get(TF::Delay), c.delay) << c.name;
        EXPECT_EQ(t->Get(TF::EntryDelay), c.delay) << c.name;
        EXPECT_EQ(StateColour::Occupied, e.Get(LB::Colour)) << c.name;
        EXPECT_EQ(t->Get(TF::PositionCode), 6001) << c.name;
        EXPECT_GT(e.Get(LB::RunningTime), 0) << c.name;
        EXPECT_EQ(s.K().Get(LT::TrainCount), 1) << c.name;
        const auto marks = s.K().Area(LT::Marks);
        EXPECT_EQ(std::string(marks.begin() + 1, marks.begin() + 1 + marks[0]), c.minute) << c.name;
        EXPECT_EQ(s.LineState() & kLineChangeAllowed, 0) << c.name;
        EXPECT_EQ(s.SlotNumber(1), "") << c.name;
        EXPECT_EQ(s.Timer(), kNever) << c.name;
        // The chart hears of the entry at the border point when the train enters.
        ASSERT_EQ(s.sim.trains.eventLog.events.size(), 1u) << c.name;
        const TrainEvent& entry = s.sim.trains.eventLog.events.back();
        EXPECT_EQ(entry.kind, TrainEventKind::Entry) << c.name;
        EXPECT_EQ(entry.station, TextAt(t->Text(TF::Text), train_text::kEntry)) << c.name;
        EXPECT_EQ(entry.clock, e.Get(LB::EntryTime)) << c.name;
        EXPECT_EQ(entry.secondOfDay, (c.h * 3600 + c.m * 60 + c.s) + (entry.clock - 5000) / 10)
            << c.name;
    }
}

TEST(NeighbourStations, AnUnscheduledTrainEntersTwoMinutesOnWithItsDelayUnknown) {
    NeighbourSim s;
    QueueNextTrain(s.sim, kLipnik, 6);  // the line of 61001
    s.sim.run.SimClock = 5000;
    s.At(10, 0, 40);
    ASSERT_TRUE(NeighbourDeparture(s.sim, kLipnik, 1, ""));
    EXPECT_EQ(s.Block(1).Get(LB::EntryTime), 5000 + 1200);
    EXPECT_EQ(s.TrainInBlock(1)->Get(TF::Delay), kUnknownDelay);
}

// The train enters at its delayed time, and its delay is counted from its timetable time.
TEST(NeighbourStations, TheDelayDrawnForTheRunCounts) {
    NeighbourSim s;
    TimetableIndexEntry& e = s.sim.timetable.index[static_cast<std::size_t>(s.Entry(3610))];
    e.delay = 6;
    e.time = "1006";
    s.Queue(3610);
    s.sim.run.SimClock = 5000;
    s.At(10, 3, 0);  // three minutes before its delayed time
    ASSERT_TRUE(NeighbourDeparture(s.sim, kLipnik, 1, ""));
    EXPECT_GE(s.Block(1).Get(LB::EntryTime), 5000 + 1800);
    EXPECT_LE(s.Block(1).Get(LB::EntryTime), 5000 + 1860);
    EXPECT_EQ(s.TrainInBlock(1)->Get(TF::Delay), 6);
}

TEST(NeighbourStations, ADepartureWaitsForBothEntryBlocks) {
    NeighbourSim s;
    s.Queue(3610);
    s.Block(2).Set(LB::Colour, 12);
    EXPECT_FALSE(EntryBlocksFree(s.sim, kLipnik));
    EXPECT_FALSE(NeighbourDeparture(s.sim, kLipnik, 1, ""));
    EXPECT_EQ(s.SlotNumber(1), "3610") << "the train stays queued";
    EXPECT_EQ(s.K().Get(LT::TrainCount), 0);
    s.Block(2).Set(LB::Colour, 8);
    EXPECT_TRUE(EntryBlocksFree(s.sim, kLipnik));
    // A train put on the line without running enters whatever the blocks show.
    s.Block(2).Set(LB::Colour, 12);
    ASSERT_TRUE(NeighbourDeparture(s.sim, kLipnik, 0, "17"));
    EXPECT_EQ(s.Block(1).Get(LB::RunningTime), kNever);
    EXPECT_EQ(s.TrainInBlock(1)->Get(TF::Delay), 0);
}

TEST(NeighbourStations, TheLineTrackListsTenTrainsAtMost) {
    NeighbourSim s;
    s.K().Set(LT::TrainCount, 10);
    s.Queue(3610);
    EXPECT_FALSE(NeighbourDeparture(s.sim, kLipnik, 1, ""));
    EXPECT_EQ(s.SlotNumber(1), "3610");
    EXPECT_EQ(s.Block(1).Get(LB::BlockTrain), 0);
}

TEST(NeighbourStations, AClickOnTheOfferConsentsRefusesOrDoesNothing) {
    struct Case {
        int dx;
        bool departs;
        bool refused;
    };
    for (const Case c : {Case{40, true, false}, Case{52, false, true}, Case{45, false, false}}) {
        NeighbourSim s;
        s.Queue(3610);
        s.sim.run.SimClock = 5000;
        s.Offer();
        s.ClickAt(c.dx, 5);
        EXPECT_EQ(s.Block(1).Get(LB::BlockTrain) != 0, c.departs) << c.dx;
        EXPECT_EQ(s.SlotNumber(1), c.departs ? "" : "3610") << c.dx;
        if (c.departs) {
            EXPECT_EQ(s.Flags() & (kOfferShown | kOfferConsent), 0) << c.dx;
        }
        if (c.refused) {
            EXPECT_EQ(s.Flags() & (kOfferShown | kOfferRefused), 0) << "the box is cleared";
            EXPECT_EQ(s.Timer(), 5000 + 1200) << "offered again two minutes on";
        }
        if (!c.departs && !c.refused) {
            EXPECT_EQ(s.Flags(), kOfferShown) << c.dx;
        }
    }
}

TEST(NeighbourStations, ClicksOutsideTheButtonsRowOrWhileTheRunStopsDoNothing) {
    for (const int dy : {3, 11}) {
        NeighbourSim s;
        s.Queue(3610);
        s.Offer();
        s.ClickAt(40, dy);
        EXPECT_EQ(s.Flags(), kOfferShown) << dy;
    }
    NeighbourSim s;
    s.Queue(3610);
    s.Offer();
    s.sim.run.StopRun = true;
    s.ClickAt(40, 5);
    EXPECT_EQ(s.Flags(), kOfferShown);
}

TEST(NeighbourStations, ARefusedUnscheduledTrainIsDroppedAndTheNextOfferedTwoMinutesOn) {
    NeighbourSim s;
    QueueNextTrain(s.sim, kLipnik, 6);  // 61001, no scheduled time
    s.Queue(3612);
    ASSERT_EQ(s.SlotNumber(1), "61001");
    ASSERT_EQ(s.SlotNumber(2), "3612");
    s.sim.run.SimClock = 5000;
    s.Offer();
    s.ClickAt(52, 5);
    EXPECT_EQ(s.SlotNumber(1), "3612");
    EXPECT_EQ(s.SlotNumber(2), "");
    EXPECT_EQ(s.B().Get(NS::Pending), s.Entry(3612));
    s.Ticks(1190);
    EXPECT_EQ(s.Flags() & kOfferShown, 0) << "not offered before the two minutes";
    s.Ticks(20);
    EXPECT_EQ(s.Flags() & kOfferShown, kOfferShown);
    EXPECT_EQ(s.SlotNumber(1), "3612");
}

// A train handed to a station wakes it when it is idle or due, but does not cut short the
// two minutes after a refusal: the refused train would be offered again at once.
TEST(NeighbourStations, ANewPendingTrainDoesNotCutAWaitShort) {
    NeighbourSim s;
    s.sim.run.SimClock = 5000;
    s.B().Set(NS::Timer, kNever);
    SetPendingPlace(s.sim, kLipnik, 1, s.Entry(3610));
    EXPECT_EQ(s.Timer(), 5000) << "an idle station is woken";
    MovePendingUp(s.sim, kLipnik);
    s.B().Set(NS::Timer, 5000 + 1200);
    SetPendingPlace(s.sim, kLipnik, 1, s.Entry(3612));
    EXPECT_EQ(s.Timer(), 5000 + 1200) << "the wait after a refusal holds";
    s.B().Set(NS::Timer, 4000);
    SetPendingPlace(s.sim, kLipnik, 1, s.Entry(3612));
    EXPECT_EQ(s.Timer(), 5000);
}

TEST(NeighbourStations, TheStationQueuesItsPendingTrainsAndDropsThoseOfAFullQueue) {
    NeighbourSim s;
    s.sim.run.SimClock = 5000;
    for (const int n : {3608, 3610, 3612, 3614, 3616}) {
        const int place = FirstFreePendingPlace(s.sim, kLipnik);
        ASSERT_GT(place, 0);
        SetPendingPlace(s.sim, kLipnik, place, s.Entry(n));
    }
    EXPECT_EQ(FirstFreePendingPlace(s.sim, kLipnik), 0) << "five places";
    EXPECT_EQ(s.Timer(), 5000) << "place 1 wakes the station";
    // One pending train a serving; the timer of a queued first train lets it go on.
    for (int i = 0; i < 5; ++i) {
        s.sim.run.SimClock += 1;
        NeighbourStep(s.sim);
        s.B().Set(NS::Flags, 0);  // offers do not hold up the queue here
    }
    EXPECT_EQ(s.SlotNumber(1), "3608");
    EXPECT_EQ(s.SlotNumber(5), "3616");
    EXPECT_EQ(s.B().Get(NS::Pending), s.Entry(3608));
    EXPECT_EQ(FirstFreePendingPlace(s.sim, kLipnik), 1);
    // A sixth train finds the queue full: it is not queued and leaves the pending list.
    SetPendingPlace(s.sim, kLipnik, 1, 1);
    SetPendingPlace(s.sim, kLipnik, 2, s.Entry(3610));
    QueueNextTrain(s.sim, kLipnik, 1);
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_NE(s.SlotNumber(slot), "") << slot;
    EXPECT_EQ(s.B().Get(NS::PendingRest, 0), s.Entry(3610)) << "the list moved up";
    EXPECT_EQ(s.B().Get(NS::PendingRest, 4), -1);
    EXPECT_TRUE(TrainPresent(s.sim, "3614")) << "a queued train is in the area";
}

TEST(NeighbourStations, AScheduledTrainDropsTheUnscheduledOnesBehindTheFirst) {
    NeighbourSim s;
    QueueNextTrain(s.sim, kLipnik, 6);
    QueueNextTrain(s.sim, kLipnik, 7);
    s.Queue(3610);
    EXPECT_EQ(s.SlotNumber(1), "61001");
    EXPECT_EQ(s.SlotNumber(2), "3610");
    EXPECT_EQ(s.SlotNumber(3), "");
}

TEST(NeighbourStations, SortingDropsTheUnscheduledTrainsAndOrdersByNumber) {
    NeighbourSim s;
    s.Queue(3614);
    QueueNextTrain(s.sim, kLipnik, 6);
    s.Queue(3610);
    // Written straight into the slots: the scheduled train's own drop is not wanted here.
    s.B().SetText(NS::Entries, FromLipnik("61003", "9999"), 3);
    s.B().SetText(NS::Entries, FromLipnik("55100", "1010", "50"), 4);
    SortQueue(s.sim, kLipnik);
    EXPECT_EQ(s.SlotNumber(1), "3610");
    EXPECT_EQ(s.SlotNumber(2), "3614");
    EXPECT_EQ(s.SlotNumber(3), "55100");
    EXPECT_EQ(s.SlotNumber(4), "");
    EXPECT_EQ(s.B().Get(NS::Pending), s.Entry(3610));
}

TEST(NeighbourStations, ShiftingInsertsAndDeletesSlots) {
    NeighbourSim s;
    s.sim.run.SimClock = 5000;
    for (const int n : {3608, 3610, 3612, 3614, 3616})
        s.Queue(n);
    ShiftQueue(s.sim, kLipnik, 2, 'I');
    EXPECT_EQ(s.SlotNumber(2), "");
    EXPECT_EQ(s.SlotNumber(3), "3610");
    EXPECT_EQ(s.SlotNumber(5), "3614") << "the fifth is lost";
    ShiftQueue(s.sim, kLipnik, 2, 'D');
    EXPECT_EQ(s.SlotNumber(2), "3610");
    EXPECT_EQ(s.SlotNumber(5), "");
    for (int i = 0; i < 3; ++i)
        ShiftQueue(s.sim, kLipnik, 1, 'D');
    EXPECT_EQ(s.SlotNumber(1), "3614");
    EXPECT_NE(s.Timer(), kNever);
    ShiftQueue(s.sim, kLipnik, 1, 'D');
    EXPECT_EQ(s.SlotNumber(1), "");
    EXPECT_EQ(s.Timer(), kNever) << "an empty queue idles the station";
}

TEST(NeighbourStations, FreightLengthsVaryAndTheEventCodesAreDrawn) {
    NeighbourSim s;
    int shorter = 0;
    int longer = 0;
    for (int i = 0; i < 200; ++i) {
        s.Queue(55100);
        const int length = std::stoi(QueuedTrain(s.sim, kLipnik, 1).substr(24, 2));
        EXPECT_GE(length, 45);
        EXPECT_LE(length, 54);
        shorter += length < 50;
        longer += length > 50;
        s.Queue(3610);  // a passenger number keeps its length
        EXPECT_EQ(QueuedTrain(s.sim, kLipnik, 2).substr(24, 2), "12");
        ShiftQueue(s.sim, kLipnik, 1, 'D');
        ShiftQueue(s.sim, kLipnik, 1, 'D');
    }
    EXPECT_GT(shorter, 0);
    EXPECT_GT(longer, 0);

    struct Case {
        int line;  // 8: "?", 9: "!"
        int frequency;
        int exceptional;
        double low, high;  // the share of texts that keep a mark
    };
    for (const Case c :
         {Case{8, 0, 0, 0.0, 0.0}, Case{8, 3, 0, 0.22, 0.33}, Case{8, 10, 0, 0.85, 0.97},
          Case{9, 3, 1, 0.42, 0.58}, Case{9, 3, 2, 0.0, 0.0}}) {
        s.sim.settings[Setting::ExtraTrainFrequency] = static_cast<std::uint8_t>(c.frequency);
        s.sim.trains.exceptionalTrains = static_cast<std::uint16_t>(c.exceptional);
        int kept = 0;
        constexpr int kDraws = 2000;
        for (int i = 0; i < kDraws; ++i) {
            QueueNextTrain(s.sim, kLipnik, c.line);
            const char got = QueuedTrain(s.sim, kLipnik, 1)[21];
            ShiftQueue(s.sim, kLipnik, 1, 'D');
            if (got == ' ') continue;
            ++kept;
            EXPECT_EQ(got, c.line == 8 ? 'Q' : '!');
        }
        const double share = static_cast<double>(kept) / kDraws;
        EXPECT_GE(share, c.low) << c.line << " at " << c.frequency;
        EXPECT_LE(share, c.high) << c.line << " at " << c.frequency;
    }
}

TEST(NeighbourStations, ConsentOnALineRunningTowardsTheStationReservesItUntilItTurns) {
    NeighbourSim s;
    s.sim.run.SimClock = 5000;
    s.K().Set(LT::State, kLineDirection);  // a train of the area may still run out on it
    s.Queue(3610);
    ASSERT_TRUE(EntryBlocksFree(s.sim, kLipnik)) << "offered: the line is turned for it";
    s.Offer();
    s.ClickAt(40, 5);
    EXPECT_EQ(s.LineState(), kLineDirection | kLineBlocked);
    EXPECT_EQ(s.Flags(), kOfferConsent | kOfferConsentOnOpenLine);
    EXPECT_EQ(s.Timer(), kNever);
    s.ClickAt(40, 5);  // a second click sends nothing onto the line as it runs
    EXPECT_EQ(s.LineState(), kLineDirection | kLineBlocked);
    NeighbourStep(s.sim);
    EXPECT_EQ(s.Block(1).Get(LB::BlockTrain), 0) << "the line is not clear yet";

    s.K().Set(LT::State, s.LineState() | kLineChangeAllowed);  // the last train has left
    NeighbourStep(s.sim);
    ASSERT_NE(s.TrainInBlock(1), nullptr);
    EXPECT_EQ(s.LineState(), 0) << "turned towards the area, no longer free to turn";
    EXPECT_EQ(s.K().Get(LT::ChangeTime), 5000);
    EXPECT_EQ(s.Flags() & (kOfferConsent | kOfferConsentOnOpenLine), 0);
    EXPECT_EQ(s.Timer(), 5000 + 1200);
}

TEST(NeighbourStations, RefusingAfterConsentFreesTheReservedLine) {
    NeighbourSim s;
    s.K().Set(LT::State, kLineDirection);
    s.Queue(3610);
    s.Offer();
    s.ClickAt(40, 5);
    ASSERT_EQ(s.LineState() & kLineBlocked, kLineBlocked);
    s.ClickAt(52, 5);
    EXPECT_EQ(s.LineState(), kLineDirection);
    EXPECT_EQ(s.Flags(), 0);
    EXPECT_EQ(s.SlotNumber(1), "3610");
}

TEST(NeighbourStations, AnUnansweredOfferCountsAsRefusedAndComesAgain) {
    NeighbourSim s;
    s.Queue(3610);
    s.sim.run.SimClock = 5000;
    s.Offer();
    s.sim.run.SimClock = 5000 + 1151;
    DrawNeighbourOffersStep(s.sim);
    EXPECT_EQ(s.Flags(), 0);
    EXPECT_EQ(s.Timer(), 5000 + 1151 + 400);
    s.sim.run.SimClock += 401;
    NeighbourStep(s.sim);
    EXPECT_EQ(s.Flags(), kOfferShown);
}

TEST(NeighbourStations, TheEntryMarkGoesWhenTheEntrySectionIsFree) {
    NeighbourSim s;
    TrackSection& entry = s.sim.track.trackSections[IndexOf(4006)];
    s.B().Set(NS::Flags, kNeighbourEntryMark);
    entry.Set(TrackSection::Field::Colour, 12);
    NeighbourStep(s.sim);
    EXPECT_EQ(s.Flags(), kNeighbourEntryMark);
    entry.Set(TrackSection::Field::Colour, 8);
    NeighbourStep(s.sim);
    EXPECT_EQ(s.Flags(), 0);
}

TEST(NeighbourStations, ATrainWithAnExceptionalConsignmentIsCounted) {
    NeighbourSim s;
    s.B().SetText(NS::Entries, FromLipnik("61007", "9999", "12", "!", 22), 0);
    ASSERT_TRUE(NeighbourDeparture(s.sim, kLipnik, 1, ""));
    EXPECT_EQ(s.sim.trains.exceptionalTrains, 1);
}

// Line track 3 (A-G, blocks 5 and 6, no entry box) with a change of direction asked for
// while trains run on it.
TEST(LineDirection, AChangeWaitsWhileATrainStandsAcrossTwoBlocksAndThenTurnsTheTrains) {
    test::AreaSim s;
    LineTrack& k = s.sim.track.lineTracks[3];
    for (const int t : {1, 2})
        s.sim.trains.table[t].SetText(TF::Text, test::TrainLine{.number = "100"}.Text());
    s.sim.run.SimClock = 5000;
    k.Set(LT::State, kLineChangePending | kLineBlocked);
    k.Set(LT::ChangeTime, 5000 - 10);
    k.Set(LT::TrainList, 1, 0);
    k.Set(LT::TrainList, 2, 1);
    k.Set(LT::TrainCount, 2);
    s.Block(5).Set(LB::BlockTrain, 2);
    s.Block(6).Set(LB::BlockTrain, 2);  // train 2 runs from block 5 into block 6
    LineDirectionStep(s.sim);
    EXPECT_EQ(k.Get(LT::State), kLineChangePending | kLineBlocked) << "15 units after a change";
    k.Set(LT::ChangeTime, 5000 - 100);
    LineDirectionStep(s.sim);
    EXPECT_EQ(k.Get(LT::State), kLineChangePending | kLineBlocked) << "a train across two blocks";

    s.Block(5).Set(LB::BlockTrain, 1);
    LineDirectionStep(s.sim);
    EXPECT_EQ(k.Get(LT::State), kLineDirection);
    EXPECT_EQ(k.Get(LT::ChangeTime), 5000);
    EXPECT_EQ(s.Block(5).Get(LB::EntryTime), 5000);
    EXPECT_EQ(s.Block(6).Get(LB::EntryTime), 5000);
    EXPECT_EQ(k.Get(LT::TrainList, 0), 2);
    EXPECT_EQ(k.Get(LT::TrainList, 1), 1);
    EXPECT_EQ(k.Get(LT::TrainList, 2), 0);
}

TEST(LineDirection, ALineWithAnEntryBoxOrWithoutTheRequestKeepsItsDirection) {
    test::AreaSim s;
    s.sim.run.SimClock = 5000;
    LineTrack& withBox = s.sim.track.lineTracks[1];  // data flags 0x08
    withBox.Set(LT::State, kLineChangePending);
    LineTrack& plain = s.sim.track.lineTracks[3];
    plain.Set(LT::State, kLineChangeAllowed);
    LineDirectionStep(s.sim);
    EXPECT_EQ(withBox.Get(LT::State), kLineChangePending);
    EXPECT_EQ(plain.Get(LT::State), kLineChangeAllowed);
}

TEST(LineDirection, ATurnSoonAfterTheLastDoesNothing) {
    test::AreaSim s;
    s.sim.run.SimClock = 5000;
    LineTrack& k = s.sim.track.lineTracks[3];
    k.Set(LT::ChangeTime, 4995);
    EXPECT_FALSE(ReverseLineDirection(s.sim, 3));
    EXPECT_EQ(k.Get(LT::State) & kLineDirection, 0);
    k.Set(LT::ChangeTime, 4990);
    EXPECT_TRUE(ReverseLineDirection(s.sim, 3));
    EXPECT_EQ(k.Get(LT::State) & kLineDirection, kLineDirection);
}

}  // namespace
}  // namespace kelvor
