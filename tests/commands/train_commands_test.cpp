// The dispatcher's commands to standing trains on the delivered area: the target under the
// pointer, every refusal through its key with nothing changed, and what each command does
// to the train, the track, the score and the diary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/modifiers.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/train_commands.h"
#include "display/display_state.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "shell/key_commands.h"
#include "shell/keys.h"
#include "traffic/start_of_traffic.h"
#include "traffic/station_stops.h"
#include "trains/score.h"
#include "trains/score_fixture.h"
#include "trains/shunting.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

// Drives the commands for trains standing on a station track and checks what they leave behind in
// the simulation. Stand puts a train into the train table and on the track, then Key aims the
// pointer at the track's number box and sends the key, or a test calls the command function
// directly. The results are read back from the marks and times of the track, the text and fields
// of the train record, the last message, the score and the diary. The cases of one test share one
// Sim, so a loop that stands train after train has to clear the previous slot first.
constexpr int kTrack = 1;  // A1, a platform track of Lipnice with main signals at both ends

struct TrainCommands : ::testing::Test {
    test::ScoredArea area;
    // Refers into `area`, so `area` has to stay declared before it: members are initialised in the
    // order of their declaration.
    Sim& sim = area.sim;

    TrainCommands() {
        sim.run.FirstStart = false;
        // The clock number and the two time texts are set by hand and have to stay in step. The
        // tests below expect departures counted from this 10:00, such as "1004" for four minutes
        // later, and ready times counted from 36000.
        sim.run.SimClock = 36000;
        sim.run.TimeHHMM = "1000";
        sim.run.TimeText = "10:00:00";
    }

    StationTrack& Track(int track = kTrack) { return sim.track.stationTracks[track]; }
    TrackSection& Section(int track = kTrack) {
        // The track keeps a coded link to its section, not a plain index, so IndexOf has to take
        // the index out of the code before the section table is read.
        return sim.track.trackSections[IndexOf(Track(track).Link(2))];
    }
    TrainRecord& Record(int train) { return sim.trains.table[train]; }
    std::string TextOf(int train) { return Record(train).Text(TF::Text); }
    char At(int train, int position) { return TextAt(TextOf(train), position); }

    // A train of the text standing on the track for a while: its section occupied, its mark
    // in the occupancy text (`marks`), its head in long enough ago to have stopped.
    int Stand(const std::string& text, const std::string& marks = "@", int units = 1,
              int track = kTrack) {
        const int t = AllocateTrain(sim, text);
        // A slot number of 0 means that no train was allocated. The check is an EXPECT because a
        // fatal ASSERT can't be used in a method that returns a value.
        EXPECT_NE(t, 0);
        Record(t).Set(TF::TractionUnits, units);
        // This overwrites the train number the track had before, but the earlier train keeps its
        // slot in the table. A caller that stands a second train on the track clears the first
        // one's slot beforehand.
        Track(track).Set(ST::Train, t);
        Track(track).SetText(ST::Marks, marks);
        // The entry lies 1000 back against a run-in time of 100, so the train counts as stopped.
        // Tests of a train still moving overwrite this field after Stand has returned.
        Track(track).Set(ST::EntryTime, sim.run.SimClock - 1000);
        Track(track).Set(ST::RunInTime, 100);
        Section(track).Set(TS::Colour, ColourOf(StateColour::Occupied));
        return t;
    }

    // The key with its modifiers, the pointer on the track's number box.
    void Key(int key, int modifiers, int track = kTrack) {
        // Five to the right and one down is well inside the box, which reaches from 0 to 24 across
        // and from -2 to 5 down, as the number box test shows.
        sim.mouse.x = static_cast<int>(Track(track).Get(ST::X)) + 5;
        sim.mouse.y = static_cast<int>(Track(track).Get(ST::Y)) + 1;
        KeyCommand(sim, key, modifiers);
    }

    std::string LastMessage() {
        // This is a count, so the last line sits at n - 1. With no message yet, n - 1 would turn
        // into a huge index, hence the empty string for 0.
        const int n = sim.display.messageLines;
        return n == 0 ? std::string() : sim.display.messages.lines[static_cast<std::size_t>(n - 1)];
    }
    int Score() const { return sim.display.score.achieved; }
    std::string LastDiary() {
        const auto lines = area.Diary();
        return lines.empty() ? std::string() : lines.back();
    }
};

// A train text: number, kind, direction, top speed, length, banking mark.
std::string Text(std::string_view number, std::string_view kind = "Os", char direction = 'L',
                 std::string_view speed = "22", std::string_view length = "12",
                 char banking = ' ') {
    return test::TrainText(number, kind, direction, speed, length, banking);
}

TEST_F(TrainCommands, TheNumberBoxTakesThePointerInsideItsEdgesOnly) {
    const int x = static_cast<int>(Track().Get(ST::X));
    const int y = static_cast<int>(Track().Get(ST::Y));
    struct Case {
        int px, py;
        bool hit;
    };
    const Case cases[] = {
        {x - 2, y, false},      // two pixels left of the box
        {x - 1, y, false},      // its left edge itself
        {x, y, true},           //
        {x + 24, y, true},      // left edge plus 24 still in
        {x + 25, y, false},     //
        {x + 5, y - 3, false},  //
        {x + 5, y - 2, true},   //
        {x + 5, y + 5, true},   //
        {x + 5, y + 6, false},  //
    };
    for (const Case& c : cases) {
        sim.mouse.x = c.px;
        sim.mouse.y = c.py;
        // A miss is checked only as "not track 1", so the function may report no track or a
        // neighbouring one there.
        EXPECT_EQ(PointedStationTrack(sim) == kTrack, c.hit) << c.px - x << "," << c.py - y;
    }
}

// The train's mark and fourteen free engines: 99 characters, no room for another item.
std::string FullMarks() {
    std::string marks = "@";
    // One item is seven characters, "*=" and a five-character number, so the text grows to 1 + 14
    // * 7 = 99. One more engine would need 106.
    for (int i = 0; i < 14; ++i)
        marks += "*=OPER.";
    return marks;
}

TEST_F(TrainCommands, EveryRefusalThroughItsKeyShowsItsMessageAndChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::string marks;
        int units;
        int key, modifiers;
        std::string message;
        std::int32_t entryAgo = 1000;
        std::uint16_t sectionFlags = 0;
    };
    const std::vector<Case> cases = {
        {"detach while the train runs in", Text("1234"), "@", 2, vk::F8, kCtrl,
         std::string("VYČKEJTE ZASTAVENÍ VLAKU."_w), 1000, kSectionTrainRoute},
        {"detach a unit train's only unit", Text("1234", "Mot"), "@", 1, vk::F8, kCtrl,
         std::string("UCELENÁ JEDNOTKA - PŘÍKAZ NESPLNĚN"_w)},
        {"detach from a train without locomotive",
         [] {
             std::string t = Text("1234");
             // An 'O' at index 28 is how the text says that the train has no locomotive.
             // DetachLocomotive leaves the same letter in the second state when the last engine
             // goes.
             t[28] = 'O';
             return t;
         }(),
         "@", 1, vk::F8, kCtrl, std::string("VLAK BEZ LOK. - PŘÍKAZ NESPLNĚN"_w)},
        {"detach beside a full occupancy text", Text("1234"), FullMarks(), 2, vk::F8, kCtrl,
         std::string("PŘÍKAZ NESPLNĚN"_w)},
        {"attach without a locomotive", Text("1234"), "@", 1, vk::F9, kCtrl,
         std::string("CHYBNÝ PŘÍKAZ"_w)},
        {"attach a locomotive behind the train", Text("1234"), "@*=OPER.", 1, vk::F9, kCtrl,
         std::string("CHYBNÝ PŘÍKAZ"_w)},
        {"attach an engine waiting for another train", Text("1234"), "*=55555@", 1, vk::F9, kCtrl,
         std::string("CHYBNÝ PŘÍKAZ"_w)},
        {"attach to a train with two units", Text("1234"), "*=OPER.@", 2, vk::F9, kCtrl,
         std::string("V ČELE VLAKU JIŽ VÍCE HN.VOZIDEL, PŘÍKAZ NESPLNĚN"_w)},
        {"reverse 340 units after the entry", Text("1234"), "@", 1, vk::F5, kAlt,
         std::string("VYČKEJTE ZASTAVENÍ VLAKU."_w), 340},
        {"reverse a train without locomotive",
         [] {
             std::string t = Text(" 1234");
             t[28] = 'O';
             return t;
         }(),
         "@", 1, vk::F5, kAlt, std::string("VLAK 1234 NEMÁ PŘIVĚŠENOU LOKOMOTIVU"_w)},
        {"end a trip of a train that is none", Text("1234"), "@", 1, vk::F8, 0,
         std::string("U VLAKU 1234 NENÍ ZMĚNA MOŽNÁ."_w)},
        {"uncouple a banker the train has not", Text("1234"), "@", 1, vk::F8, kAlt,
         std::string("U VLAKU 1234 NENÍ MOŽNO ODVĚSIT POSTRK."_w)},
        {"uncouple the banker of a train still stopping", Text("1234", "Os", 'L', "22", "12", '0'),
         "@", 1, vk::F8, kAlt, std::string("VYČKEJTE ZASTAVENÍ VLAKU."_w), 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
        Stand(c.text, c.marks, c.units);
        // Has to follow Stand, which sets an entry 1000 back. With the run-in time of 100
        // unchanged, an entry 340 back is still refused for a reversal and one 250 back for
        // uncoupling the banker.
        Track().Set(ST::EntryTime, sim.run.SimClock - c.entryAgo);
        // Keeps the data bits of the section and replaces the rest, so the train route flag of the
        // first case doesn't carry over and refuse the later ones for the wrong reason.
        Section().Set(TS::Flags, (Section().Get(TS::Flags) & kSectionDataBits) | c.sectionFlags);
        // Whole copies of both tables, taken after the setup and before the key. A refused command
        // that touched any train or any station track, not just this one, would show up in the
        // comparison.
        const auto trains = sim.trains.table;
        const auto tracks = sim.track.stationTracks;
        const int score = Score();
        Key(c.key, c.modifiers);
        // Messages are held in code page 1250. Both sides are converted to UTF-8 so that a failed
        // comparison prints readable Czech.
        EXPECT_EQ(Utf8FromCp1250(LastMessage()), Utf8FromCp1250(c.message));
        EXPECT_TRUE(sim.trains.table == trains);
        EXPECT_TRUE(sim.track.stationTracks == tracks);
        EXPECT_EQ(Score(), score);
    }
}

TEST_F(TrainCommands, CommandsOnATrackWhoseMarkHasNoTrainDoNothing) {
    // A "@" whose train could not be allocated: the track records train 0.
    Track().SetText(ST::Marks, "*=OPER.@");
    // With the section occupied and an engine in front of the "@", the track looks ready for a
    // command, and the train number 0 is what is left to stop it.
    Section().Set(TS::Colour, ColourOf(StateColour::Occupied));
    const auto tracks = sim.track.stationTracks;
    for (const auto& [key, modifiers] : std::vector<std::pair<int, int>>{
             {vk::F5, kCtrl}, {vk::F5, kAlt}, {vk::F8, 0}, {vk::F8, kAlt}}) {
        Key(key, modifiers);
    }
    ParkTrain(sim, kTrack);
    AttachLocomotive(sim, kTrack);
    EXPECT_TRUE(sim.track.stationTracks == tracks);
    EXPECT_EQ(Score(), 0);
}

TEST_F(TrainCommands, CancellingTheDirectionCheckCostsTwentyPointsOnce) {
    // Starts from 100 so that the deduction can be read off directly: 100 - 20 = 80, and still 80
    // after the second key.
    ChangeScore(sim, 100);
    const int t = Stand(Text(" 1234"));
    Key(vk::F5, kCtrl);
    EXPECT_EQ(At(t, train_text::kDirectionCheck), '!');
    EXPECT_EQ(Score(), 80);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "ZRUŠENA KONTROLA SMĚRU U VL.1234.");
    // The diary line is the clock time, the message without its accents and the points in
    // brackets.
    EXPECT_EQ(LastDiary(), "10:00:00>ZRUSENA KONTROLA SMERU U VL.1234. (-20 b.)");
    Key(vk::F5, kCtrl);
    EXPECT_EQ(Score(), 80);
    // One line in all: neither the 100 points given at the start nor the second key press wrote an
    // entry.
    EXPECT_EQ(area.Diary().size(), 1u);
}

TEST_F(TrainCommands, AReversalTurnsTheTrainKeepsItsSpeedAsideAndCostsTwentyFivePoints) {
    ChangeScore(sim, 100);
    const int t = Stand(Text(" 1234", "Os", 'L', "32"));
    // 350 after the entry is accepted, while 340 is refused in the table of refusals, both with a
    // run-in time of 100. The limit for a reversal lies between the two.
    Track().Set(ST::EntryTime, sim.run.SimClock - 350);
    Key(vk::F5, kAlt);
    EXPECT_EQ(At(t, train_text::kDirection), 'S');
    // A turned train is held to 08, and its own speed goes into a separate single character. The
    // '1' together with that character is what lets the next reversal recognise a turn back: L 32
    // becomes S 08 with '1', then L 32 with both marks blank.
    EXPECT_EQ(TextPart(TextOf(t), 20, 21), "08");
    EXPECT_EQ(At(t, train_text::kNoHalts), '1');
    EXPECT_NE(At(t, train_text::kKeptTopSpeed), ' ');  // 32 m/s is kept, not a blank
    EXPECT_EQ(Score(), 75);
    EXPECT_EQ(LastDiary(), "10:00:00>ZMENA SMERU U VL.1234. (-25 b.)");
    // Turned back, it runs at its own speed again.
    Key(vk::F5, kAlt);
    EXPECT_EQ(At(t, train_text::kDirection), 'L');
    EXPECT_EQ(TextPart(TextOf(t), 20, 21), "32");
    EXPECT_EQ(At(t, train_text::kNoHalts), ' ');
    EXPECT_EQ(At(t, train_text::kKeptTopSpeed), ' ');
    EXPECT_EQ(Score(), 50);
}

TEST_F(TrainCommands, TheQuietReversalKeepingTheDirectionMarksAPushedTrain) {
    const int t = Stand(Text("1234", "Os", 'S', "22"));
    // The first flag keeps the direction and the second makes the reversal quiet, without points
    // or a diary line. The mark is then '2' instead of the '1' of a train that was really turned,
    // while the speed drops to 08 in both cases.
    ReverseTrain(sim, t, true, true);
    EXPECT_EQ(At(t, train_text::kDirection), 'S');
    EXPECT_EQ(At(t, train_text::kNoHalts), '2');
    EXPECT_EQ(TextPart(TextOf(t), 20, 21), "08");
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(area.Diary().empty());
}

TEST_F(TrainCommands, AReversalKeepsTheSpeedOfUnitTrainsTripsAndTrainsWithAFirstNoHaltsMark) {
    struct Case {
        std::string text;
        std::string speedAfter;
        char noHaltsAfter;
    };
    std::string noHalts = Text("1234");
    noHalts[23] = '1';  // the timetable's own "no halts counted"
    const Case cases[] = {
        {Text("1234", "Mot"), "22", ' '},
        {Text("71234", "Lv"), "22", ' '},
        {Text("1234", "Os", 'L', "22", "12", '1'), "22", ' '},
        {noHalts, "08", '1'},  // no speed was kept, so none is given back
    };
    for (const Case& c : cases) {
        const int t = AllocateTrain(sim, c.text);
        // The direction flag is false here, so L turns to S, unlike in the test of the pushed
        // train. The train stands on no track, which the quiet form allows.
        ReverseTrain(sim, t, false, true);
        EXPECT_EQ(At(t, train_text::kDirection), 'S') << c.text;
        EXPECT_EQ(TextPart(TextOf(t), 20, 21), c.speedAfter) << c.text;
        EXPECT_EQ(At(t, train_text::kNoHalts), c.noHaltsAfter) << c.text;
        ClearTrainSlot(sim, t);
    }
}

TEST_F(TrainCommands, ReversingATrainReadyToLeavePutsItsDepartureOff) {
    struct Case {
        std::string kind;
        std::string departure;
        char state2;
    };
    for (const Case& c : {Case{"Os", "1003", '3'}, Case{"Mot", "1006", 'Z'}}) {
        ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
        std::string text = Text("1234", c.kind);
        // 'T' at index 27 is the state of a train ready to leave. The reversal takes it back to
        // 'F' and sets a new departure counted from 10:00: three minutes later for "Os", six for
        // the unit train "Mot".
        text[27] = 'T';
        const int t = Stand(text);
        Key(vk::F5, kAlt);
        EXPECT_EQ(Track().Text(ST::DepartureText), c.departure) << c.kind;
        EXPECT_EQ(At(t, train_text::kState), 'F');
        EXPECT_EQ(At(t, train_text::kState2), c.state2);
    }
}

TEST_F(TrainCommands, AReversalMakesTheStartOverAClearedExitRouteBeDecidedAgain) {
    const int t = Stand(Text("1234"));
    const int exitSignal = Track().Link(1);
    // Fatal on purpose: the index of a link of another kind would pick an unrelated entry of the
    // signal table below.
    ASSERT_EQ(KindOf(exitSignal), CodeKind::kSignal);
    Signal& s = sim.track.signals[IndexOf(exitSignal)];
    s.Set(Signal::Field::Aspect, ColourOf(StateColour::TrainProceed));
    // The reference has to lead to the 'V' slot 3 filled below, because the reversal finds the
    // route to reset through the exit signal.
    s.Set(Signal::Field::RouteRef, 1003);
    RouteSlot& slot = RouteSlotAt(sim, 'V', 3);
    slot.text = "x";
    slot.trainState = 2;
    // Comes before the key command and keeps the direction, so the train still faces this signal
    // when the second reversal is made. That one puts the state of the slot from 2 back to 0.
    ReverseTrain(sim, t, true, true);  // a quiet reversal leaves the start alone
    EXPECT_EQ(slot.trainState, 2);
    Key(vk::F5, kAlt);
    EXPECT_EQ(slot.trainState, 0);
}

TEST_F(TrainCommands, DetachingALocomotiveLeavesItBesideTheTrain) {
    struct Case {
        char direction;
        int units;
        bool ownNumber;
        std::string marks;
        char state2;
        std::string departure;
    };
    const Case cases[] = {
        {'L', 2, false, "*=OPER.@", 'P', "1004"},
        {'S', 2, false, "@*=OPER.", 'P', "1004"},
        {'L', 1, true, "*= 1234@", 'O', "    "},
    };
    for (const Case& c : cases) {
        ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
        // Blanked in each round because the last case expects the departure to stay untouched.
        // Otherwise the "1004" of the round before would still stand there.
        Track().SetText(ST::DepartureText, "    ");
        const int t = Stand(Text(" 1234", "Os", c.direction), "@", c.units);
        DetachLocomotive(sim, kTrack, true, c.ownNumber);
        // The engine is set down at the head of the train: in front of "@" for direction L, behind
        // it for S. With the own-number flag it keeps the train's number, " 1234", instead of
        // becoming a free "OPER." engine.
        EXPECT_EQ(Track().Text(ST::Marks), c.marks);
        EXPECT_EQ(Record(t).Get(TF::TractionUnits), c.units - 1);
        EXPECT_EQ(At(t, train_text::kState), 'F');
        EXPECT_EQ(At(t, train_text::kState2), c.state2);
        EXPECT_EQ(Track().Text(ST::DepartureText), c.departure);
        EXPECT_EQ(Track().Get(ST::ReadyTime), sim.run.SimClock + 900);
    }
    // The menu's command on a train with one unit does not take its only locomotive.
    ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
    Stand(Text("1234"));
    // The same single unit as in the last case above, but without the own-number flag. That flag
    // alone decides whether the only locomotive may be taken off.
    DetachLocomotive(sim, kTrack, true, false);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "PŘÍKAZ NESPLNĚN");
    EXPECT_EQ(Track().Text(ST::Marks), "@");
}

TEST_F(TrainCommands, AnEngineStandingAtTheHeadIsMarkedForCoupling) {
    struct Case {
        char direction;
        std::string marks;
    };
    // The head is left of "@" for L and right of it for S. The three engines are the kinds that
    // LocomotiveCanWorkTrain accepts: a free one, an unnumbered one and one with the train's own
    // number.
    for (const Case& c : {Case{'L', "*=OPER.@"}, Case{'S', "@*=?????"}, Case{'L', "*= 1234@"}}) {
        ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
        const int t = Stand(Text(" 1234", "Os", c.direction), c.marks, 1);
        Key(vk::F9, kCtrl);
        EXPECT_NE(Record(t).Get(TF::Flags) & kTrainTakesWaitingLoco, 0u) << c.marks;
    }
    // "@" at the very start of the text has nothing before it for an "L" train.
    ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
    const int t = Stand(Text("1234"), "@", 1);
    Track().SetText(ST::Marks, "@*=OPER.");
    Key(vk::F9, kCtrl);
    EXPECT_EQ(Record(t).Get(TF::Flags) & kTrainTakesWaitingLoco, 0u);
}

TEST_F(TrainCommands, TheRuleOfAnEngineForATrain) {
    const std::string train = Text(" 1234");
    EXPECT_TRUE(LocomotiveCanWorkTrain(" 1234", train));
    EXPECT_TRUE(LocomotiveCanWorkTrain("?????", train));
    EXPECT_TRUE(LocomotiveCanWorkTrain("OPER.", train));
    EXPECT_FALSE(LocomotiveCanWorkTrain(" 1235", train));
    // An empty number has to fail explicitly in effect: compared as a mere prefix, it would fit
    // every train.
    EXPECT_FALSE(LocomotiveCanWorkTrain("", train));
}

TEST_F(TrainCommands, ParkingKeepsTheTrainOnTheTrackAndTimesTheNextParking) {
    const int first = Stand(Text("1234"));
    ParkTrain(sim, kTrack);
    // The "@" turns into "#=" and the slot number in five digits. The four fixed zeros hold while
    // the slot number has one digit, as it does for the first trains of a fresh table.
    EXPECT_EQ(Track().Text(ST::Marks), "#=0000" + std::to_string(first));
    EXPECT_EQ(Track().Get(ST::Train), 0);
    EXPECT_NE(Record(first).Get(TF::Flags) & kTrainParked, 0u);
    EXPECT_EQ(Trim(Track().Text(ST::ParkedTrainTimer)), "400");  // no parking before
    EXPECT_EQ(Trim(Track().Text(ST::ParkingTime)), "36000");
    // A second train parked 300 units later: 1800 minus the time since.
    sim.run.SimClock += 300;
    // Put on the track by hand, because Stand would replace the marks with "@" and the first
    // parked train would be lost from them.
    const int second = AllocateTrain(sim, Text("2345"));
    Track().Set(ST::Train, second);
    Track().SetText(ST::Marks, Track().Text(ST::Marks) + "@");
    ParkTrain(sim, kTrack);
    EXPECT_EQ(Trim(Track().Text(ST::ParkedTrainTimer)), "1500");
    EXPECT_EQ(Track().Text(ST::Marks),
              "#=0000" + std::to_string(first) + "#=0000" + std::to_string(second));
}

TEST_F(TrainCommands, ParkingRefusals) {
    std::string noLoco = Text("1234");
    noLoco[28] = 'O';
    Stand(noLoco);
    ParkTrain(sim, kTrack);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "CHYBNÝ PŘÍKAZ. VLAK BEZ LOKOMOTIVY.");
    ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
    Stand(Text("1234"));
    Track().Set(ST::EntryTime, sim.run.SimClock - 50);  // still running in
    ParkTrain(sim, kTrack);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "CHYBNÝ PŘÍKAZ");
    EXPECT_EQ(Track().Text(ST::Marks), "@");
}

TEST_F(TrainCommands, ParkedTrainsKeepAFreeSlotEachInReserve) {
    const int t = Stand(Text("1234"));
    // Trains parked elsewhere until the free slots no longer outnumber them.
    int free = static_cast<int>(sim.trains.table.Count()) - 1;
    int parked = 0;
    for (TrainRecord& r : sim.trains.table) {
        if (free <= parked) break;
        if (!SlotFree(r)) continue;
        r.SetText(TF::Text, Text("9999"));
        r.Set(TF::Flags, kTrainSlotMark | kTrainParked);
        --free;
        ++parked;
    }
    ParkTrain(sim, kTrack);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "CHYBNÝ PŘÍKAZ");
    EXPECT_EQ(Track().Get(ST::Train), t);
    // One slot more and the train is parked.
    for (TrainRecord& r : sim.trains.table) {
        // The standing train has no parked flag, so the loop passes over it and frees one of the
        // records filled in above.
        if ((r.Get(TF::Flags) & kTrainParked) == 0) continue;
        ClearTrainRecord(r);
        break;
    }
    ParkTrain(sim, kTrack);
    EXPECT_EQ(Track().Get(ST::Train), 0);
}

TEST_F(TrainCommands, ResumingTakesTheLatestParkedTrainWithItsDepartureRecomputed) {
    // Two parked trains calling here: one left at 09:50, the other leaves at 10:20.
    const char here = Track().Text(ST::Name).front();
    const auto cells = [&](const std::string& time) {
        std::string text = Text("1234");
        // The departure follows from these cells and the dwell in the stop entry: "0948" and two
        // minutes give 09:50, "1018" gives 10:20. The stop entries begin at index 43, so the text
        // is brought to exactly that length before one is added.
        text.replace(6, 4, time);
        text[15] = here;
        text.resize(43, ' ');
        // "X" + run minutes + dwell minutes, as the timetable writes a stop.
        text += std::string(1, here) + "0002";
        return text;
    };
    const int early = AllocateTrain(sim, cells("0948"));
    const int late = AllocateTrain(sim, cells("1018"));
    Section().Set(TS::Colour, ColourOf(StateColour::Occupied));
    Track().SetText(ST::Marks, "#=0000" + std::to_string(early) + "#=0000" + std::to_string(late));
    // Sets the whole flag word, so the slot mark has to be given along with the parked flag.
    Record(late).Set(TF::Flags, kTrainSlotMark | kTrainParked);
    ResumeParkedTrain(sim, kTrack);
    EXPECT_EQ(Track().Get(ST::Train), late);
    // The last "#" item of the text is taken and becomes "@" in its place, while the train parked
    // earlier stays in front of it.
    EXPECT_EQ(Track().Text(ST::Marks), "#=0000" + std::to_string(early) + "@");
    EXPECT_EQ(Track().Text(ST::DepartureText), "1020");  // its own, far enough away
    EXPECT_EQ(At(late, train_text::kState), 'F');
    EXPECT_EQ(At(late, train_text::kState2), 'Z');
    EXPECT_EQ(Record(late).Get(TF::Flags) & kTrainParked, 0u);
    EXPECT_EQ(Record(late).Get(TF::PositionCode), 5000 + kTrack);
    EXPECT_EQ(Record(late).Char(TF::LastStation), here);
    EXPECT_EQ(Trim(Track().Text(ST::ParkedTrainTimer)), "10");
    EXPECT_GE(Track().Get(ST::ReadyTime), sim.run.SimClock + 400);
    EXPECT_LT(Track().Get(ST::ReadyTime), sim.run.SimClock + 550);

    // The other one is late: it gets 5 minutes from now and its delay.
    Track().Set(ST::Train, 0);
    Track().SetText(ST::Marks, "#=0000" + std::to_string(early));
    ResumeParkedTrain(sim, kTrack);
    EXPECT_EQ(Track().Get(ST::Train), early);
    EXPECT_EQ(Track().Text(ST::DepartureText), "1005");
    // The delay is counted from the timetable's 09:50 to the present 10:00, not to the new
    // departure at 10:05, and it is recorded as the entry delay too.
    EXPECT_EQ(Record(early).Get(TF::Delay), 10);
    EXPECT_EQ(Record(early).Get(TF::EntryDelay), 10);
}

TEST_F(TrainCommands, AResumedTrainWithoutATimeGetsItsLeadByItsNumber) {
    struct Case {
        std::string number;
        std::string departure;
    };
    for (const Case& c : {Case{"1234", "1005"}, Case{"31234", "1003"}}) {
        std::string text = Text(c.number);
        // "9999" is no time of day, so there is no departure to work out and the delay stays
        // unknown. The train leaves a fixed lead after 10:00 instead: five minutes for 1234, three
        // for the five-digit 31234.
        text.replace(6, 4, "9999");
        const int t = AllocateTrain(sim, text);
        Track().Set(ST::Train, 0);
        Track().SetText(ST::Marks, "#=" + ZeroPadNumber(t, 5));
        Section().Set(TS::Colour, ColourOf(StateColour::Occupied));
        ResumeParkedTrain(sim, kTrack);
        EXPECT_EQ(Track().Get(ST::Train), t) << c.number;
        EXPECT_EQ(Track().Text(ST::DepartureText), c.departure) << c.number;
        EXPECT_EQ(Record(t).Get(TF::Delay), kUnknownDelay);
        ClearTrainSlot(sim, t);
    }
    // Nothing parked: refused.
    Track().Set(ST::Train, 0);
    Track().SetText(ST::Marks, "*=OPER.");
    ResumeParkedTrain(sim, kTrack);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "CHYBNÝ PŘÍKAZ");
}

TEST_F(TrainCommands, ALightEngineAtTheEndOfItsTripStandsAsALocomotiveAgain) {
    const char here = Track().Text(ST::Name).front();
    std::string text = Text("71234", "Lv");
    // These five characters hold the number of the engine itself. It shows up in the marks as
    // "*=54321" once the trip is over, in place of the trip number 71234.
    text.replace(38, 5, "54321");
    text.resize(43, ' ');
    text += std::string(1, here) + "0500";
    const int t = Stand(text);
    // Read before the key, because ending the trip frees the slot and the record can't be asked
    // afterwards. The points of the train are credited in full, from a score of 0.
    const int points = static_cast<int>(Record(t).Get(TF::Points));
    Key(vk::F8, 0);
    EXPECT_EQ(Track().Text(ST::Marks), "*=54321");
    EXPECT_EQ(Track().Get(ST::Train), 0);
    EXPECT_TRUE(SlotFree(Record(t)));
    EXPECT_EQ(Score(), points);

    // A trip with a second engine leaves that one standing beside it first.
    const int twice = Stand(text, "@", 2);
    Key(vk::F8, 0);
    EXPECT_EQ(Track().Text(ST::Marks), "*=OPER.*=54321");
    EXPECT_TRUE(SlotFree(Record(twice)));
}

TEST_F(TrainCommands, ALightEngineElsewhereEndsItsTripOnFiveDrawsInEleven) {
    std::string text = Text("71234", "Lv");
    text.resize(43, ' ');
    text += "Q0500";  // a last station that is not this one
    int changed = 0;
    constexpr int kTries = 1100;
    for (int i = 0; i < kTries; ++i) {
        const int t = Stand(text);
        ChangeTrain(sim, kTrack, true);
        if (SlotFree(Record(t))) {
            ++changed;
            EXPECT_EQ(Track().Text(ST::Marks), "*=?????");
        } else {
            EXPECT_EQ(Utf8FromCp1250(LastMessage()), "U VLAKU 71234 NENÍ ZMĚNA MOŽNÁ.");
            // A refused train keeps its slot, and without this the roughly 600 refusals would pile
            // up in the table. A train that ended its trip has already freed its own.
            ClearTrainSlot(sim, t);
        }
    }
    // 1100 is a multiple of 11, so the expected count is exactly 500. The spread of such a draw is
    // about 16.5, so the margin of 60 is more than three and a half times that.
    EXPECT_NEAR(changed, kTries * 5 / 11, 60);
}

TEST_F(TrainCommands, UncouplingTheBankerShortensTheTrainAndLeavesTheEngineAtTheRear) {
    struct Case {
        char direction;
        std::string length;
        char state2;
        std::string lengthAfter;
        std::string marks;
        char state2After;
    };
    const Case cases[] = {
        {'L', "24", ' ', "22", "@*=?????", '2'},
        {'S', "01", ' ', "00", "*=?????@", '2'},
        {'L', "12", 'O', "10", "@*=?????", 'O'},  // no locomotive: it still has none
    };
    for (const Case& c : cases) {
        ClearTrainSlot(sim, static_cast<int>(Track().Get(ST::Train)));
        std::string text = Text("1234", "Os", c.direction, "22", c.length, '0');
        text[28] = c.state2;
        const int t = Stand(text);
        Key(vk::F8, kAlt);
        // The banker counts for two units of length: 24 becomes 22 and 12 becomes 10. A length of
        // 01 stops at 00 and doesn't go negative.
        EXPECT_EQ(TextPart(TextOf(t), 25, 26), c.lengthAfter);
        EXPECT_EQ(At(t, train_text::kBanking), ' ');
        EXPECT_EQ(At(t, train_text::kState), 'F');
        EXPECT_EQ(At(t, train_text::kState2), c.state2After);
        // The banker is left at the rear, the opposite side from a detached locomotive: behind "@"
        // for L, in front of it for S.
        EXPECT_EQ(Track().Text(ST::Marks), c.marks);
        EXPECT_EQ(Track().Text(ST::DepartureText), "1002");
    }
}

TEST_F(TrainCommands, ATrainEndingWithItsBankerLeavesItBehindAtItsEndStation) {
    const char here = Track().Text(ST::Name).front();
    std::string text = Text("1234", "Os", 'L', "22", "20", '1');
    text[16] = here;  // its end station
    text[17] = here;  // and the station that checks its length
    const int t = Stand(text);
    Track().SetText(ST::ArrivalText, "    ");
    // No key is involved: the arrival at the end station uncouples the banker by itself, with the
    // same two units off the length, 20 to 18, and the engine left behind the L train.
    TerminusArrival(sim, kTrack, 'A');
    EXPECT_EQ(At(t, train_text::kBanking), ' ');
    EXPECT_EQ(TextPart(TextOf(t), 25, 26), "18");
    EXPECT_EQ(Track().Text(ST::Marks), "@*=?????");
}

TEST_F(TrainCommands, TheBankerStaysWhileTheExitRouteIsSet) {
    Stand(Text("1234", "Os", 'L', "22", "12", '0'));
    bool found = false;
    for (std::size_t i = 1; i <= sim.track.signals.Count(); ++i) {
        Signal& s = sim.track.signals[static_cast<std::int64_t>(i)];
        // Picks the signals whose second link in their direction is this track's section, and sets
        // each of them to proceed as if a departure route were set.
        if (SecondLinkInDirection(s) != Track().Link(2)) continue;
        s.Set(Signal::Field::Aspect, ColourOf(StateColour::TrainProceed));
        found = true;
    }
    // Without such a signal in the layout no exit route would be set, and a failure further down
    // would wrongly point to the command.
    ASSERT_TRUE(found);
    const auto tracks = sim.track.stationTracks;
    Key(vk::F8, kAlt);
    EXPECT_EQ(Utf8FromCp1250(LastMessage()), "NEJPRVE ZRUŠTE ODJEZDOVOU CESTU!");
    EXPECT_TRUE(sim.track.stationTracks == tracks);
}

}  // namespace
}  // namespace kelvor
