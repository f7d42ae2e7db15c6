// Renumbering of a standing train and the reminders of a parked set's departure, on the
// delivered area with its timetable loaded and its due trains placed at 08:00.
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "display/display_state.h"
#include "layout/track_model.h"
#include "shell/run_variables.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/renumber.h"
#include "traffic/start_of_traffic.h"
#include "traffic/steps.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/train_placement.h"
#include "trains/train_event_items.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;

struct Renumbering : ::testing::Test {
    HeadlessPlatform platform;
    Sim sim{platform, std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", "04"};

    Renumbering() {
        sim.random.Seed(1);
        EXPECT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 1;
        SetStartTime(sim.run, 8, 0);
        EXPECT_TRUE(LoadTimetable(sim));
    }
    ~Renumbering() override { FreeTimetable(sim); }
    Renumbering(const Renumbering&) = delete;
    Renumbering& operator=(const Renumbering&) = delete;

    // The first station track on which a placed passenger train stands.
    int StandingTrack() {
        for (int i = 1; i <= static_cast<int>(sim.track.stationTracks.Count()); ++i) {
            const int t = static_cast<int>(sim.track.stationTracks[i].Get(ST::Train));
            if (t != 0 && Text(t)[0] == ' ') return i;
        }
        return 0;
    }
    int TrainOn(int track) {
        return static_cast<int>(sim.track.stationTracks[track].Get(ST::Train));
    }
    std::string Text(int train) { return sim.trains.table[train].Text(TF::Text); }
    std::string Number(int train) { return Text(train).substr(0, 5); }
    std::string Message() { return Utf8FromCp1250(sim.display.messages.lines[0]); }
    // A timetable number whose train is not in the area and that runs later in the day.
    std::string FreeNumber(std::string_view kind, char direction = ' ') {
        for (std::size_t i = 0; i < sim.timetable.file.LineCount(); ++i) {
            const std::string line = ReadTimetableLine(sim.timetable, i);
            if (line.size() < 20 || line.substr(11, kind.size()) != kind) continue;
            if (direction != ' ' && line[22] != direction) continue;
            if (line.substr(6, 4) < "1200" || line[15] == ' ') continue;
            if (!TrainPresent(sim, line.substr(0, 5))) return line.substr(0, 5);
        }
        return {};
    }
};

TEST_F(Renumbering, TheTrainIsFoundUnderItsNewNumberEverywhere) {
    const int track = StandingTrack();
    ASSERT_NE(track, 0);
    const int train = TrainOn(track);
    const std::string old = Number(train);
    const std::string fresh = FreeNumber("Os ");
    ASSERT_FALSE(fresh.empty());
    const char station = TrimRight(sim.track.stationTracks[track].Text(ST::Name))[0];

    RenumberTrain(sim, 3, fresh, "", track, false);
    EXPECT_EQ(TrainOn(track), train) << "the same train, the same track";
    EXPECT_EQ(Number(train), fresh);
    EXPECT_EQ(sim.trains.table[train].Get(TF::NumberPrefix), 3);
    EXPECT_EQ(Text(train)[15], station) << "it enters where it stands";
    EXPECT_TRUE(TrainPresent(sim, fresh));
    EXPECT_FALSE(TrainPresent(sim, old));
    // The information line and the event list name it so.
    const std::string info = Utf8FromCp1250(TrainInfoText(sim, train, track));
    EXPECT_NE(info.find("3" + Trim(fresh).insert(0, 5 - Trim(fresh).size(), '0')),
              std::string::npos)
        << info;
    EXPECT_NE(TrainEventItem(sim, train).find(Trim(fresh)), std::string::npos);
    // Its stop was judged again: the departure is that of the new line.
    EXPECT_EQ(Text(train)[28], 'Z') << "stop done";
}

// Taking a line of the other direction turns the train round, but that is no reversal of
// the dispatcher's: it costs nothing.
TEST_F(Renumbering, ALineOfTheOtherDirectionTurnsTheTrainWithoutPenalty) {
    const int track = StandingTrack();
    ASSERT_NE(track, 0);
    const int train = TrainOn(track);
    const char direction = Text(train)[22];
    const char other = direction == 'L' ? 'S' : 'L';
    sim.display.score.achieved = 50;
    RenumberTrain(sim, 0, FreeNumber("Os ", other), "", track, false);
    EXPECT_EQ(Text(train)[22], other);
    EXPECT_EQ(sim.display.score.achieved, 50);
}

TEST_F(Renumbering, ANumberAnotherTrainHasIsRefusedWhateverElseChanges) {
    const int track = StandingTrack();
    ASSERT_NE(track, 0);
    const int train = TrainOn(track);
    int other = 0;
    for (int i = 1; i <= static_cast<int>(sim.trains.table.Count()) && other == 0; ++i) {
        if (i != train && !SlotFree(sim.trains.table[i])) other = i;
    }
    ASSERT_NE(other, 0);
    const std::string before = Text(train);
    for (const std::string_view kind : {"", "Sp"}) {
        RenumberTrain(sim, 0, Number(other), kind, track, Text(train)[14] == 'z');
        EXPECT_EQ(Message(), "DUPLICITNÍ ČÍSLO VLAKU.") << kind;
        EXPECT_EQ(Text(train), before) << kind;
    }
    // With another prefix the number is free.
    sim.display.messages.lines[0].clear();
    RenumberTrain(sim, 5, Number(other), "", track, false);
    EXPECT_NE(Message(), "DUPLICITNÍ ČÍSLO VLAKU.");
}

// A number that only a line with an entry point names as its continuation: the train takes
// that line under the continuation's number, in the line's own direction when it names no
// turn.
TEST(RenumberingByContinuation, TakesTheLineUnderTheContinuationNumber) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    std::string line(145, ' ');
    line.replace(1, 5, "58090");
    line.replace(7, 4, "9999");
    line.replace(12, 3, "Pn ");
    line[16] = 'H';
    line[17] = 'A';
    line.replace(20, 2, "20");
    line[23] = 'L';
    line.replace(25, 2, "30");
    line.replace(39, 5, "59990");
    line.replace(44, 20, "E0300D0700B0700A0700");
    const std::string file = (dir / "GVD_04.DAT").string();
    test::WriteFile(file, test::ReadFile(file) + line + "\r\n");

    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "04"};
    sim.random.Seed(1);
    ASSERT_TRUE(LoadTopology(sim));
    sim.settings[Setting::DayOfWeek] = 1;
    SetStartTime(sim.run, 8, 0);
    ASSERT_TRUE(LoadTimetable(sim)) << Utf8FromCp1250(sim.timetable.loadError);
    int track = 0;
    for (int i = 1; i <= static_cast<int>(sim.track.stationTracks.Count()) && track == 0; ++i) {
        if (sim.track.stationTracks[i].Get(ST::Train) != 0) track = i;
    }
    ASSERT_NE(track, 0);
    const int train = static_cast<int>(sim.track.stationTracks[track].Get(ST::Train));
    RenumberTrain(sim, 0, "59990", "", track, false);
    const std::string text = sim.trains.table[train].Text(TF::Text);
    EXPECT_EQ(text.substr(0, 5), "59990");
    EXPECT_EQ(text.substr(38, 5), "     ") << "no continuation of its own";
    EXPECT_EQ(text[22], 'L');
    FreeTimetable(sim);
}

TEST_F(Renumbering, ANumberNotInTheTimetableChangesNothing) {
    const int track = StandingTrack();
    ASSERT_NE(track, 0);
    const int train = TrainOn(track);
    const std::string before = Text(train);
    RenumberTrain(sim, 0, "99998", "", track, false);
    EXPECT_EQ(Message(), "ZADANÉ ČÍSLO VLAKU NENÍ V GVD");
    EXPECT_EQ(Text(train), before);
}

TEST_F(Renumbering, AManipulationTrainKeepsItsMarkInFrontOfTheNewKind) {
    const int track = StandingTrack();
    ASSERT_NE(track, 0);
    const int train = TrainOn(track);
    std::string text = Text(train);
    text.replace(11, 4, "Mn  ");
    sim.trains.table[train].SetText(TF::Text, text);
    RenumberTrain(sim, 0, FreeNumber("Os "), "Sv", track, false);
    EXPECT_EQ(Text(train).substr(11, 4), "MSv ");
}

// A parked set for a train that leaves its station at 14:30: reminded at 14:15 in the
// notices, at 14:20 in the notices and the message line, once each.
TEST_F(Renumbering, AParkedSetIsRemindedFifteenAndTenMinutesBeforeItsDeparture) {
    int track = 0;
    for (int i = 1; i <= static_cast<int>(sim.track.stationTracks.Count()) && track == 0; ++i) {
        const StationTrack& k = sim.track.stationTracks[i];
        if (k.Get(ST::Train) == 0 && TrimRight(k.Text(ST::Name)).size() == 2 &&
            TrimRight(k.Text(ST::Name))[0] == 'A')
            track = i;
    }
    ASSERT_NE(track, 0);
    std::string text(143, ' ');
    text.replace(0, 5, " 3650");
    text.replace(6, 4, "1420");
    text.replace(11, 3, "Os ");
    text[22] = 'S';
    text.replace(43, 10, "A0505B0501");
    const int x = AllocateTrain(sim, text);
    ASSERT_NE(x, 0);
    sim.trains.table[x].SetChar(TF::LastStation, 'A');
    StationTrack& k = sim.track.stationTracks[track];
    k.SetText(ST::Marks, "#=" + ZeroPadNumber(x, 5));
    const std::string kol = TrimRight(k.Text(ST::Name)).substr(1);

    const auto at = [&](int h, int m) {
        SetStartTime(sim.run, h, m);
        SetNoticeStep(sim);
        SetNoticeStep(sim);
    };
    const auto notices = [&] { return static_cast<int>(sim.display.messages.noticeCount); };
    sim.display.messages.noticeCount = 0;
    sim.display.messages.lines[0].clear();
    at(14, 14);
    EXPECT_EQ(notices(), 0);
    at(14, 15);
    ASSERT_EQ(notices(), 1);
    EXPECT_EQ(Utf8FromCp1250(sim.display.messages.notices[0]),
              "14:15:00 15 MIN. DO ODJ.VL.3650 ZE ST.KLH. SV NA KOL." + kol);
    EXPECT_EQ(Message(), "") << "not yet in the message line";
    at(14, 16);
    at(14, 19);
    EXPECT_EQ(notices(), 1);
    at(14, 20);
    ASSERT_EQ(notices(), 2);
    EXPECT_EQ(Message(), "10 MIN. DO ODJ.VL.3650 ZE ST.KLH. SV NA KOL." + kol);
    at(14, 21);
    EXPECT_EQ(notices(), 2);

    // A train standing on the track besides the set: no reminders.
    SetStartTime(sim.run, 14, 0);
    SetNoticeStep(sim);
    k.Set(ST::Train, static_cast<std::uint16_t>(x));
    at(14, 15);
    EXPECT_EQ(notices(), 2);
}

}  // namespace
}  // namespace kelvor
