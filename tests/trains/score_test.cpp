// The penalties of the dispatcher's mistakes with their three forms (message line, diary,
// points), the score that never goes below 0, and the notices of the info panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/notices.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "running/line_track_choice.h"
#include "trains/score.h"
#include "trains/score_fixture.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using LB = LineBlock::Field;
using TF = TrainRecord::Field;

// The text of a diary line after its time stamp.
std::string Stamped(const std::string& line) {
    const std::size_t mark = line.find('>');
    return mark == std::string::npos ? "" : line.substr(mark + 1);
}

// One train of each weight class: its category's bonus, penalty weight w and delay weight v.
struct WeightClass {
    const char* kind;
    const char* number;
    int bonus, w, v;
};
constexpr WeightClass kClasses[] = {
    {"EC", "  612", 20, 3, 3}, {"R", "  920", 18, 3, 2}, {"Os", " 3602", 15, 2, 1},
    {"Pn", " 5400", 8, 1, 0},  {"Lv", " 7700", 5, 0, 0},
};

// Runs the area until the approach penalty of block 2 (in front of AS) has been given.
void RunToTheSignal(test::ScoredArea& a) {
    for (int i = 0; i < 20000 && (a.area.Block(2).Get(LB::Flags) & kBlockStopPenalty) == 0; ++i)
        a.area.Tick();
    ASSERT_NE(a.area.Block(2).Get(LB::Flags) & kBlockStopPenalty, 0);
}

TEST(Penalties, EachCauseCostsItsPointsWithItsMessageAndDiaryLine) {
    for (const WeightClass& c : kClasses) {
        const std::string n = Trim(c.number);
        SCOPED_TRACE(c.kind);
        {
            // A train on the line reaches the home signal AS of KLH at stop.
            test::ScoredArea a;
            const int t = a.TrainInBlock(c.number, c.kind, 2);
            RunToTheSignal(a);
            EXPECT_EQ(a.Points(t), c.bonus - c.w);
            EXPECT_EQ(a.Lines()[a.sim.display.messageLines - 1],
                      "VL." + n + std::string(" NEMÁ POSTAVENU JÍZDNÍ CESTU."_w));
            const auto diary = a.Diary();
            if (c.w > 0) {
                ASSERT_EQ(diary.size(), 1u);
                EXPECT_EQ(Stamped(diary[0]), "ST.KLH,NAV.S NA STUJ PRO VL." + n + ". (-" +
                                                 std::to_string(c.w) + " b.)");
            } else {
                EXPECT_TRUE(diary.empty()) << "a train that pays nothing is not written down";
            }
        }
        {
            // The same train departs from KLH onto track 1 of the double line, where an
            // "S" train runs on track 2.
            test::ScoredArea a;
            const int t = AllocateTrain(a.sim, test::TrainText(c.number, c.kind, 'S', "20"));
            CheckLineTrackChoice(a.sim, t, 5);
            EXPECT_EQ(a.Points(t), c.bonus - 2 * c.w);
            EXPECT_EQ(a.Lines()[0], "VL." + n + std::string(" ODJEL NA CHYBNOU TRAŤOVOU KOLEJ."_w));
            const auto diary = a.Diary();
            ASSERT_EQ(diary.size(), 1u);
            EXPECT_EQ(Stamped(diary[0]), "VL." + n +
                                             " ODJEL ZE ST.KLH NA CHYBNOU TRATOVOU KOLEJ. (-" +
                                             std::to_string(2 * c.w) + " b.)");
            EXPECT_EQ(a.Sounds(), std::vector<std::string>{"zv3.wav"});
        }
        {
            // It entered 3 minutes late and is 10 minutes late now: 7 minutes gained.
            test::ScoredArea a;
            const int t = AllocateTrain(a.sim, test::TrainText(c.number, c.kind, 'S', "20"));
            a.sim.trains.table[t].Set(TF::EntryDelay, 3);
            a.sim.trains.table[t].Set(TF::Delay, 10);
            DelayIncreaseCheck(a.sim, t, 10);
            const bool freight = c.number >= std::string("30000");
            const int lost = freight ? 0 : 7 * c.v;
            // More than the train has leaves it with nothing; the diary names all of it.
            EXPECT_EQ(a.Points(t), std::max(0, c.bonus - lost));
            EXPECT_EQ(a.sim.display.messageLines, 0) << "a delay has no message line";
            const auto diary = a.Diary();
            if (lost > 0) {
                ASSERT_EQ(diary.size(), 1u);
                EXPECT_EQ(Stamped(diary[0]), "U VL." + n +
                                                 " SE V OBLASTI ZVYSILO ZPOZDENI O 7 MIN. (-" +
                                                 std::to_string(lost) + " b.)");
            } else {
                EXPECT_TRUE(diary.empty());
            }
        }
    }
}

// The lateness checked is that of a train known to be late: a delay or entry delay of
// 1000 means not known, and a lateness of 1000 is that marker passed on.
TEST(Penalties, DelayIsChargedOnlyWhenKnownAndGainedByMoreThanAMinute) {
    struct Case {
        const char* what;
        const char* number;
        int entryDelay, delay, minutes, lost;
    };
    const Case cases[] = {
        {"category 2: 7 minutes gained x 2", "  920", 3, 10, 10, 14},
        {"one minute gained is not charged", "  920", 3, 4, 4, 0},
        {"two minutes gained are", "  920", 0, 2, 2, 4},
        {"early or on time", "  920", 3, 0, 0, 0},
        {"freight", "30000", 0, 10, 10, 0},
        {"delay not known", "  920", 0, kUnknownDelay, kUnknownDelay, 0},
        {"delay not known, lateness given", "  920", 0, kUnknownDelay, 12, 0},
        {"entry delay not known", "  920", kUnknownDelay, 10, 10, 0},
    };
    for (const Case& c : cases) {
        test::ScoredArea a;
        const int t = AllocateTrain(a.sim, test::TrainText(c.number, "R", 'S', "20"));
        a.sim.trains.table[t].Set(TF::EntryDelay, c.entryDelay);
        a.sim.trains.table[t].Set(TF::Delay, c.delay);
        DelayIncreaseCheck(a.sim, t, c.minutes);
        EXPECT_EQ(a.Points(t), 18 - c.lost) << c.what;
        EXPECT_EQ(a.Diary().size(), c.lost > 0 ? 1u : 0u) << c.what;
    }
}

TEST(Penalties, NeitherThePointsValueNorTheScoreGoesBelowZero) {
    test::ScoredArea a;
    const int t = AllocateTrain(a.sim, test::TrainText("  920", "R", 'S', "20"));
    DeductPoints(a.sim, t, 12);
    EXPECT_EQ(a.Points(t), 6);
    DeductPoints(a.sim, t, 7);
    EXPECT_EQ(a.Points(t), 0);
    DeductPoints(a.sim, 0, 5);  // no train: nothing
    a.sim.display.score.achieved = 12;
    ChangeScore(a.sim, -20);
    EXPECT_EQ(a.sim.display.score.achieved, 0);
    ChangeScore(a.sim, 50);
    EXPECT_EQ(a.sim.display.score.achieved, 50);
}

// A penalty on the score is told like one on a train, and is taken from the score.
TEST(Penalties, AScorePenaltyComesOffTheAchievedScore) {
    test::ScoredArea a;
    a.sim.display.score.achieved = 30;
    PenaliseScore(a.sim, 20, "NOUZOVĚ ZKRÁCEN VL.612."_w,
                  "NOUZOVE ZKRACEN VL.612." + PenaltyText(20));
    EXPECT_EQ(a.sim.display.score.achieved, 10);
    EXPECT_EQ(a.Lines()[0], std::string("NOUZOVĚ ZKRÁCEN VL.612."_w));
    ASSERT_EQ(a.Diary().size(), 1u);
    EXPECT_EQ(Stamped(a.Diary()[0]), "NOUZOVE ZKRACEN VL.612. (-20 b.)");
}

// With warning messages switched off the train still pays and the diary still has the
// line; only the message line and its sound are left out.
TEST(Penalties, WarningsOffKeepTheDiaryAndThePoints) {
    test::ScoredArea a;
    a.sim.settings[Setting::WarningMessages] = 0;
    const int t = a.TrainInBlock(" 3602", "Os", 2);
    RunToTheSignal(a);
    EXPECT_EQ(a.Points(t), 13);
    ASSERT_EQ(a.Diary().size(), 1u);
    EXPECT_EQ(Stamped(a.Diary()[0]), "ST.KLH,NAV.S NA STUJ PRO VL.3602. (-2 b.)");
    EXPECT_EQ(a.sim.display.messageLines, 0);
    EXPECT_TRUE(a.Sounds().empty());
    // A message that is not a warning is shown all the same.
    EXPECT_TRUE(ShowEventMessage(a.sim, "X", MessageKind::Plain));
    EXPECT_FALSE(ShowEventMessage(a.sim, "Y", MessageKind::Warning));
    EXPECT_EQ(a.Lines()[0], "X");
    EXPECT_EQ(a.Lines()[1], "");
}

TEST(Notices, TheSeventhPushesOutTheOldestAndEachIsStampedAndCut) {
    test::ScoredArea a;
    a.sim.run.TimeText = "08:15:30";
    const ShownTexts& shown = a.sim.display.messages;
    for (int i = 1; i <= 7; ++i)
        PostNotice(a.sim, std::string("ZPRÁVA "_w) + std::to_string(i) + std::string(60, 'X'));
    EXPECT_EQ(shown.noticeCount, 6);
    for (int i = 0; i < 6; ++i) {
        const std::string whole = "08:15:30 " + std::string("ZPRÁVA "_w) + std::to_string(i + 2);
        EXPECT_EQ(shown.notices[static_cast<std::size_t>(i)],
                  (whole + std::string(60, 'X')).substr(0, 60));
    }
    EXPECT_EQ(a.Sounds(), std::vector<std::string>(7, "zv6.wav"));
}

// The notices tab's caption turns white while the panel shows another tab; the page itself
// shows the notices and they count as read.
TEST(Notices, TheCaptionIsLitUntilThePageIsShown) {
    test::ScoredArea a;
    const PanelTab* tab = a.sim.track.panelTabs.Find(kNoticesTab);
    ASSERT_NE(tab, nullptr);
    const int p = a.sim.driver.InfoPanelLeft;
    const int x = static_cast<int>(tab->Get(PanelTab::Field::XOffset)) + p - 395;
    const auto white = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int xx = x0; xx <= x1; ++xx)
                n += PixelColourIndex(a.sim.surface, xx, y) == kUnreadCaptionColour ? 1 : 0;
        }
        return n;
    };
    a.sim.display.selectedTab = 1;
    PostNotice(a.sim, "PRVNÍ"_w);
    EXPECT_TRUE(a.sim.display.messages.noticesUnread);
    EXPECT_GT(white(x, 68, x + 50, 77), 0);
    ClearSurface(a.sim.surface);
    DrawInfoPanel(a.sim);
    EXPECT_GT(white(x, 68, x + 50, 77), 0) << "the panel drawn anew keeps it lit";

    a.sim.display.selectedTab = kNoticesTab;
    DrawTextPage(a.sim);
    EXPECT_FALSE(a.sim.display.messages.noticesUnread);
    int teal = 0;
    for (int y = 3; y <= 10; ++y) {
        for (int xx = p + 5; xx < p + 120; ++xx)
            teal += PixelColourIndex(a.sim.surface, xx, y) == 3 ? 1 : 0;
    }
    EXPECT_GT(teal, 0) << "the first notice line";
    PostNotice(a.sim, "DRUHÁ"_w);
    EXPECT_FALSE(a.sim.display.messages.noticesUnread) << "shown at once on its page";
}

}  // namespace
}  // namespace kelvor
