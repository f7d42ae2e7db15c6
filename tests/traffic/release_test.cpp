// The release of timetable and extra trains into the delivered area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "traffic/delay_announcements.h"
#include "traffic/release.h"
#include "traffic/release_test_util.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_text.h"
#include "trains/train_record.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using test::ReleaseSim;
using TF = TrainRecord::Field;

// A train line entering at F ("S" towards H), G or H ("L" towards F), with a top speed and
// an event code.
std::string Entering(std::string_view number, std::string_view time, char entry, char event = ' ') {
    test::TrainLine l;
    l.number = number;
    l.time = time;
    l.entry = entry;
    if (entry == 'F') {
        l.end = 'H';
        l.direction = 'S';
        l.itinerary = "A0501B1002D1001E0901H0400";
    } else if (entry == 'G') {
        l.end = 'A';
        l.direction = 'L';
        l.itinerary = "A1015";
    } else {
        l.end = 'F';
        l.direction = 'L';
        l.itinerary = "E0401D0901B1002A1001F0500";
    }
    std::string text = l.Text();
    text.replace(19, 3, std::string("28") + event);
    return text;
}

// A line of the unscheduled section that enters nowhere: a continuation.
std::string Continuation(std::string_view number, std::string_view time) {
    test::TrainLine l;
    l.number = number;
    l.time = time;
    l.end = 'F';
    l.itinerary = "B0000A1001F0500";
    return l.Text();
}

struct Entered {
    std::string number;
    std::string time;  // HHMM when it entered
    int block = 0;
};

// Seconds until the time of day; every train that entered is noted and taken away, so that
// the entries stay free.
std::vector<Entered> RunUntil(ReleaseSim& r, const std::string& hhmm) {
    std::vector<Entered> out;
    for (int i = 0; i < 86400 && r.sim.run.TimeHHMM != hhmm; ++i) {
        r.Second();
        for (const int block : {test::kEntryBlockF, test::kEntryBlockG, test::kEntryBlockH}) {
            if (r.TrainIn(block) == 0) continue;
            out.push_back({Trim(r.NumberOf(r.TrainIn(block))), r.sim.run.TimeHHMM, block});
            r.TakeAway(block);
        }
    }
    return out;
}

std::string Diary(ReleaseSim& r) {
    r.sim.diary.file.flush();
    return test::ReadFile(r.dir / "denik.txt");
}

void OpenDiary(ReleaseSim& r) {
    r.sim.diary.file.open(r.dir / "denik.txt", std::ios::binary);
    r.sim.diary.DiaryOpen = true;
}

// Seconds until a train is in the block, at most `limit`; its train index or 0.
int SecondsUntilEntered(ReleaseSim& r, int block, int limit) {
    for (int i = 0; i < limit && r.TrainIn(block) == 0; ++i)
        r.Second();
    return r.TrainIn(block);
}

// Lipník's line takes the train after consent to its offer; without the station, the line
// takes it straight onto its block.
TEST(ReleaseTrains, ATrainDueAt1005IsReleasedAt1000AndEntersOnTime) {
    for (const bool neighbour : {true, false}) {
        SCOPED_TRACE(neighbour ? "from Lipník" : "straight onto the line");
        ReleaseSim r({Entering("3602", "1005", 'F')}, 9, 58);
        if (!neighbour) r.DetachNeighbours();
        r.Until("0959");
        EXPECT_EQ(r.TrainIn(test::kEntryBlockF), 0) << "six minutes early is too early";
        EXPECT_EQ(Trim(QueuedTrain(r.sim, 1, 1).substr(0, 5)), "");
        r.Until("1000");
        const int train = SecondsUntilEntered(r, test::kEntryBlockF, 5);
        ASSERT_NE(train, 0);
        EXPECT_EQ(r.sim.run.TimeHHMM, "1000");
        const TrainRecord& t = r.sim.trains.table[train];
        EXPECT_EQ(Trim(r.NumberOf(train)), "3602");
        // The block counts the train in from its scheduled minute, five minutes on; from
        // the neighbour station less the seconds of this minute, plus up to 60 units.
        const auto entry = r.Block(test::kEntryBlockF).Get(LineBlock::Field::EntryTime);
        if (neighbour) {
            const std::int64_t base = r.sim.run.SimClock + 5 * 600 - 10 * r.sim.run.Seconds;
            EXPECT_GE(entry, base);
            EXPECT_LE(entry, base + 60);
            EXPECT_EQ(Trim(QueuedTrain(r.sim, 1, 1).substr(0, 5)), "") << "the queue is empty";
        } else {
            EXPECT_EQ(entry, r.sim.run.SimClock + 5 * 600);
        }
        // The chart hears of the entry once, at Lipník, at the moment the block counts.
        const auto& events = r.sim.trains.eventLog.events;
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, TrainEventKind::Entry);
        EXPECT_EQ(events[0].station, 'F');
        EXPECT_EQ(events[0].number, 3602);
        EXPECT_EQ(events[0].clock, entry);
        EXPECT_EQ(t.Get(TF::Delay), 0);
        EXPECT_EQ(t.Get(TF::EntryDelay), 0);
        EXPECT_EQ(t.Get(TF::PositionCode), 6001);
        const LineTrack& k = r.LineOf(test::kEntryBlockF);
        EXPECT_EQ(k.Get(LineTrack::Field::TrainCount), 1);
        EXPECT_EQ(k.Get(LineTrack::Field::TrainList, 0), train);
        const auto marks = k.Area(LineTrack::Field::Marks);
        EXPECT_EQ(std::string(marks.begin() + 1, marks.begin() + 1 + marks[0]), "05");
        ASSERT_FALSE(r.platform.soundsPlayed.empty());
        EXPECT_NE(r.platform.soundsPlayed.back().find("zv7.wav"), std::string::npos);
        EXPECT_EQ(r.sim.traffic.releasedTrains, 1);
        EXPECT_EQ(r.sim.traffic.releasedExtraTrains, 0);
        // Straight onto the line the cursor moves on as the train enters; from a neighbour
        // station it moved on as the train was handed over.
        if (!neighbour) {
            EXPECT_TRUE(r.sim.traffic.preparedLine.empty());
        }
    }
}

// Straight onto the line: the cursor waits with the held-up train, and the next train
// (due at G) waits behind it.
TEST(ReleaseTrains, ATrainHeldUpAtTheEntryEntersLateWithItsDelayAndTheNextWaitsBehindIt) {
    ReleaseSim r({Entering("3604", "0900", 'F'), Entering("3602", "1005", 'F'),
                  Entering("3901", "1008", 'G')},
                 9, 58);
    r.DetachNeighbours();
    std::string error;
    ASSERT_NE(PutTrainOnLine(r.sim, "3604", 3000 + test::kEntryBlockF, error), 0) << error;
    r.Until("1012");
    EXPECT_EQ(r.TrainIn(test::kEntryBlockG), 0) << "the later train waits behind";
    EXPECT_EQ(Trim(r.sim.traffic.preparedLine.substr(0, 5)), "3602");
    r.TakeAway(test::kEntryBlockF);
    r.Second();
    const int train = r.TrainIn(test::kEntryBlockF);
    ASSERT_NE(train, 0);
    EXPECT_EQ(Trim(r.NumberOf(train)), "3602");
    EXPECT_EQ(r.sim.trains.table[train].Get(TF::Delay), 7);
    EXPECT_EQ(r.sim.trains.table[train].Get(TF::EntryDelay), 7);
    EXPECT_EQ(r.Block(test::kEntryBlockF).Get(LineBlock::Field::EntryTime), r.sim.run.SimClock);
    r.Second();
    const int next = r.TrainIn(test::kEntryBlockG);
    ASSERT_NE(next, 0);
    EXPECT_EQ(r.sim.trains.table[next].Get(TF::Delay), 4);
}

// From Lipník: the train is handed over and waits in the station's queue, unoffered while
// the line's first blocks are taken; the next train is handed to its own station and comes
// on time. Offered late, the train enters two minutes after the consent and its delay is
// counted to then.
TEST(ReleaseTrains, ATrainHeldUpAtANeighbourStationEntersTwoMinutesAfterConsent) {
    ReleaseSim r({Entering("3604", "0900", 'F'), Entering("3602", "1005", 'F'),
                  Entering("3901", "1008", 'G')},
                 9, 58);
    std::string error;
    ASSERT_NE(PutTrainOnLine(r.sim, "3604", 3000 + test::kEntryBlockF, error), 0) << error;
    r.Until("1004");
    EXPECT_EQ(Trim(QueuedTrain(r.sim, 1, 1).substr(0, 5)), "3602");
    EXPECT_EQ(r.sim.track.neighbourStations[1].Get(NeighbourStation::Field::Flags) & kOfferShown, 0)
        << "not offered onto a taken line";
    const int next = r.TrainIn(test::kEntryBlockG);
    ASSERT_NE(next, 0) << "the next train does not wait behind";
    EXPECT_EQ(Trim(r.NumberOf(next)), "3901");
    EXPECT_EQ(r.sim.trains.table[next].Get(TF::Delay), 0);
    r.Until("1012");
    r.TakeAway(test::kEntryBlockF);
    const int train = SecondsUntilEntered(r, test::kEntryBlockF, 3);
    ASSERT_NE(train, 0);
    EXPECT_EQ(Trim(r.NumberOf(train)), "3602");
    EXPECT_EQ(r.sim.trains.table[train].Get(TF::Delay), 9) << "10:05 to 10:14";
    EXPECT_EQ(r.sim.trains.table[train].Get(TF::EntryDelay), 9);
    const auto entry = r.Block(test::kEntryBlockF).Get(LineBlock::Field::EntryTime);
    const std::int64_t base = r.sim.run.SimClock + 1200 - 10 * r.sim.run.Seconds;
    EXPECT_GE(entry, base);
    EXPECT_LE(entry, base + 60);
    EXPECT_EQ(r.sim.traffic.releasedTrains, 2);
}

// The unscheduled section of the afternoon: eight extra trains from the three entries, a
// light engine trip, and a continuation among them.
std::vector<std::string> AfternoonTimetable() {
    return {
        Entering("3500", "0600", 'H'),  Entering("3502", "1200", 'F'),
        Entering("3504", "1500", 'G'),  Entering("3506", "1730", 'H'),
        Entering("58000", "9999", 'F'), Entering("58001", "9999", 'H'),
        Entering("58002", "9999", 'G'), Entering("58003", "9999", 'F'),
        Continuation("3711", "1418"),   Entering("58004", "9999", 'H'),
        Entering("58005", "9999", 'G'), Entering("58006", "9999", 'F'),
        Entering("58007", "9999", 'H'), Entering("72000", "9999", 'F'),
    };
}

TEST(ReleaseTrains, ExtraTrainsComeAtTheChosenFrequencyThroughTheAfternoon) {
    const std::set<std::string> extras = {"58000", "58001", "58002", "58003", "58004",
                                          "58005", "58006", "58007", "72000"};
    std::set<std::string> seen;
    std::set<int> blocks;
    for (int f = 0; f <= 8; ++f) {
        SCOPED_TRACE("frequency " + std::to_string(f));
        ReleaseSim r(AfternoonTimetable(), 11, 50, f, "", 100 + static_cast<std::uint32_t>(f));
        std::vector<std::string> due;  // five minutes before the time with the run's delay
        for (const TimetableIndexEntry& e : r.sim.timetable.index) {
            if (e.number != 3500)
                due.push_back(std::to_string(e.number) + "@" + AddMinutes(e.time, -5));
        }
        const std::vector<Entered> entered = RunUntil(r, "1800");
        std::vector<std::string> extra;
        std::vector<std::string> scheduled;
        for (const Entered& e : entered) {
            if (extras.contains(e.number)) {
                extra.push_back(e.number);
                seen.insert(e.number);
                blocks.insert(e.block);
            } else {
                scheduled.push_back(e.number + "@" + e.time);
            }
        }
        // Each scheduled train once, five minutes early; none of the morning after the last.
        EXPECT_EQ(scheduled, due);
        const double expected = (6 * 36000.0 + 6000) / r.sim.run.ExtraTrainInterval;
        EXPECT_GE(static_cast<double>(extra.size()), std::floor(expected) - 1);
        EXPECT_LE(static_cast<double>(extra.size()), std::ceil(expected) + 1);
        // Nine entering lines: the last six extra trains are never drawn again.
        for (std::size_t i = 0; i < extra.size(); ++i) {
            for (std::size_t j = i >= 6 ? i - 6 : 0; j < i; ++j)
                EXPECT_NE(extra[i], extra[j]) << i << " and " << j;
        }
    }
    EXPECT_EQ(seen, extras) << "every entering line of the section comes, the last one too";
    EXPECT_EQ(blocks.size(), 3u) << "the \"L\" entries take extra trains as well";
}

TEST(ReleaseTrains, TheDeliveredDayReleasesEveryTrainOnceAndExtraTrainsAtTheirInterval) {
    ReleaseSim r({}, 3, 50, 3);
    std::map<std::string, std::string> due;  // number -> time with the run's delay
    for (const TimetableIndexEntry& e : r.sim.timetable.index) {
        if (e.runs == 1 && e.time >= "0349") due[std::to_string(e.number)] = e.time;
    }
    ASSERT_GT(due.size(), 80u);
    const std::vector<Entered> entered = RunUntil(r, "2359");
    std::map<std::string, int> times;
    int extras = 0;
    for (const Entered& e : entered) {
        const auto d = due.find(e.number);
        if (d == due.end()) {
            ++extras;
            continue;
        }
        ++times[e.number];
        // Five minutes early, or a little later when another train took the tick.
        const int early = MinutesBetween(e.time, d->second);
        EXPECT_GE(early, 3) << e.number << " at " << e.time;
        EXPECT_LE(early, 5) << e.number << " at " << e.time;
    }
    for (const auto& [number, time] : due)
        EXPECT_EQ(times[number], 1) << number << " due " << time;
    const double expected = (20 * 36000.0 + 9 * 600) / r.sim.run.ExtraTrainInterval;
    EXPECT_GE(extras, static_cast<int>(expected) - 3);
    EXPECT_LE(extras, static_cast<int>(expected) + 3);
    EXPECT_EQ(r.sim.traffic.releasedTrains, static_cast<int>(due.size()));
    EXPECT_EQ(r.sim.traffic.releasedExtraTrains, extras);
}

TEST(ReleaseTrains, ATimetableWithoutScheduledTrainsStillGetsExtraTrains) {
    ReleaseSim r({Entering("58000", "9999", 'F'), Entering("58001", "9999", 'H'),
                  Entering("58002", "9999", 'G')},
                 10, 0, 8);
    ASSERT_EQ(r.sim.timetable.results.scheduledCount, 0);
    const std::vector<Entered> entered = RunUntil(r, "1100");
    EXPECT_GE(entered.size(), 12u);
    // Three lines: two of them are kept back after each train, so none comes twice running.
    for (std::size_t i = 1; i < entered.size(); ++i)
        EXPECT_NE(entered[i].number, entered[i - 1].number) << i;
}

TEST(ReleaseTrains, AClosedLineTrackTakesNoExtraTrainAndTheNextOneWaitsItsInterval) {
    ReleaseSim r({Entering("58000", "9999", 'F')}, 10, 0, 8);
    LineTrack& k = r.LineOf(test::kEntryBlockF);
    k.Set(LineTrack::Field::State, k.Get(LineTrack::Field::State) | kLineClosed);
    const std::vector<Entered> entered = RunUntil(r, "1010");
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(Trim(QueuedTrain(r.sim, 1, 1).substr(0, 5)), "") << "Lipník was not given it";
    EXPECT_EQ(FirstFreePendingPlace(r.sim, 1), 1);
    EXPECT_EQ(r.sim.traffic.handedOverExtraTrains, 0);
    EXPECT_EQ(r.sim.traffic.extraLine, -1);
    EXPECT_GT(r.sim.timetable.results.extraTrainClock, 0);
    EXPECT_GT(r.sim.timetable.results.extraTrainClock + r.sim.run.ExtraTrainInterval,
              r.sim.run.SimClock - 20);
}

TEST(ReleaseTrains, TheRecentlyUsedListNeverHoldsEveryUnscheduledLine) {
    ReleaseSim r({Entering("58000", "9999", 'F'), Entering("58001", "9999", 'H'),
                  Entering("58002", "9999", 'G'), Entering("58003", "9999", 'F')},
                 10, 0);
    std::vector<std::string> drawn;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(DrawExtraTrain(r.sim))
            << "draw " << i << " in " << r.sim.traffic.recentExtraTrains;
        const std::string text =
            ReadTimetableLine(r.sim.timetable, static_cast<std::size_t>(r.sim.traffic.extraLine));
        const std::string number = TextPart(text, 1, 5);
        for (std::size_t j = drawn.size() >= 3 ? drawn.size() - 3 : 0; j < drawn.size(); ++j)
            EXPECT_NE(drawn[j], number);
        drawn.push_back(number);
        NoteRecentExtraTrain(r.sim, number);
        EXPECT_LE(r.sim.traffic.recentExtraTrains.size(), 15u);
    }
}

TEST(ReleaseTrains, AnInspectionOnTheWayAndAConsignmentAreAnnounced) {
    struct Case {
        char event;
        std::string diary;
    };
    // Seed 7 keeps the inspection (a draw of 8 or less).
    for (const Case& c : {Case{'E', "VL.3602 POTREBUJE POSTRK ZE ST.HRA"},
                          Case{'!', "VL.3602 VEZE MIM. ZASILKU, RYCHLOST N/20 KM/H."}}) {
        ReleaseSim r({Entering("3602", "1005", 'F', c.event)}, 9, 59);
        OpenDiary(r);
        r.Until("1001");
        ASSERT_NE(r.TrainIn(test::kEntryBlockF), 0);
        EXPECT_NE(Diary(r).find(c.diary), std::string::npos) << Diary(r);
        EXPECT_EQ(r.sim.trains.exceptionalTrains, c.event == '!' ? 1 : 0);
    }
}

TEST(ReleaseTrains, AnInspectionIsDrawnOnceForATrainThatWaitedAtTheEntry) {
    // Kept on nine draws of fourteen: a draw at every tick of the wait would drop nearly all.
    int kept = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        ReleaseSim r({Entering("3604", "0900", 'F'), Entering("3602", "1005", 'F', 'e')}, 9, 58, 1,
                     "", seed);
        std::string error;
        ASSERT_NE(PutTrainOnLine(r.sim, "3604", 3000 + test::kEntryBlockF, error), 0) << error;
        r.Until("1003");
        r.TakeAway(test::kEntryBlockF);
        // The train may have drawn a delay of up to 20 minutes.
        for (int i = 0; i < 1800 && r.TrainIn(test::kEntryBlockF) == 0; ++i)
            r.Second();
        const int train = r.TrainIn(test::kEntryBlockF);
        ASSERT_NE(train, 0);
        const char event = TextAt(TrainTextOf(r.sim, train), train_text::kBanking);
        EXPECT_TRUE(event == 'e' || event == ' ') << event;
        if (event == 'e') ++kept;
    }
    EXPECT_GE(kept, 7);
    EXPECT_LE(kept, 19);
}

// An extra train handed to a neighbour station is noted as used only when it enters: until
// then it is not drawn again, pending, queued or in the area.
TEST(ReleaseTrains, AnExtraTrainOnItsWayIsNotDrawnAgain) {
    ReleaseSim r({Entering("58000", "9999", 'F'), Entering("58001", "9999", 'H')}, 10, 0);
    const auto lineOf = [&](std::string_view number) {
        for (std::size_t n = 0; n < r.sim.timetable.file.LineCount(); ++n) {
            if (Trim(ReadTimetableLine(r.sim.timetable, n).substr(0, 5)) == number)
                return static_cast<int>(n);
        }
        return -1;
    };
    const auto draws = [&] {
        std::set<std::string> got;
        for (int i = 0; i < 50; ++i) {
            if (!DrawExtraTrain(r.sim)) continue;
            got.insert(Trim(ReadTimetableLine(r.sim.timetable,
                                              static_cast<std::size_t>(r.sim.traffic.extraLine))
                                .substr(0, 5)));
        }
        return got;
    };
    r.consent = false;
    SetPendingPlace(r.sim, 1, 1, lineOf("58000"));
    EXPECT_EQ(draws(), std::set<std::string>{"58001"}) << "pending at Lipník";
    NeighbourStep(r.sim);
    r.Second();
    ASSERT_EQ(Trim(QueuedTrain(r.sim, 1, 1).substr(0, 5)), "58000");
    EXPECT_EQ(draws(), std::set<std::string>{"58001"}) << "queued at Lipník";
    r.ConsentToOffers();
    ASSERT_NE(r.TrainIn(test::kEntryBlockF), 0);
    EXPECT_EQ(r.sim.traffic.releasedExtraTrains, 1);
    EXPECT_EQ(draws(), std::set<std::string>{"58001"}) << "entered, and now used lately";
}

// While every unscheduled line ran lately, the lines are read again a second later, not at
// every tick.
TEST(ReleaseTrains, ADrawThatFindsNoExtraTrainIsTriedAgainASecondLater) {
    ReleaseSim r({Entering("58000", "9999", 'F')}, 10, 0);
    r.sim.traffic.recentExtraTrains = "9999.58000";
    r.Until("1001");
    EXPECT_EQ(r.sim.traffic.extraLine, -1);
    EXPECT_EQ(r.sim.traffic.nextExtraDraw, r.sim.run.SimClock + 10);
    r.sim.traffic.recentExtraTrains = "9999.";
    ReleaseTrains(r.sim);  // the next tick, within the second
    EXPECT_EQ(r.sim.traffic.handedOverExtraTrains, 0);
    r.Second();
    EXPECT_EQ(r.sim.traffic.handedOverExtraTrains, 1);
}

TEST(ReleaseTrains, ALightEngineTripIsTakenOnFourDrawsOfTen) {
    ReleaseSim r({Entering("72000", "9999", 'F'), Entering("58000", "9999", 'F')}, 10, 0);
    int trips = 0;
    int draws = 0;
    for (int i = 0; i < 2000; ++i) {
        r.sim.traffic.recentExtraTrains.clear();
        r.sim.traffic.extraLine = -1;
        if (!DrawExtraTrain(r.sim)) continue;
        ++draws;
        const std::string text =
            ReadTimetableLine(r.sim.timetable, static_cast<std::size_t>(r.sim.traffic.extraLine));
        if (Trim(TextPart(text, 1, 5)) == "72000") ++trips;
    }
    // Half of the draws find the trip, four in ten of those take it: 2/7 of the trains.
    ASSERT_GT(draws, 1000);
    const double share = static_cast<double>(trips) / draws;
    EXPECT_GT(share, 0.2);
    EXPECT_LT(share, 0.37);
}

// The delay drawn for the run, set by the test.
void Delay(ReleaseSim& r, std::int32_t number, int minutes) {
    for (TimetableIndexEntry& e : r.sim.timetable.index) {
        if (e.number != number) continue;
        e.delay = static_cast<std::uint8_t>(minutes);
        e.time = AddMinutes(TrainTimeOf(ReadTimetableLine(r.sim.timetable, e.line)), minutes);
        e.runs = 1;
    }
}

TEST(AnnounceDelays, ADelayIsAnnouncedTenMinutesAheadOnce) {
    ReleaseSim r({Entering("3600", "0930", 'F'), Entering("3602", "1005", 'F'),
                  Entering("3604", "1010", 'H')},
                 9, 40);
    Delay(r, 3602, 7);
    Delay(r, 3600, 9);  // passed before the start: never told
    OpenDiary(r);
    r.Until("0954");
    EXPECT_EQ(Diary(r).find("ZPOZDENI"), std::string::npos) << Diary(r);
    r.Until("0955");
    EXPECT_NE(Diary(r).find("ZPOZDENI: VL.3602 +7 MIN."), std::string::npos) << Diary(r);
    r.Until("1005");
    const std::string diary = Diary(r);
    EXPECT_EQ(diary.find("ZPOZDENI"), diary.rfind("ZPOZDENI")) << "once, and 3604 is on time";
}

TEST(AnnounceDelays, TheDelaysOfTheNext49MinutesAreAnnouncedAtTheStart) {
    ReleaseSim r({Entering("3602", "1005", 'F'), Entering("3604", "1010", 'H'),
                  Entering("3606", "1045", 'F')},
                 9, 40);
    Delay(r, 3602, 7);   // due 10:12: told
    Delay(r, 3606, 20);  // due 11:05: too far ahead
    OpenDiary(r);
    AnnounceDelaysAtStart(r.sim);
    const std::string diary = Diary(r);
    EXPECT_NE(diary.find("ZPOZDENI: VL.3602 +7 MIN."), std::string::npos) << diary;
    EXPECT_EQ(diary.find("3606"), std::string::npos) << diary;
    EXPECT_EQ(diary.find("3604"), std::string::npos) << diary;
}

TEST(AnnounceLocomotives, ALocomotiveOfTheListArrivesOnItsTrackAtItsTime) {
    ReleaseSim r({Entering("3602", "1105", 'F')}, 9, 58, 1,
                 "Lokomotivy\r\n/1000, 3602,,5001,1,0\r\n/1000,B,,5002,0,0\r\n"
                 "/1000,?????,,5003,0,0\r\n");
    OpenDiary(r);
    r.Until("0959");
    EXPECT_EQ(r.sim.track.stationTracks[1].Text(StationTrack::Field::Marks), "");
    r.Until("1000");
    // Lipník's box is marked as the locomotive comes, and the mark goes with the next look
    // of the station at its free entry section.
    NeighbourStation& lipnik = r.sim.track.neighbourStations[1];
    EXPECT_NE(lipnik.Get(NeighbourStation::Field::Flags) & kNeighbourEntryMark, 0);
    r.Until("1001");
    EXPECT_EQ(lipnik.Get(NeighbourStation::Field::Flags) & kNeighbourEntryMark, 0);
    EXPECT_EQ(r.sim.track.stationTracks[1].Text(StationTrack::Field::Marks), "*= 3602");
    EXPECT_EQ(r.sim.track.stationTracks[2].Text(StationTrack::Field::Marks), "*=    B");
    EXPECT_EQ(r.sim.track.trackSections[19].Get(TrackSection::Field::Colour), 12)
        << "track A1 is drawn occupied";
    const std::string diary = Diary(r);
    EXPECT_NE(diary.find("VE ST.KLH NA KOL.1 LOK.PRO 3602 Os DO OST"), std::string::npos) << diary;
    EXPECT_NE(diary.find("VE ST.KLH NA KOL.2 LOK.DO BRE"), std::string::npos) << diary;
    // A free engine (a banking engine) waits for any train: it names neither a train nor a
    // destination.
    EXPECT_EQ(r.sim.track.stationTracks[3].Text(StationTrack::Field::Marks), "*=?????");
    const std::string name = Trim(r.sim.track.stationTracks[3].Text(StationTrack::Field::Name));
    const std::string free = "VE ST.KLH NA KOL." + name.substr(1) + " LOK.";
    const auto at = diary.find(free);
    ASSERT_NE(at, std::string::npos) << diary;
    EXPECT_TRUE(diary.compare(at + free.size(), 1, "\r") == 0 ||
                diary.compare(at + free.size(), 1, "\n") == 0)
        << diary;
}

TEST(AnnounceLocomotives, AListWhoseEntriesAllHaveTheClockTimeIsGoneThroughOnce) {
    ReleaseSim r({Entering("3602", "1105", 'F')}, 9, 59, 1,
                 "/1000,B,,7001,0,0\r\n/1000,D,,7001,0,0\r\n/1000,E,,7001,0,0\r\n");
    ASSERT_EQ(r.sim.timetable.locomotives.size(), 3u);
    r.Until("1001");
    EXPECT_EQ(r.sim.track.sidings[1].Text(Siding::Field::Contents), "*=    E*=    D*=    B");
}

TEST(ReleaseTrains, TrainsAfterTheLastOfTheDayWaitForTheNextDay) {
    struct Case {
        std::vector<std::string> timetable;
        int hour, minute;
        std::string until;
        std::vector<std::string> expected;  // number@HHMM
    };
    const std::vector<Case> cases = {
        // The first train of the day lies less than twelve hours before the last one: it is
        // tomorrow's, not eleven hours late.
        {{Entering("3500", "1000", 'H'), Entering("3502", "2100", 'F')},
         20,
         50,
         "1000",
         {"3502@2055", "3500@0955"}},
        // Five minutes early over midnight.
        {{Entering("3504", "0003", 'G'), Entering("3506", "2358", 'F')},
         23,
         50,
         "0010",
         {"3506@2353", "3504@2358"}},
    };
    for (const Case& c : cases) {
        ReleaseSim r(c.timetable, c.hour, c.minute);
        std::vector<std::string> got;
        for (const Entered& e : RunUntil(r, c.until))
            got.push_back(e.number + "@" + e.time);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(r.sim.traffic.clockDay, 1);
    }
}

TEST(ReleaseTrains, AnEarlyTrainOverMidnightGetsNoDelay) {
    ReleaseSim r({Entering("3504", "0003", 'G'), Entering("3506", "2358", 'F')}, 23, 57);
    std::vector<int> delays;
    for (int i = 0; i < 600; ++i) {
        r.Second();
        if (const int t = r.TrainIn(test::kEntryBlockG); t != 0) {
            delays.push_back(static_cast<int>(r.sim.trains.table[t].Get(TF::Delay)));
            r.TakeAway(test::kEntryBlockG);
        }
    }
    EXPECT_EQ(delays, std::vector<int>{0});
}

}  // namespace
}  // namespace kelvor
