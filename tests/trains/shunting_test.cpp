// The shunting on the delivered area's station tracks: shunting movements started over
// their routes, locomotives and banking engines coupled to the trains beside them, the
// banking engine that may be uncoupled, the emergency shortening and the boarding check.
#include <gtest/gtest.h>

#include <string>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/train_commands.h"
#include "display/display_state.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "traffic/coupling.h"
#include "traffic/start_of_traffic.h"
#include "trains/score.h"
#include "trains/score_fixture.h"
#include "trains/shunting.h"
#include "trains/steps.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

struct Shunting : ::testing::Test {
    test::ScoredArea area;
    Sim& sim = area.sim;

    Shunting() {
        sim.run.FirstStart = false;
        sim.run.SimClock = 36000;
        sim.run.TimeHHMM = "1000";
        sim.run.TimeText = "10:00:00";
        ChangeScore(sim, 100);
    }

    int TrackNamed(std::string_view name) {
        const auto count = static_cast<int>(sim.track.stationTracks.Count());
        for (int i = 1; i <= count; ++i) {
            if (TrimRight(sim.track.stationTracks[i].Text(ST::Name)) == name) return i;
        }
        ADD_FAILURE() << "no station track " << name;
        return 0;
    }
    StationTrack& Track(int track) { return sim.track.stationTracks[track]; }
    TrackSection& Section(int track) {
        return sim.track.trackSections[IndexOf(Track(track).Link(2))];
    }
    std::string Marks(int track) { return Track(track).Text(ST::Marks); }
    TrainRecord& Record(int train) { return sim.trains.table[train]; }
    std::string TextOf(int train) { return Record(train).Text(TF::Text); }
    char At(int train, int position) { return TextAt(TextOf(train), position); }
    int Score() const { return sim.display.score.achieved; }
    std::string LastMessage() {
        const int n = sim.display.messageLines;
        return n == 0 ? std::string()
                      : Utf8FromCp1250(sim.display.messages.lines[static_cast<std::size_t>(n - 1)]);
    }
    std::string LastDiary() {
        const auto lines = area.Diary();
        return lines.empty() ? std::string() : lines.back();
    }
    std::string LastNotice() {
        const int n = sim.display.messages.noticeCount;
        return n == 0
                   ? std::string()
                   : Utf8FromCp1250(sim.display.messages.notices[static_cast<std::size_t>(n - 1)]);
    }

    // A train of the text standing on the track long enough to have stopped.
    int Stand(int track, const std::string& text, const std::string& marks, int units = 1) {
        const int t = AllocateTrain(sim, text);
        EXPECT_NE(t, 0);
        Record(t).Set(TF::TractionUnits, units);
        Track(track).Set(ST::Train, t);
        Track(track).SetText(ST::Marks, marks);
        Track(track).Set(ST::EntryTime, sim.run.SimClock - 1000);
        Track(track).Set(ST::RunInTime, 100);
        Section(track).Set(TS::Colour, ColourOf(StateColour::Occupied));
        Section(track).Set(TS::Flags, Section(track).Get(TS::Flags) & 0x0FFF);
        return t;
    }
};

std::string Text(std::string_view number, char direction, std::string_view length = "12",
                 char banking = ' ', std::string_view kind = "Pn") {
    return test::TrainText(number, kind, direction, "20", length, banking);
}

TEST_F(Shunting, AFreeEngineCouplesOnlyToATrainMarkedForCoupling) {
    const int a1 = TrackNamed("A1");
    // An "L" train runs to the left: its head is the left end of its mark.
    const int t = Stand(a1, Text("45678", 'L'), "*=?????@", 0);
    std::string text = TextOf(t);
    text[28] = 'O';
    Record(t).SetText(TF::Text, text);
    CouplingSteps(sim);
    EXPECT_EQ(Marks(a1), "*=?????@") << "no coupling without the mark for coupling";
    Record(t).Set(TF::Flags, Record(t).Get(TF::Flags) | kTrainTakesWaitingLoco);
    CouplingSteps(sim);
    EXPECT_EQ(Marks(a1), "@");
    EXPECT_EQ(At(t, train_text::kState2), 'P');
    EXPECT_EQ(Record(t).Get(TF::TractionUnits), 1);
    EXPECT_EQ(TextPart(TextOf(t), train_text::kLength, train_text::kLength + 1), "14");
    EXPECT_EQ(Record(t).Get(TF::Flags) & kTrainTakesWaitingLoco, 0);
    // length 14 / 6 + 2 + 2 minutes from 10:00
    EXPECT_EQ(Track(a1).Text(ST::DepartureText), "1006");
}

TEST_F(Shunting, ALocomotiveRunsRoundItsTrainAndCouplesAtTheOtherEnd) {
    const int a1 = TrackNamed("A1");
    const int t = Stand(a1, Text("45678", 'S'), "@", 1);
    // Off at the head ("S": right of the mark), round the train, and on at the new head.
    DetachLocomotive(sim, a1, true, true);
    EXPECT_EQ(Marks(a1), "@*=45678");
    EXPECT_EQ(At(t, train_text::kState2), 'O');
    // It does not couple again at once: the release timer gives it time to move away.
    CouplingSteps(sim);
    EXPECT_EQ(Marks(a1), "@*=45678");
    Track(a1).SetText(ST::Marks, "*=45678@");  // the run round over the shunting routes
    sim.run.SimClock += 1000;
    ReverseCommand(sim, a1);
    EXPECT_EQ(LastMessage(), "VLAK 45678 NEMÁ PŘIVĚŠENOU LOKOMOTIVU");
    std::string text = TextOf(t);
    text[22] = 'L';
    Record(t).SetText(TF::Text, text);
    // A locomotive of the train's own number couples without being asked.
    CouplingSteps(sim);
    EXPECT_EQ(Marks(a1), "@");
    EXPECT_EQ(At(t, train_text::kState2), 'P');
    EXPECT_EQ(Record(t).Get(TF::TractionUnits), 1);
}

TEST_F(Shunting, ABankingEngineCouplesAtTheRearAndMayBeUncoupledAtItsTrack) {
    const int a1 = TrackNamed("A1");
    // A train of direction "S" needs its banking engine at Kamenná Lhota ("A"); the engine
    // stands left of it, at its rear.
    const int t = Stand(a1, Text("55123", 'S', "30", 'A'), "*=OPER.@", 1);
    CouplingSteps(sim);
    EXPECT_EQ(Marks(a1), "@");
    EXPECT_EQ(At(t, train_text::kBanking), '1');
    EXPECT_EQ(At(t, train_text::kState), 'F');
    EXPECT_EQ(At(t, train_text::kState2), 'P');
    EXPECT_EQ(TextPart(TextOf(t), train_text::kLength, train_text::kLength + 1), "32");

    struct Case {
        std::uint16_t flags;
        char mark;
    };
    for (const Case c : {Case{kTrackBankingL, '1'}, Case{kTrackBankingS, '0'}}) {
        Track(a1).Set(ST::Flags, (Track(a1).Get(ST::Flags) & ~0x60) | c.flags);
        BankerStepAt(sim, a1);
        EXPECT_EQ(At(t, train_text::kBanking), c.mark) << c.flags;
    }
    EXPECT_EQ(LastNotice().substr(9), "U VL.55123 JE MOŽNO ODVĚSIT POSTRK.");
    DetachBanker(sim, a1, true);
    EXPECT_EQ(Marks(a1), "*=?????@");
    EXPECT_EQ(At(t, train_text::kBanking), ' ');
    EXPECT_EQ(TextPart(TextOf(t), train_text::kLength, train_text::kLength + 1), "30");
    DetachBanker(sim, a1, true);
    EXPECT_EQ(LastMessage(), "U VLAKU 55123 NENÍ MOŽNO ODVĚSIT POSTRK.");
}

TEST_F(Shunting, ATrainTooLongForItsTrackIsShortenedForTwentyPoints) {
    const int a1 = TrackNamed("A1");
    Section(a1).Set(TS::Length, 25);
    const int t = Stand(a1, Text("45678", 'S', "30"), "@");
    // Still running in: nothing but the request to wait.
    Track(a1).Set(ST::EntryTime, sim.run.SimClock - 50);
    EmergencyShortening(sim, a1, true);
    EXPECT_EQ(LastMessage(), "VYČKEJTE ZASTAVENÍ VLAKU.");
    EXPECT_EQ(TextPart(TextOf(t), train_text::kLength, train_text::kLength + 1), "30");
    EXPECT_EQ(Score(), 100);
    Track(a1).Set(ST::EntryTime, sim.run.SimClock - 1000);
    EmergencyShortening(sim, a1, true);
    EXPECT_EQ(TextPart(TextOf(t), train_text::kLength, train_text::kLength + 1), "23");
    EXPECT_EQ(Track(a1).Get(ST::OccupiedLength), 23);
    EXPECT_EQ(Score(), 80);
    EXPECT_EQ(LastMessage(), "NOUZOVĚ ZKRÁCEN VL.45678.");
    EXPECT_EQ(LastDiary(), "10:00:00>F5-NOUZOVE ZKRACEN VL.45678. (-20 b.)");
    // Now it fits: a second request costs nothing.
    EmergencyShortening(sim, a1, false);
    EXPECT_EQ(Score(), 80);
    EXPECT_EQ(area.Diary().size(), 1u);
}

TEST_F(Shunting, ATrainRunningInBetweenABoardingTrainAndTheBuildingEndangersItsPassengers) {
    // Kamenná Lhota's platforms: tracks 4, 1 and 2 seen from the building.
    const int a1 = TrackNamed("A1");
    const int a2 = TrackNamed("A2");
    std::string text = Text(" 5401", 'S', "10", ' ', "Os");
    text[29] = 'T';
    text += "A0203B0801";  // stands 3 minutes at Kamenná Lhota
    const int v = Stand(a2, text, "@");
    Record(v).Set(TF::Points, 50);
    const int w = PenaltyWeightOf(sim, v);
    ASSERT_GT(w, 0);
    // A train onto a track nearer the building than the boarding train: no danger.
    BoardingCheck(sim, a1);
    EXPECT_EQ(area.Points(v), 50);
    // The boarding train on track 1, a train onto track 2 beyond it: its passengers cross.
    Track(a2).Set(ST::Train, 0);
    Track(a2).SetText(ST::Marks, "");
    const int u = Stand(a1, text, "@");
    Record(u).Set(TF::Points, 50);
    BoardingCheck(sim, a2);
    EXPECT_EQ(LastMessage(), "OHROŽEN NÁSTUP U VL.5401.");
    EXPECT_EQ(area.Points(u), 50 - 2 * w);
    EXPECT_EQ(LastDiary(),
              "10:00:00>VE ST.KLH OHROZEN NASTUP U VL.5401 (-" + std::to_string(2 * w) + " b.)");
}

TEST_F(Shunting, AShuntingMovementStartsOnceItsItemIsAnnouncedAndItsTimeHasCome) {
    const int a1 = TrackNamed("A1");
    // The signal at A1's right end, facing right ("S"): its track behind is A1.
    int signal = 0;
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count && signal == 0; ++i) {
        const Signal& s = sim.track.signals[i];
        if (FirstLinkInDirection(s) == 5000 + a1 && !DirectionBitSet(s)) signal = i;
    }
    ASSERT_NE(signal, 0);
    const int section = SecondLinkInDirection(sim.track.signals[signal]);
    ASSERT_EQ(KindOf(section), CodeKind::kTrackSection);
    struct Case {
        std::string marks;
        std::string marked;
        int speed;
        bool groupAtSignal;
    };
    const Case cases[] = {
        {"*=OPER.+=S__05", "*=OPER.+>S__05", 8, true},
        {"+=L__05#=00009", "+=L__05#>00009", 6, false},
    };
    for (const Case& c : cases) {
        RouteSlot& slot = RouteSlotAt(sim, 'H', 1);
        slot = RouteSlot{};
        slot.text = ZeroPadNumber(section, 4) + ZeroPadNumber(5000 + TrackNamed("A2"), 4) +
                    std::string{static_cast<char>(signal), 20, 5};
        sim.track.signals[signal].Set(SG::RouteRef, 2001);
        sim.track.signals[signal].Set(SG::Aspect, ColourOf(StateColour::ShuntProceed));
        Track(a1).Set(ST::Train, 0);
        Track(a1).SetText(ST::Marks, c.marks);
        Track(a1).Set(ST::EntryTime, sim.run.SimClock - 2000);
        Track(a1).Set(ST::RunInTime, 100);
        Section(a1).Set(TS::Colour, ColourOf(StateColour::Occupied));
        sim.track.trackSections[IndexOf(section)].Set(TS::Colour, ColourOf(StateColour::Occupied));
        // A group at the signal's end that is not ready yet holds the start back.
        if (c.groupAtSignal) {
            Track(a1).Set(ST::ReadyTime, sim.run.SimClock + 600);
            ShuntStart(sim, 1000 + signal);
            EXPECT_EQ(Marks(a1), c.marks) << "the group waits for its ready time";
            EXPECT_EQ(slot.trainState, 0);
        }
        Track(a1).Set(ST::ReadyTime, sim.run.SimClock - 1);
        ShuntStart(sim, 1000 + signal);
        EXPECT_EQ(Marks(a1), c.marked);
        EXPECT_EQ(slot.trainState, 2);
        EXPECT_EQ(slot.speed, c.speed);
        EXPECT_GE(slot.startTime, sim.run.SimClock + 60);
    }
}

TEST_F(Shunting, AGroupCountsItsTripsToTheLocalPostAndLeavesWhenTheyAreDone) {
    // Dubnice's post: its start signal stands at the right end of DL_.
    LocalPost& post = sim.track.localPosts[1];
    const int track = TrackNamed("DL_");
    ASSERT_EQ(post.Get(LocalPost::Field::StartLink), 5000 + track);
    post.Set(LocalPost::Field::Flags, kPostConsent);
    post.Set(LocalPost::Field::Timer, kNever);
    Track(track).Set(ST::EntryTime, sim.run.SimClock - 10);
    // A group that has not been made ready keeps its length.
    Track(track).SetText(ST::Marks, "*=OPER.+=S__02");
    LocalPostStep(sim);
    EXPECT_EQ(post.Get(LocalPost::Field::Timer), kNever);
    Track(track).SetText(ST::Marks, "*=OPER.+=S1_02");
    const char* counted[] = {"*=OPER.+=S1_01", "*=OPER.+=S2_00"};
    for (const char* marks : counted) {
        LocalPostStep(sim);  // the next trip is timed
        const auto timer = post.Get(LocalPost::Field::Timer);
        EXPECT_TRUE(timer == sim.run.SimClock + 200 || timer == sim.run.SimClock + 250);
        sim.run.SimClock = static_cast<std::int32_t>(timer);
        LocalPostStep(sim);  // and counted
        EXPECT_EQ(Marks(track), marks);
        EXPECT_EQ(post.Text(LocalPost::Field::Display), "ZS");
    }
    LocalPostStep(sim);
    EXPECT_EQ(Marks(track), "*=OPER.");
    EXPECT_EQ(post.Text(LocalPost::Field::Display), "  ");
    EXPECT_NE(post.Get(LocalPost::Field::Flags) & kPostTrainBound, 0);
}

TEST_F(Shunting, AGroupCouplesTheVehiclesItWasSentToAndIsThenReadyToMove) {
    // Dubnice owns the service slots of its sidings D7 and D8.
    const int d1 = TrackNamed("D1");
    Track(d1).Set(ST::Train, 0);
    Track(d1).SetText(ST::Marks, "+=L__05*=OPER.");
    Section(d1).Set(TS::Colour, ColourOf(StateColour::Occupied));
    Section(d1).Set(TS::Flags, Section(d1).Get(TS::Flags) & 0x0FFF);
    Track(d1).Set(ST::ReadyTime, sim.run.SimClock + 600);
    Track(d1).SetText(ST::DepartureText, "1010");
    // Without a coupling target the group stays as it is.
    CouplingSteps(sim);
    EXPECT_EQ(Marks(d1), "+=L__05*=OPER.");
    sim.trains.couplingTarget = "*=OPER.";
    CouplingSteps(sim);
    EXPECT_EQ(Marks(d1), "+=L<_05");
    EXPECT_EQ(sim.display.serviceSlotFull[0], 50);
    EXPECT_EQ(sim.trains.couplingKept, "R.");
    EXPECT_EQ(Track(d1).Text(ST::DepartureText), "1010") << "not ready yet";
    sim.run.SimClock += 600;
    CouplingSteps(sim);
    EXPECT_EQ(Marks(d1), "+=L1_05");
    EXPECT_EQ(Track(d1).Get(ST::ReadyTime), kNever);
    EXPECT_EQ(Track(d1).Get(ST::EntryTime), sim.run.SimClock + 200);
    EXPECT_EQ(Trim(Track(d1).Text(ST::DepartureText)), "");
}

TEST_F(Shunting, ARouteLeadsATrainTheWrongWayWhenItsEndIsNotOnTheItinerary) {
    // Kamenná Lhota: A1 leads to Lipník and Březová ("FB"), A3 is where the branch trains
    // from Zálesná Ves end ("AG"); line 6004 runs to Březová, 6003 to Zálesná Ves.
    const int a1 = 5000 + TrackNamed("A1");
    const int a3 = 5000 + TrackNamed("A3");
    const auto through = [](char check) {
        std::string t = Text(" 5401", 'S');  // from Lipník over A to Březová and Dubnice
        t[10] = check;
        t[15] = 'F';
        t[16] = 'D';
        return t + "A0401B0602D0600";
    };
    std::string branch = Text(" 3905", 'L');  // from Zálesná Ves, ending at A
    branch[15] = 'G';
    branch[16] = 'A';
    branch[17] = 'A';
    branch += "A1015";
    struct Case {
        std::string text;
        int end;
        bool wrong;
    };
    const Case cases[] = {
        {through(' '), a1, false},
        {through(' '), a3, true},
        {through(' '), 6004, false},
        {through(' '), 6003, true},
        {through('!'), a3, false},        // the check cancelled
        {Text(" 5402", 'S'), a3, false},  // no itinerary to check against
        {branch, a3, false},
        {branch, a1, true},
    };
    for (const Case& c : cases) {
        const int t = AllocateTrain(sim, c.text);
        ASSERT_NE(t, 0);
        EXPECT_EQ(WrongDirection(sim, t, c.end), c.wrong) << c.text.substr(0, 5) << " " << c.end;
        ClearTrainSlot(sim, t);
    }
}

}  // namespace
}  // namespace kelvor
