/*
 * Checks the table of simulation steps, the gates that decide which steps run in a tick, and the
 * time of day that the first step counts. SimClock gains ten units for a second, and SecondMark
 * remembers up to where they have been counted, so a test sets the mark to the clock, moves the
 * clock and calls TimeOfDayStep. The tests of the gates run short tables of their own through
 * RunTickSteps and use SimClock as a record of what ran.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/sim.h"
#include "shell/tick.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"

namespace kelvor {
namespace {

TEST(SimulationTick, HasItsFortySixStepsInOrder) {
    const auto steps = SimulationTickSteps();
    ASSERT_EQ(steps.size(), 46u);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Step numbers start at 1 and indexes at 0, so steps[43] below is step 44.
        EXPECT_EQ(steps[i].number, static_cast<int>(i) + 1);
        // The set drops repeated names, so its size falls below 46 if two steps share one.
        names.insert(steps[i].name);
    }
    EXPECT_EQ(names.size(), 46u) << "every step has a name of its own";
    // Anchors of the order that the subsystems rely on.
    EXPECT_EQ(steps[0].name, "TimeOfDayStep");
    EXPECT_EQ(steps[1].name, "TurnoutTick");
    EXPECT_EQ(steps[6].name, "ProcessStationStacks");
    EXPECT_EQ(steps[10].name, "RunTrainRoutes");
    EXPECT_EQ(steps[43].name, "PeriodicSaveStep");
    EXPECT_EQ(steps[45].name, "OccupancyHousekeeping");
}

TEST(SimulationTick, TheSecondHalfIsGatedBySecondPulse) {
    const auto steps = SimulationTickSteps();
    for (const TickStep& step : steps) {
        const bool secondHalf = step.number == 24 || (step.number >= 27 && step.number <= 45);
        // The comparison works both ways: a listed step without this gate fails, and so does a
        // step outside the list that has it. The list is step 24 and steps 27 to 45, 20 steps in
        // all.
        EXPECT_EQ(step.gate == StepGate::SecondPulse, secondHalf) << step.name;
    }
    EXPECT_EQ(steps[3].gate, StepGate::BlinkDue);
    EXPECT_EQ(steps[4].gate, StepGate::FastBlinkDue);
}

TEST(SimulationTick, RunTickStepsRunsOpenGatesInOrder) {
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim(platform, dir.path(), "04");
    // Each step appends its digit to SimClock, so the clock reads the order they ran in.
    const std::array<TickStep, 4> steps = {{
        {1, "a", [](Sim& s) { s.run.SimClock = s.run.SimClock * 10 + 1; }, StepGate::Always},
        {2, "b", [](Sim& s) { s.run.SimClock = s.run.SimClock * 10 + 2; }, StepGate::SecondPulse},
        {3, "c", [](Sim& s) { s.run.SimClock = s.run.SimClock * 10 + 3; }, StepGate::BlinkDue},
        {4, "d", [](Sim& s) { s.run.SimClock = s.run.SimClock * 10 + 4; }, StepGate::Always},
    }};
    // The clock has to start at 0 for the digits to be readable. With the second pulse off, step 2
    // is skipped and the clock goes 1, 13, 134; in the second run step 3 is skipped and it goes 1,
    // 12, 124.
    sim.run.SimClock = 0;
    sim.run.SecondPulse = false;
    sim.run.BlinkDue = true;
    RunTickSteps(sim, steps);
    EXPECT_EQ(sim.run.SimClock, 134);
    sim.run.SimClock = 0;
    sim.run.SecondPulse = true;
    sim.run.BlinkDue = false;
    RunTickSteps(sim, steps);
    EXPECT_EQ(sim.run.SimClock, 124);
}

TEST(SimulationTick, TheCrossingViewLampsNeedSignalDisplayAndCrossings) {
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim(platform, dir.path(), "04");
    // Step 6 under its own gate, with a body that shows whether it ran.
    const std::array<TickStep, 1> lamps = {{
        {6, "lamps", [](Sim& s) { s.run.SimClock = 1; }, SimulationTickSteps()[5].gate},
    }};
    struct Case {
        bool blinkDue;
        std::uint8_t signalDisplay;
        std::uint8_t crossings;
        bool runs;
    };
    // The first case meets all three conditions, and each of the others takes away one of them.
    for (const Case& c : {Case{true, 1, 1, true}, Case{true, 0, 1, false}, Case{true, 1, 0, false},
                          Case{false, 1, 1, false}}) {
        sim.run.SimClock = 0;
        sim.run.BlinkDue = c.blinkDue;
        sim.settings[Setting::SignalDisplay] = c.signalDisplay;
        sim.settings[Setting::LevelCrossings] = c.crossings;
        RunTickSteps(sim, lamps);
        // The two settings are printed through int because a stream would write a std::uint8_t as
        // a character.
        EXPECT_EQ(sim.run.SimClock == 1, c.runs)
            << "blink " << c.blinkDue << " display " << int{c.signalDisplay} << " crossings "
            << int{c.crossings};
    }
}

TEST(SimulationTick, ThePeriodicSaveWaitsAWholeMinuteAfterTheStart) {
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim(platform, dir.path(), "04");
    // The save is step 44, which runs only on the second pulse; without it neither tick would
    // reach the save.
    sim.run.SecondPulse = true;
    // 600 units are 60 seconds. One unit short of that the mark still holds the start clock, and
    // at exactly 600 it moves to the present clock.
    sim.run.SimClock = kRunStartClock + 599;
    SimulationTick(sim);
    EXPECT_EQ(sim.run.LastAutosave, kRunStartClock);
    sim.run.SimClock = kRunStartClock + 600;
    SimulationTick(sim);
    EXPECT_EQ(sim.run.LastAutosave, kRunStartClock + 600);
}

class TimeOfDay : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    // Moves the clock by exactly one second and lets the step count it. The result is one second
    // only if SecondMark equalled the clock before, which is why the tests set the mark first.
    void OneSecond() {
        sim.run.SimClock += 10;
        TimeOfDayStep(sim);
    }
};

// Day 3 goes on to 4, and day 7 goes round to 1. NextDay is worked out from the new day, not the
// old one, so after day 7 it is the day that follows 1.
TEST_F(TimeOfDay, MidnightAdvancesTheDayOfWeek) {
    for (const auto& [day, next] : {std::pair{3, 4}, std::pair{7, 1}}) {
        sim.settings[Setting::DayOfWeek] = static_cast<std::uint8_t>(day);
        sim.run.Hours = 23;
        sim.run.Minutes = 59;
        sim.run.Seconds = 59;
        sim.run.SecondMark = sim.run.SimClock;
        OneSecond();
        EXPECT_EQ(sim.run.TimeText, "00:00:00");
        EXPECT_EQ(sim.settings[Setting::DayOfWeek], next);
        EXPECT_EQ(sim.run.NextDay, DayAfter(static_cast<std::uint8_t>(next)));
    }
}

TEST_F(TimeOfDay, CountsOneSecondPerTenUnitsAndTitlesTheWindow) {
    SetStartTime(sim.run, 8, 0);
    sim.run.SecondMark = sim.run.SimClock;
    sim.run.SimClock += 9;
    // The nine units are not lost: the mark stays where it was, and one more unit completes the
    // second.
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:00") << "nine units are not yet a second";
    sim.run.SimClock += 1;
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:01");
    EXPECT_EQ(platform.windowTitle, "KELVOR  08:00:01");
}

TEST_F(TimeOfDay, AJumpOfTheClockCountsAsOneSecond) {
    SetStartTime(sim.run, 8, 0);
    sim.run.SecondMark = sim.run.SimClock;
    // 500 units would be 50 seconds. They count as one, and the mark is moved right up to the
    // clock, so the other 49 are dropped.
    sim.run.SimClock += 500;
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:01");
    EXPECT_EQ(sim.run.SecondMark, sim.run.SimClock);
}

// The clock step adds the speed once per real tenth and a tick follows at once: speeds
// 1, 2 and 3 must count 60, 120 and 180 seconds in a real minute, exactly as the clock
// gains 600, 1200 and 1800 units (at 3 the clock reads 650, 653, ..., 662, past the mark).
TEST_F(TimeOfDay, EverySpeedCountsItsSecondsExactly) {
    for (const int speed : {1, 2, 3}) {
        SetStartTime(sim.run, 8, 0);
        // Each speed starts from the same clock and mark, so no rest is carried over from the
        // speed before.
        sim.run.SimClock = kRunStartClock;
        sim.run.SecondMark = sim.run.SimClock;
        for (int tenth = 0; tenth < 600; ++tenth) {
            sim.run.SimClock += speed;
            TimeOfDayStep(sim);
            TimeOfDayStep(sim);  // the further ticks of the tenth count nothing more
        }
        // The longest run is 180 seconds from 08:00:00, so the hour does not change and can be
        // left out of the sum.
        const int seconds = sim.run.Minutes * 60 + sim.run.Seconds;
        EXPECT_EQ(seconds, 60 * speed) << "speed " << speed;
        // What remains uncounted is less than a second, so the count has neither fallen behind nor
        // dropped the units past a mark.
        EXPECT_LT(sim.run.SimClock - sim.run.SecondMark, 10) << "speed " << speed;
    }
}

TEST_F(TimeOfDay, AfterAJumpTheSecondsRunOnFromTheNewClock) {
    SetStartTime(sim.run, 8, 0);
    sim.run.SecondMark = sim.run.SimClock;
    sim.run.SimClock += 19;  // within two seconds: steady counting, the rest carried
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:01");
    EXPECT_EQ(sim.run.SimClock - sim.run.SecondMark, 9);
    sim.run.SimClock += 1;
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:02");

    sim.run.SimClock += 3000;  // a jump: one second, and the mark follows the clock
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:03");
    TimeOfDayStep(sim);
    EXPECT_EQ(sim.run.TimeText, "08:00:03") << "the jump is not paid out later";
    // Ten steps of 3 are 30 units, three seconds from 08:00:03. The mark stood at the clock after
    // the jump, so no rest adds to them.
    for (int tenth = 0; tenth < 10; ++tenth) {
        sim.run.SimClock += 3;
        TimeOfDayStep(sim);
    }
    EXPECT_EQ(sim.run.TimeText, "08:00:06");
}

// 65535 is the largest 16-bit value, and the next minute gives 1 instead of 0. With 59 seconds
// set, the single second completes that minute.
TEST_F(TimeOfDay, MinuteCountNeverReadsZeroAgain) {
    SetStartTime(sim.run, 10, 0);
    sim.run.Seconds = 59;
    sim.run.MinuteCount = 65535;
    sim.run.SecondMark = sim.run.SimClock;
    OneSecond();
    EXPECT_EQ(sim.run.MinuteCount, 1);
    EXPECT_EQ(sim.run.TimeText, "10:01:00");
}

TEST_F(TimeOfDay, EveryMinuteChimesWhenSoundIsOn) {
    test::WriteFile(dir / "zv2.wav", "RIFF");
    sim.settings[Setting::Sound] = 1;
    SetStartTime(sim.run, 10, 0);
    sim.run.Seconds = 59;
    sim.run.SecondMark = sim.run.SimClock;
    OneSecond();
    EXPECT_EQ(platform.soundsPlayed, (std::vector<std::string>{"zv2.wav"}));
    sim.settings[Setting::Sound] = 0;
    // The minute is made to end again, so the silence comes from the setting. The mark needs no
    // new value, because the second before left no rest.
    sim.run.Seconds = 59;
    OneSecond();
    EXPECT_EQ(platform.soundsPlayed.size(), 1u) << "no sound with sound off";
}

// The expected numbers fit a count of the lines before the first one still to come. At 08:00 only
// 0750 has passed, which gives 1; at 08:02 0801 has passed too, which gives 2.
TEST_F(TimeOfDay, TheTimetableLineFollowsTheMinute) {
    // Positions 7-10 of a timetable line hold its time; "9..." ends the search.
    SetStartTime(sim.run, 8, 0);
    test::WriteTimetable(sim.dir, "04",
                         {test::TrainLine{.number = "1", .time = "0750", .entry = 'A'}.Text(),
                          test::TrainLine{.number = "2", .time = "0801", .entry = 'A'}.Text(),
                          test::TrainLine{.number = "3", .time = "0803", .entry = 'A'}.Text(),
                          test::TrainLine{.number = "4", .time = "9999", .entry = 'A'}.Text(),
                          test::TrainLine{.number = "5", .time = "1200", .entry = ' '}.Text()});
    ASSERT_TRUE(LoadTimetable(sim)) << sim.timetable.loadError;
    // An empty text makes the step search at once, although 08:00:01 completes no minute.
    sim.run.TimeText.clear();  // as at the start of a run: no time shown yet
    sim.run.SecondMark = sim.run.SimClock;
    OneSecond();
    EXPECT_EQ(sim.run.TimetableLine, 1);
    sim.run.Minutes = 1;
    sim.run.Seconds = 59;
    OneSecond();  // 08:02:00
    EXPECT_EQ(sim.run.TimetableLine, 2);
    // At 08:11 the 1200 line is still to come, but it stands behind the 9999 line, so the 0 also
    // shows that the search stops there.
    sim.run.Minutes = 10;
    sim.run.Seconds = 59;
    OneSecond();  // 08:11:00: nothing before the unscheduled line qualifies
    EXPECT_EQ(sim.run.TimetableLine, 0);
}

TEST_F(TimeOfDay, TheTimetableLineIsKeptWithinAMinute) {
    SetStartTime(sim.run, 8, 1);
    test::WriteTimetable(sim.dir, "04",
                         {test::TrainLine{.number = "2", .time = "0801", .entry = 'A'}.Text(),
                          test::TrainLine{.number = "3", .time = "0803", .entry = 'A'}.Text()});
    ASSERT_TRUE(LoadTimetable(sim)) << sim.timetable.loadError;
    sim.run.Seconds = 10;
    // Without a time text the first second would start a search, as in the test above, and
    // overwrite the 5 set below.
    RebuildTimeTexts(sim.run);  // a time is shown already
    // The timetable has two lines, so a search could not give 5; finding it unchanged proves that
    // none was made.
    sim.run.TimetableLine = 5;  // anything but what a search would give
    sim.run.SecondMark = sim.run.SimClock;
    OneSecond();  // 08:01:11: no minute completed, no search
    EXPECT_EQ(sim.run.TimetableLine, 5);
    sim.run.Seconds = 59;
    OneSecond();  // 08:02:00
    EXPECT_EQ(sim.run.TimetableLine, 1);
}

}  // namespace
}  // namespace kelvor
