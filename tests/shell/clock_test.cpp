#include <gtest/gtest.h>

#include "base/run_state.h"

namespace kelvor {
namespace {

// Feeds the clock step one pass per real hundredth of a second, as the main loop does.
struct ClockDriver {
    RunState run;
    SettingsVector settings;
    long long ms = 0;  // real milliseconds since the start of the minute

    explicit ClockDriver(int speed) { settings[Setting::Speed] = static_cast<std::uint8_t>(speed); }

    void Pass() {
        run.realTime = {8, 0, static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
        ClockStep(run, settings);
        ms += 10;
    }
};

TEST(ClockStep, SpeedThreeAddsThirtyUnitsPerTenRealTenths) {
    ClockDriver c(3);
    c.ms = 5;  // start inside a hundredth, so the first pass sees no change of tenths
    c.Pass();
    const std::int32_t before = c.run.SimClock;
    for (int i = 0; i < 100; ++i)
        c.Pass();  // one real second
    EXPECT_EQ(c.run.SimClock - before, 30);
}

TEST(ClockStep, TickDueOnlyWhenTheHundredthsDigitChanged) {
    ClockDriver c(1);
    c.ms = 10;
    c.Pass();
    EXPECT_TRUE(c.run.TickDue);
    c.ms -= 7;  // the same hundredth again
    c.Pass();
    EXPECT_FALSE(c.run.TickDue);
}

TEST(ClockStep, SecondPulseCoversTheFirstTenthOfEverySecond) {
    ClockDriver c(1);
    c.ms = 100;
    // Count the passes with the pulse set in each of three seconds.
    std::array<int, 3> pulses{};
    for (int i = 0; i < 300; ++i) {
        const long long now = c.ms;
        c.Pass();
        if (c.run.SecondPulse) pulses[static_cast<std::size_t>((now - 100) / 1000)] += 1;
        if (c.run.SecondPulse) {
            EXPECT_LT(now % 1000, 100) << "pulse outside the first tenth at " << now;
        }
    }
    // From x.000 to x.090: ten passes in each second the clock enters.
    EXPECT_EQ(pulses[0], 10);
    EXPECT_EQ(pulses[1], 10);
}

TEST(ClockStep, NothingChangesWhilePausedOrWithThePanelOpen) {
    for (const bool paused : {true, false}) {
        ClockDriver c(3);
        c.ms = 950;
        c.Pass();
        c.Pass();
        c.run.Paused = paused;
        c.run.PanelOpen = !paused;
        const RunState before = c.run;
        for (int i = 0; i < 200; ++i)
            c.Pass();
        EXPECT_EQ(c.run.SimClock, before.SimClock);
        EXPECT_EQ(c.run.TickDue, before.TickDue);
        EXPECT_EQ(c.run.SecondPulse, before.SecondPulse);
        EXPECT_EQ(c.run.BlinkPhase, before.BlinkPhase);
    }
}

TEST(ClockStep, BlinkPhaseFlipsEvery54AndFastBlinkEvery27Hundredths) {
    ClockDriver c(1);
    c.ms = 0;
    int flips = 0;
    int fast = 0;
    for (int i = 0; i <= 540; ++i) {  // 0 to 5.4 s, within one minute
        c.Pass();
        flips += c.run.BlinkDue ? 1 : 0;
        fast += c.run.FastBlinkDue ? 1 : 0;
    }
    EXPECT_EQ(flips, 10);
    EXPECT_EQ(fast, 20);
}

TEST(ClockStep, TheWrapOfTheMinuteFiresBothBlinks) {
    ClockDriver c(1);
    c.ms = 59'990;  // hundredths within the minute: 5999
    c.run.BlinkMark = 5999;
    c.run.FastBlinkMark = 5999;
    c.Pass();
    EXPECT_FALSE(c.run.BlinkDue);
    c.Pass();  // 0 hundredths: |0 - 5999| is large
    EXPECT_TRUE(c.run.BlinkDue);
    EXPECT_TRUE(c.run.FastBlinkDue);
}

TEST(ExtraTrainInterval, FollowsTheFrequency) {
    const std::array<std::int32_t, 9> expected = {11000, 11000, 9020, 7396, 6065,
                                                  4973,  4078,  3344, 2742};
    for (std::uint8_t f = 0; f <= 8; ++f) {
        EXPECT_EQ(ComputeExtraTrainInterval(f), expected[f]) << "frequency " << int(f);
    }
}

TEST(SetStartTime, WrapsTheEndsOfTheSpinEdits) {
    RunState run;
    SetStartTime(run, 24, 60);
    EXPECT_EQ(run.TimeText, "00:00:00");
    SetStartTime(run, 7, 5);
    EXPECT_EQ(run.TimeHHMM, "0705");
    EXPECT_EQ(run.TimeText, "07:05:00");
}

TEST(ResetRunState, GivesTheInitialValuesOfARun) {
    RunState run;
    // As a previous run may have left it.
    run.SimClock = 123456;
    run.LastAutosave = 123000;
    run.SecondMark = 123450;
    run.MinuteCount = 205;
    run.BlinkMark = 5000;
    run.FastBlinkMark = 5001;
    run.LastTenths = 7;
    run.LastHundredths = 77;
    run.TickDue = true;
    run.SecondArmed = true;
    run.StopRun = run.EndProgram = run.RestoreRequested = true;
    ResetRunState(run);
    EXPECT_EQ(run.SimClock, 650);
    EXPECT_EQ(run.LastAutosave, 650);
    EXPECT_EQ(run.SecondMark, 0);
    EXPECT_EQ(run.MinuteCount, 0) << "minutes since this run started";
    EXPECT_EQ(run.BlinkMark, 0);
    EXPECT_EQ(run.FastBlinkMark, 0);
    EXPECT_EQ(run.LastTenths, 0);
    EXPECT_EQ(run.LastHundredths, 0);
    EXPECT_FALSE(run.TickDue);
    EXPECT_FALSE(run.SecondArmed);
    EXPECT_FALSE(run.StopRun);
    EXPECT_FALSE(run.EndProgram);
    EXPECT_FALSE(run.RestoreRequested);
}

TEST(SetSettingsDefaults, SetsTheDefaultOfEveryByte) {
    SettingsVector s;
    s.bytes.fill(9);  // whatever the previous run left
    SetSettingsDefaults(s, 6);
    // Bytes 0-9, then 10-19.
    const std::array<std::uint8_t, 20> expected = {6, 1, 3, 0, 0, 0, 0, 0, 0, 1,
                                                   0, 0, 1, 0, 1, 0, 0, 0, 5, 0};
    EXPECT_EQ(s.bytes, expected);
}

TEST(FoldDayOfWeek, WrapsAroundTheWeek) {
    EXPECT_EQ(FoldDayOfWeek(8), 1);
    EXPECT_EQ(FoldDayOfWeek(0), 7);
    EXPECT_EQ(FoldDayOfWeek(4), 4);
    EXPECT_EQ(DayAfter(7), 1);
    EXPECT_EQ(DayAfter(3), 4);
}

}  // namespace
}  // namespace kelvor
