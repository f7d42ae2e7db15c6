// The keys over the line: F3 lists the trains that will enter over the line track under the
// pointer, a digit sends the train a neighbour station offers to another track of its line.
//
// On the delivered area line track 1 ("F2A") leads from Lipník, whose entry definition
// "S001" names its first block: its trains enter at "F". Line track 2 ("F1A") has no
// neighbour station and no station names its blocks: the entry letter is the third of its
// name, "A". Line track 3 ("A G") has no entry flags. Lipník (neighbour station 1) offers
// its trains in the box at (4, 104).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/interlocking_test_util.h"
#include "layout/track_model.h"
#include "shell/key_commands.h"
#include "shell/keys.h"
#include "shell/line_keys.h"
#include "test_support.h"
#include "traffic/neighbour_stations.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"

namespace kelvor {
namespace {

using NS = NeighbourStation::Field;

constexpr int kLipnik = 1;
constexpr int kZalesna = 2;

std::string Train(std::string_view number, std::string_view time, char entry = 'F') {
    return test::TrainLine{.number = number,
                           .time = time,
                           .kind = "Os ",
                           .entry = entry,
                           .end = 'H',
                           .direction = 'S',
                           .itinerary = "A0501"}
        .Text();
}

// The delivered area at 08:00 with a timetable of its own; every train runs and none is
// late unless a test says so.
struct LineKeys : test::AreaSim {
    test::TempDir dir;

    explicit LineKeys(const std::vector<std::string>& trains) {
        sim.dir = dir.path();
        test::WriteFile(dir / "situ04.txt", "");
        test::WriteTimetable(dir.path(), "04", trains);
        SetStartTime(sim.run, 8, 0);
        if (!LoadTimetable(sim)) ADD_FAILURE() << Utf8FromCp1250(sim.timetable.loadError);
        for (TimetableIndexEntry& e : sim.timetable.index) {
            e.delay = 0;
            e.runs = 1;
        }
        sim.run.TimetableLine = TimetableLineAt(sim.timetable, sim.run.TimeText);
    }
    TimetableIndexEntry& EntryOfLine(std::size_t line) {
        for (TimetableIndexEntry& e : sim.timetable.index) {
            if (e.line == line) return e;
        }
        ADD_FAILURE() << "no index entry for line " << line;
        return sim.timetable.index.front();
    }
    int IndexOfLine(std::size_t line) {
        return static_cast<int>(&EntryOfLine(line) - sim.timetable.index.data());
    }
    void Key(int key, int x, int y) {
        sim.mouse.x = x;
        sim.mouse.y = y;
        KeyCommand(sim, key, 0);
    }
    // F3 with the pointer on the mark of a line track.
    void F3At(int lineTrack) {
        const LineTrack& t = sim.track.lineTracks[lineTrack];
        Key(vk::F3, static_cast<int>(t.Get(LineTrack::Field::X)) + 3,
            static_cast<int>(t.Get(LineTrack::Field::Y)) - 2);
    }
    // The texts of the information box, up to the first empty one.
    std::vector<std::string> Box() {
        std::vector<std::string> texts;
        for (const std::string& t : sim.display.messages.infoBox) {
            if (t.empty()) break;
            texts.push_back(t);
        }
        return texts;
    }

    NeighbourStation& B(int station) { return sim.track.neighbourStations[station]; }
    int Place(int station, int place) {
        return static_cast<int>(
            B(station).Get(NS::PendingRest, static_cast<std::size_t>(place - 1)));
    }
    std::string Slot(int station, int slot) {
        return Trim(QueuedTrain(sim, station, slot).substr(0, 5));
    }
};

using Rows = std::vector<std::string>;

TEST(EntryList, F3ListsTheNextSevenTrainsOfTheEntryWithTheirDelaysWithinTheHour) {
    LineKeys k({Train("3608", "0750"), Train("3610", "0805"), Train("3700", "0806", 'A'),
                Train("3612", "0810"), Train("3614", "0820"), Train("3616", "0830"),
                Train("3618", "0900"), Train("3620", "0901"), Train("3622", "0930"),
                Train("3624", "0940")});
    k.EntryOfLine(1).delay = 5;
    k.EntryOfLine(6).delay = 3;  // due in 60 minutes: shown
    k.EntryOfLine(7).delay = 4;  // due in 61 minutes: not shown
    k.F3At(1);
    EXPECT_EQ(k.Box(), (Rows{"Os   3610  8.05", " +5", "Os   3612  8.10", "Os   3614  8.20",
                             "Os   3616  8.30", "Os   3618  9.00", " +3", "Os   3620  9.01",
                             "Os   3622  9.30"}));
    EXPECT_EQ(k.sim.display.infoBoxClearTime, k.sim.run.SimClock + 600);
    EXPECT_EQ(k.Pixel(192, 6), 3) << "written in the box";
}

TEST(EntryList, ALineTrackWithoutANeighbourListsTheEntryOfItsNameAndOneWithoutFlagsNothing) {
    LineKeys k({Train("3610", "0805"), Train("3700", "0806", 'A'), Train("3702", "0807", 'G')});
    k.F3At(2);
    EXPECT_EQ(k.Box(), Rows{"Os   3700  8.06"});

    k.sim.display.infoBoxClearTime = kNever;
    k.sim.display.messages.infoBox = {};
    k.F3At(3);
    EXPECT_EQ(k.Box(), Rows{});
    EXPECT_EQ(k.sim.display.infoBoxClearTime, kNever) << "not even the box is drawn";
}

TEST(EntryList, TrainsTwelveHoursAheadOrNotRunningAreLeftOutAndNoneIsListedTwice) {
    LineKeys k({Train("3606", "0700"), Train("3610", "0805"), Train("3612", "1959"),
                Train("3614", "2000")});
    k.EntryOfLine(2).runs = 0;
    k.F3At(1);
    // 19:59 does not run; 20:00 is twelve hours ahead; 07:00 is an hour past; the list does
    // not come round to 08:05 again.
    EXPECT_EQ(k.Box(), Rows{"Os   3610  8.05"});
}

TEST(EntryList, TheListComesRoundToTheTopOfTheTimetable) {
    LineKeys k({Train("3606", "0010"), Train("3608", "0740"), Train("3610", "0805")});
    SetStartTime(k.sim.run, 23, 30);
    k.sim.run.TimetableLine = 99;  // past the end: begins at the top
    k.F3At(1);
    EXPECT_EQ(k.Box(), (Rows{"Os   3606  0.10", "Os   3608  7.40", "Os   3610  8.05"}));
}

TEST(EntryList, TwoLinesOfOneNumberAreTakenEachWithItsOwnEntry) {
    // The same number twice: the first line does not run today, the second one does and is
    // late. Each line's own index entry decides.
    LineKeys k({Train("3610", "0805"), Train("3610", "0815")});
    k.EntryOfLine(0).runs = 0;
    k.EntryOfLine(1).delay = 7;
    k.F3At(1);
    EXPECT_EQ(k.Box(), (Rows{"Os   3610  8.15", " +7"}));
}

TEST(EntryList, WithoutATimetableTheBoxStaysEmpty) {
    test::AreaSim a;
    const LineTrack& t = a.sim.track.lineTracks[1];
    a.sim.mouse.x = static_cast<int>(t.Get(LineTrack::Field::X));
    a.sim.mouse.y = static_cast<int>(t.Get(LineTrack::Field::Y));
    SetStartTime(a.sim.run, 8, 0);
    KeyCommand(a.sim, vk::F3, 0);
    EXPECT_EQ(a.sim.display.messages.infoBox[0], "");
    EXPECT_EQ(a.sim.display.infoBoxClearTime, a.sim.run.SimClock + 600);
}

// Lipník offers a train; with a neighbour station put at the end of line track 2 ("F1A"),
// digit 1 sends the train there.
struct TrackChoice : LineKeys {
    TrackChoice()
        : LineKeys({Train("3610", "0805"), Train("3612", "0810"), Train("3612", "0820")}) {
        B(kZalesna).Set(NS::LineTrack, 2);
        QueueNextTrain(sim, kLipnik, IndexOfLine(0));
        QueueNextTrain(sim, kLipnik, IndexOfLine(1));
        B(kLipnik).Set(NS::Flags, kOfferShown);
    }
    void Digit(int key) { Key(key, 10, 108); }
};

TEST(ChooseLineTrack, ADigitSendsTheOfferedTrainToTheNeighbourOfThatTrack) {
    TrackChoice k;
    ASSERT_EQ(k.Slot(kLipnik, 1), "3610");
    ASSERT_EQ(FirstFreePendingPlace(k.sim, kZalesna), 1);
    k.Digit(vk::Digit0 + 1);
    EXPECT_EQ(k.Place(kZalesna, 1), k.IndexOfLine(0)) << "pending at the other station";
    EXPECT_EQ(k.Slot(kLipnik, 1), "3612") << "Lipník offers its next train";
    EXPECT_EQ(k.B(kLipnik).Get(NS::Flags) & (kOfferShown | kOfferRefused), 0);
    EXPECT_EQ(k.B(kLipnik).Get(NS::Timer), k.sim.run.SimClock + 1200) << "two minutes later";
}

TEST(ChooseLineTrack, TheKeypadDigitChoosesAsWellAndTheOwnTrackNumberDoesNothing) {
    TrackChoice k;
    k.Digit(vk::Numpad0 + 2);  // Lipník's line track is "F2A" already
    EXPECT_EQ(k.Slot(kLipnik, 1), "3610");
    EXPECT_EQ(k.Place(kZalesna, 1), -1);
    k.Digit(vk::Numpad0 + 1);
    EXPECT_EQ(k.Place(kZalesna, 1), k.IndexOfLine(0));
}

TEST(ChooseLineTrack, NothingHappensWithoutATargetStationAFreePlaceOrWithConsentGiven) {
    struct Case {
        const char* name;
        int digit;
        void (*prepare)(TrackChoice&);
    };
    const Case cases[] = {
        {"no neighbour station at the track", 1,
         [](TrackChoice& k) { k.B(kZalesna).Set(NS::LineTrack, 3); }},
        {"all five places taken", 1,
         [](TrackChoice& k) {
             for (int p = 1; p <= 5; ++p)
                 SetPendingPlace(k.sim, kZalesna, p, 0);
         }},
        {"no track of that number", 5, [](TrackChoice&) {}},
        {"consent given already", 1,
         [](TrackChoice& k) {
             k.B(kLipnik).Set(NS::Flags, kOfferConsent | kOfferConsentOnOpenLine);
         }},
    };
    for (const Case& c : cases) {
        TrackChoice k;
        c.prepare(k);
        const auto flags = k.B(kLipnik).Get(NS::Flags);
        const auto timer = k.B(kLipnik).Get(NS::Timer);
        const auto lastPlace = k.B(kZalesna).Get(NS::PendingRest, 4);
        const int firstPlace = k.Place(kZalesna, 1);
        k.Digit(vk::Digit0 + c.digit);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.Slot(kLipnik, 1), "3610");
        EXPECT_EQ(k.B(kLipnik).Get(NS::Flags), flags);
        EXPECT_EQ(k.B(kLipnik).Get(NS::Timer), timer);
        EXPECT_EQ(k.Place(kZalesna, 1), firstPlace);
        EXPECT_EQ(k.B(kZalesna).Get(NS::PendingRest, 4), lastPlace);
    }
}

TEST(ChooseLineTrack, ATrainIsPassedOnByItsOwnLineWhenTwoLinesShareItsNumber) {
    TrackChoice k;
    ShiftQueue(k.sim, kLipnik, 1, 'D');  // 3612 of 08:10 is offered now
    QueueNextTrain(k.sim, kLipnik, k.IndexOfLine(2));
    ASSERT_EQ(QueuedTrain(k.sim, kLipnik, 1).substr(6, 4), "0810");
    ShiftQueue(k.sim, kLipnik, 1, 'D');  // and now 3612 of 08:20
    ASSERT_EQ(QueuedTrain(k.sim, kLipnik, 1).substr(6, 4), "0820");
    k.Digit(vk::Digit0 + 1);
    EXPECT_EQ(k.Place(kZalesna, 1), k.IndexOfLine(2));
}

}  // namespace
}  // namespace kelvor
