// The keyboard commands: a row answers its key only with exactly its modifiers and only
// while its gate is open.
#include <gtest/gtest.h>

#include <array>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/status.h"
#include "display/surface.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/turnouts.h"
#include "shell/diary_file.h"
#include "shell/key_commands.h"
#include "shell/keys.h"
#include "shell/run_variables.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

// A bare Sim: nothing here loads an area or opens a diary, which is enough for commands that
// change only flags, settings and counters. Tests that look at the diagram, the diary or the files
// use DeskKeys instead.
struct KeyCommands : ::testing::Test {
    HeadlessPlatform platform;
    Sim sim{platform, "/nonexistent", "99"};
};

TEST_F(KeyCommands, TheEndOfTheProgramComesOnlyWithExactlyItsModifiers) {
    struct Case {
        int key;
        int modifiers;
        bool ends;
        // Whether SaveAtEnd is still 1 after the key. For a key that does not end the program this
        // shows that it left the setting alone.
        bool keepsRecord;
    };
    const Case cases[] = {
        {vk::F4, kAlt, true, true},              // Alt+F4: the record at the end as set
        {vk::F10, kShift, true, false},          // Shift+F10: without the record
        {vk::F4, 0, false, true},                // F4 alone is not the end
        {vk::F4, kCtrl, false, true},            // nor with the wrong modifier
        {vk::F4, kShift, false, true},           //
        {vk::F4, kAlt | kShift, false, true},    // nor with a second one held
        {vk::F4, kAlt | kCtrl, false, true},     //
        {vk::F10, kShift | kCtrl, false, true},  //
        {vk::F10, kAlt, false, true},            //
        {vk::F1 + 2, kAlt, false, true},         // Alt with the key beside
    };
    for (const Case& c : cases) {
        // An ending key leaves both flags set and Shift+F10 clears SaveAtEnd, so all three are put
        // back before the next case; otherwise a case could pass or fail on what the one before it
        // left behind.
        sim.run.StopRun = sim.run.EndProgram = false;
        sim.settings[Setting::SaveAtEnd] = 1;
        KeyCommand(sim, c.key, c.modifiers);
        EXPECT_EQ(sim.run.StopRun, c.ends) << c.key << " with " << c.modifiers;
        EXPECT_EQ(sim.run.EndProgram, c.ends) << c.key << " with " << c.modifiers;
        EXPECT_EQ(sim.settings[Setting::SaveAtEnd] == 1, c.keepsRecord) << c.key;
    }
}

TEST_F(KeyCommands, SpaceLetsTheDataCheckRunOnOnlyWithoutModifiers) {
    // Clearing this flag is the effect looked for. The two presses with a modifier must leave it
    // set, so that only the plain Space can account for the change at the end.
    sim.driver.CheckWaitActive = true;
    KeyCommand(sim, vk::Space, kShift);
    KeyCommand(sim, vk::Space, kCtrl);
    EXPECT_TRUE(sim.driver.CheckWaitActive);
    KeyCommand(sim, vk::Space, 0);
    EXPECT_FALSE(sim.driver.CheckWaitActive);
}

TEST_F(KeyCommands, ARowThatActsWhileRunningIgnoresTheKeyAtTheSettingsPanel) {
    // Two rows for one key: the first acts only while running, the second at any time and
    // only with Shift. The count of each lands in a run variable of its own.
    constexpr std::array rows = {
        KeyCommandRow{vk::F1, 0, "WhileRunning", [](Sim& s, int) { ++s.run.MinuteCount; },
                      KeyGate::Running},
        KeyCommandRow{vk::F1, kShift, "Always", [](Sim& s, int) { ++s.run.BlinkMark; },
                      KeyGate::Always},
    };
    // The Running gate is closed by any one of three conditions: the panel being shown,
    // FirstStart, or StopRun. They are tried one after another on the same row, and MinuteCount
    // may move only in the single press made while all three are clear.
    sim.panel.shown = true;
    // The result tells whether a row took the key, so a closed gate shows both as false and as a
    // counter that did not move.
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 0);
    EXPECT_TRUE(RunKeyCommand(sim, rows, vk::F1, kShift)) << "the other row's gate is open";
    EXPECT_EQ(sim.run.BlinkMark, 1);

    sim.panel.shown = false;
    sim.run.FirstStart = true;  // the run is still opening
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    sim.run.FirstStart = false;
    EXPECT_TRUE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 1);
    EXPECT_EQ(sim.run.BlinkMark, 1) << "one key, one row";
    sim.run.StopRun = true;  // the run is ending
    EXPECT_FALSE(RunKeyCommand(sim, rows, vk::F1, 0));
    EXPECT_EQ(sim.run.MinuteCount, 1);
}

TEST_F(KeyCommands, TheFirstRowWhoseGateIsOpenTakesTheKey) {
    constexpr std::array rows = {
        KeyCommandRow{vk::Space, 0, "DuringTheCheck", [](Sim& s, int) { ++s.run.MinuteCount; },
                      KeyGate::DataCheckWaits},
        KeyCommandRow{vk::Space, 0, "Otherwise", [](Sim& s, int) { ++s.run.BlinkMark; },
                      KeyGate::Always},
    };
    // Both rows match a plain Space, so only their gates and their order decide. While the check
    // waits both gates are open and the first row wins; afterwards its gate is closed and the
    // search goes on to the second. Had both rows run on the first press, BlinkMark would end at
    // 2.
    sim.driver.CheckWaitActive = true;
    RunKeyCommand(sim, rows, vk::Space, 0);
    sim.driver.CheckWaitActive = false;
    RunKeyCommand(sim, rows, vk::Space, 0);
    EXPECT_EQ(sim.run.MinuteCount, 1);
    EXPECT_EQ(sim.run.BlinkMark, 1);
}

// The delivered area drawn in the colours of its state at 08:00, with the diary open in a
// program directory of its own; the pointer is off the diagram.
struct DeskKeys : test::AreaSim {
    test::TempDir dir;

    DeskKeys() {
        // The directory must be set before OpenDiary, which creates the diary there. Diary() and
        // Files() read the same place.
        sim.dir = dir.path();
        OpenDiary(sim);
        SetStartTime(sim.run, 8, 0);
        sim.settings[Setting::Speed] = 1;
        sim.settings[Setting::ExtraTrainFrequency] = 3;
        sim.settings[Setting::SaveAtEnd] = 1;
        // The interval is stored apart from the frequency it is derived from, so the two are set
        // together: frequency 3 gives 7396, the value the cases below expect wherever a key leaves
        // the frequency alone.
        sim.run.ExtraTrainInterval = ComputeExtraTrainInterval(3);
        RedrawAll(sim, 1);
    }
    std::string Diary() {
        // The diary is still open while it is read through a second handle, so lines waiting in
        // the stream's buffer would be missing without the flush.
        sim.diary.file.flush();
        return test::ReadFile(dir / "denik.txt");
    }
    // Counts the entries of the program directory, the diary included, so only the difference
    // between two calls means anything.
    int Files() {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++n;
        return n;
    }
    // Everything a key could change: every run variable, the diagram, the diary and the
    // files of the program directory.
    struct Snapshot {
        std::vector<std::uint8_t> variables;
        std::vector<std::uint32_t> pixels;
        std::string diary;
        int files = 0;
        // The defaulted comparison covers all members, so a member added later is compared without
        // further work.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot State() {
        // The pixels are copied into the snapshot, because the surface itself is drawn on by the
        // next key and two snapshots would otherwise not differ.
        const auto pixels = sim.surface.Pixels();
        return {RunVariablesImage(sim), {pixels.begin(), pixels.end()}, Diary(), Files()};
    }
};

TEST(KeyTable, EachKeyOfTheTableDoesItsOwnCommand) {
    struct Case {
        const char* name;
        int key;
        int modifiers;
        // From here on the defaults are the state DeskKeys sets up, so a case names only what its
        // key changes, and the remaining checks prove that it changed nothing else. Frequency and
        // interval move together: KP+ takes 3 to 4 and 7396 to 6065.
        int speed = 1;
        int frequency = 3;
        std::int32_t interval = 7396;
        int saveAtEnd = 1;
        bool paused = false;
        bool stops = false;
        bool routePoints = false;
        const char* diary = "";
        // Stands for two effects checked together: the driver's note that it will return from the
        // desktop, and the minimised window.
        bool leavesTheDesk = false;
        int newFiles = 0;
    };
    const Case cases[] = {
        {.name = "Up", .key = vk::Up, .modifiers = 0, .speed = 2},
        {.name = "Down", .key = vk::Down, .modifiers = 0, .speed = 3},
        {.name = "KP+", .key = vk::Add, .modifiers = 0, .frequency = 4, .interval = 6065},
        {.name = "KP-", .key = vk::Subtract, .modifiers = 0, .frequency = 2, .interval = 9020},
        {.name = "F4", .key = vk::F4, .modifiers = 0, .diary = "F4-Zobrazeni zastavek vypnuto"},
        {.name = "F10", .key = vk::F10, .modifiers = 0, .paused = true},
        {.name = "Escape",
         .key = vk::Escape,
         .modifiers = 0,
         .paused = true,
         .leavesTheDesk = true},
        {.name = "F12", .key = vk::F12, .modifiers = 0, .routePoints = true},
        {.name = "Shift+F12", .key = vk::F12, .modifiers = kShift, .routePoints = true},
        {.name = "Shift+F10", .key = vk::F10, .modifiers = kShift, .saveAtEnd = 0, .stops = true},
        {.name = "Alt+F4", .key = vk::F4, .modifiers = kAlt, .stops = true},
        {.name = "Alt+F2", .key = vk::F2, .modifiers = kAlt, .newFiles = 1},
        // Keys that do nothing: not in the table, or with nothing under the pointer.
        {.name = "F6", .key = vk::F6, .modifiers = 0},
        {.name = "Left", .key = vk::Left, .modifiers = 0},
        {.name = "Right", .key = vk::Right, .modifiers = 0},
        {.name = "Ctrl+F1", .key = vk::F1, .modifiers = kCtrl},
        {.name = "Shift+F1", .key = vk::F1, .modifiers = kShift},
        {.name = "F3 off the line", .key = vk::F3, .modifiers = 0},
        {.name = "F8 off the tracks", .key = vk::F8, .modifiers = 0},
        {.name = "Z", .key = vk::LetterA + 25, .modifiers = 0},
        {.name = "6", .key = vk::Digit0 + 6, .modifiers = 0},
    };
    for (const Case& c : cases) {
        // A new desk for each case, since keys such as Alt+F4 or F10 leave flags behind that would
        // close the gate for the keys after them.
        DeskKeys k;
        const int files = k.Files();
        const std::string diaryBefore = k.Diary();
        KeyCommand(k.sim, c.key, c.modifiers);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.sim.settings[Setting::Speed], c.speed);
        EXPECT_EQ(k.sim.settings[Setting::ExtraTrainFrequency], c.frequency);
        EXPECT_EQ(k.sim.run.ExtraTrainInterval, c.interval);
        EXPECT_EQ(k.sim.settings[Setting::SaveAtEnd], c.saveAtEnd);
        EXPECT_EQ(k.sim.run.Paused, c.paused);
        EXPECT_EQ(k.sim.run.StopRun, c.stops);
        EXPECT_EQ(k.sim.run.EndProgram, c.stops);
        EXPECT_EQ(k.sim.display.routePointsShown, c.routePoints);
        EXPECT_EQ(k.sim.driver.returningFromDesktop, c.leavesTheDesk);
        EXPECT_EQ(k.platform.minimised, c.leavesTheDesk);
        EXPECT_EQ(k.Files(), files + c.newFiles);
        // Only what the key itself added is looked at; the opening banner is already in
        // diaryBefore.
        const std::string added = k.Diary().substr(diaryBefore.size());
        if (*c.diary != '\0') {
            EXPECT_NE(added.find(c.diary), std::string::npos) << added;
        } else {
            // An empty expectation is strict: the key must not write to the diary at all.
            EXPECT_EQ(added, "");
        }
        EXPECT_EQ(k.sim.run.KeyPrefix, "") << "emptied when the key has been handled";
    }
}

TEST(KeyTable, AKeyWithAnyOtherModifierStateDoesNothing) {
    // Starts with keys that may have no row and adds the key of each row. A key that appears twice
    // is merely tried twice.
    std::vector<int> keys = {vk::F6, vk::Left, vk::Right, vk::Space, vk::Return};
    for (const KeyCommandRow& row : KeyCommandRows())
        keys.push_back(row.key);
    // Tells whether the table has a row for exactly this key and these modifiers, whatever its
    // gate. Such pairs are skipped below, because they are allowed to change something.
    const auto listed = [](int key, int modifiers) {
        for (const KeyCommandRow& row : KeyCommandRows()) {
            if (row.key == key && row.modifiers == modifiers) return true;
        }
        return false;
    };
    // One desk serves for all combinations, as none of them may change it. The snapshot is taken
    // anew before each key, so if one does change something, only that combination is reported and
    // not the ones after it.
    DeskKeys k;
    // Every combination of Shift, Alt, Ctrl and a held mouse button.
    for (int modifiers = 0; modifiers < 16; ++modifiers) {
        for (const int key : keys) {
            if (listed(key, modifiers)) continue;
            const auto before = k.State();
            KeyCommand(k.sim, key, modifiers);
            EXPECT_TRUE(k.State() == before) << "key " << key << " with " << modifiers;
        }
    }
}

TEST(KeyTable, TheSpeedGoesRoundAndTheClockIsEvenAtSpeedTwo) {
    DeskKeys k;
    auto& speed = k.sim.settings[Setting::Speed];
    // From speed 1 four presses go 2, 3, 1, 2. The desk is thus left at 2, which is where the
    // presses of Down begin: 1, 3, 2, 1.
    const int ups[] = {2, 3, 1, 2};
    for (const int expected : ups) {
        KeyCommand(k.sim, vk::Up, 0);
        EXPECT_EQ(speed, expected);
    }
    const int downs[] = {1, 3, 2, 1};
    for (const int expected : downs) {
        KeyCommand(k.sim, vk::Down, 0);
        EXPECT_EQ(speed, expected);
    }

    speed = 1;
    // An odd clock is rounded up on reaching speed 2, from either side: 1001 becomes 1002 and 2001
    // becomes 2002. Going on from 2 to 3 and from 3 to 1 must leave the odd 3001 untouched.
    k.sim.run.SimClock = 1001;
    KeyCommand(k.sim, vk::Up, 0);
    EXPECT_EQ(k.sim.run.SimClock, 1002) << "up from 1 to 2";
    speed = 3;
    k.sim.run.SimClock = 2001;
    KeyCommand(k.sim, vk::Down, 0);
    EXPECT_EQ(k.sim.run.SimClock, 2002) << "down from 3 to 2";
    k.sim.run.SimClock = 3001;
    KeyCommand(k.sim, vk::Up, 0);
    EXPECT_EQ(k.sim.run.SimClock, 3001) << "speed 3 leaves the clock as it is";
    KeyCommand(k.sim, vk::Up, 0);
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(k.sim.run.SimClock, 3001);
}

TEST(KeyTable, TheFrequencyGoesRoundToZeroWithItsIntervals) {
    DeskKeys k;
    // Starts at 0 instead of the desk's 3, so that nine presses pass through all the frequencies
    // from 1 to 8 and back to 0.
    k.sim.settings[Setting::ExtraTrainFrequency] = 0;
    // The first entry belongs to frequency 1 and the last to frequency 0; these two share 11000.
    // From 1 upwards each interval is about 0.82 of the one before it: 11000, 9020, 7396.
    const std::int32_t intervals[] = {11000, 9020, 7396, 6065, 4973, 4078, 3344, 2742, 11000};
    for (int i = 0; i < 9; ++i) {
        KeyCommand(k.sim, vk::Add, 0);
        EXPECT_EQ(k.sim.settings[Setting::ExtraTrainFrequency], (i + 1) % 9);
        EXPECT_EQ(k.sim.run.ExtraTrainInterval, intervals[i]) << "frequency " << (i + 1) % 9;
    }
    // Only the way up goes round. Add takes 8 to 0, but Subtract at 0 stays there and does not
    // jump to 8.
    KeyCommand(k.sim, vk::Subtract, 0);
    EXPECT_EQ(k.sim.settings[Setting::ExtraTrainFrequency], 0) << "never below 0";
    EXPECT_EQ(k.sim.run.ExtraTrainInterval, 11000);
    k.sim.settings[Setting::ExtraTrainFrequency] = 8;
    KeyCommand(k.sim, vk::Subtract, 0);
    EXPECT_EQ(k.sim.settings[Setting::ExtraTrainFrequency], 7);
    EXPECT_EQ(k.sim.run.ExtraTrainInterval, 3344);
}

TEST(KeyTable, TheSpeedAndFrequencyIndicatorsAreDrawnAgain) {
    DeskKeys k;
    // The four presses cancel out in pairs, speed 1 to 2 and back and frequency 3 to 4 and back,
    // so any pixel that differs afterwards is a bar or dash that was not erased or not redrawn.
    const auto before = k.State();
    KeyCommand(k.sim, vk::Up, 0);
    KeyCommand(k.sim, vk::Down, 0);
    KeyCommand(k.sim, vk::Add, 0);
    KeyCommand(k.sim, vk::Subtract, 0);
    EXPECT_TRUE(k.State() == before) << "up and down again: the corner as it was";
    DrawSpeedBars(k.sim);
    const auto bars = k.State();
    KeyCommand(k.sim, vk::Up, 0);
    EXPECT_FALSE(k.State() == bars);
    KeyCommand(k.sim, vk::Add, 0);
    // Set directly instead of by keys, so nothing is redrawn until the two calls below. The
    // interval is put back too, because the snapshot compares the run variables as well as the
    // picture.
    k.sim.settings[Setting::Speed] = 1;
    k.sim.settings[Setting::ExtraTrainFrequency] = 3;
    k.sim.run.ExtraTrainInterval = 7396;
    DrawSpeedBars(k.sim);
    DrawFrequencyDashes(k.sim);
    EXPECT_TRUE(k.State() == bars) << "the bars and dashes show the settings";
}

TEST(KeyTable, F10TwiceRunsOnAndDoesNothingAtTheSettingsPanel) {
    DeskKeys k;
    KeyCommand(k.sim, vk::F10, 0);
    EXPECT_TRUE(k.sim.run.Paused);
    KeyCommand(k.sim, vk::F10, 0);
    EXPECT_FALSE(k.sim.run.Paused);
    k.sim.panel.shown = true;
    // Each of these three keys would leave a mark of its own, in Paused, Speed and minimised, so
    // they can be pressed together and checked afterwards.
    KeyCommand(k.sim, vk::F10, 0);
    KeyCommand(k.sim, vk::Up, 0);
    KeyCommand(k.sim, vk::Escape, 0);
    EXPECT_FALSE(k.sim.run.Paused);
    EXPECT_EQ(k.sim.settings[Setting::Speed], 1);
    EXPECT_FALSE(k.platform.minimised);
    KeyCommand(k.sim, vk::F4, kAlt);
    EXPECT_TRUE(k.sim.run.EndProgram) << "the end of the program comes at the panel too";
}

TEST(KeyTable, EscapeKeepsThePauseOnAndF11BringsTheDeskBack) {
    DeskKeys k;
    // The pause is switched on first because F10 toggles it. If Escape toggled as well, the run
    // would go on while the window is minimised.
    KeyCommand(k.sim, vk::F10, 0);
    KeyCommand(k.sim, vk::Escape, 0);
    EXPECT_TRUE(k.sim.run.Paused) << "a pause already on stays on";
    EXPECT_TRUE(k.platform.minimised);
    // The desktop wiped the diagram.
    BoxFilled(k.sim.surface, 0, 0, k.sim.surface.width - 1, k.sim.surface.height - 1, 0);
    KeyCommand(k.sim, vk::F11, 0);
    EXPECT_FALSE(k.platform.minimised);
    // The place of a signal serves as the sample point: the box above has just filled it with 0,
    // so any other colour there can only come from the redraw.
    const Signal& s = k.sim.track.signals[1];
    EXPECT_NE(k.Pixel(static_cast<int>(s.Get(Signal::Field::X)),
                      static_cast<int>(s.Get(Signal::Field::Y))),
              0)
        << "the diagram is drawn again";
    EXPECT_EQ(k.sim.run.SimClock, kRunStartClock) << "the clock is set back";
}

TEST(KeyTable, EscapeAndF11FinishTheTurnoutMovementsDueWithin500And600Units) {
    struct Case {
        const char* name;
        int key;
        std::int32_t endsIn;
        bool finished;
    };
    // Each key is tried exactly at its limit and one unit beyond it, so a limit that is off by
    // one, or the limits of the two keys swapped, would fail.
    const Case cases[] = {
        {"Escape, due in 500", vk::Escape, 500, true},
        {"Escape, due in 501", vk::Escape, 501, false},
        {"F11, due in 600", vk::F11, 600, true},
        {"F11, due in 601", vk::F11, 601, false},
    };
    for (const Case& c : cases) {
        DeskKeys k;
        // Both ways round: the turnout lies in one of the two positions at the start.
        ThrowTurnout(k.sim, 1, '+');
        ThrowTurnout(k.sim, 1, '-');
        Turnout& t = k.sim.track.turnouts[1];
        // The throw has to be under way, or a turnout that had been at rest all along would pass
        // as finished.
        ASSERT_EQ(t.Get(Turnout::Field::State) & kTurnoutPositionMask, kTurnoutMoving);
        // The end is set relative to the current clock, which makes the case independent of how
        // long a throw normally takes.
        t.Set(Turnout::Field::EndTime, k.sim.run.SimClock + c.endsIn);
        // Paused already, so that Escape's pause adds no pass of its own.
        k.sim.run.Paused = true;
        KeyCommand(k.sim, c.key, 0);
        SCOPED_TRACE(c.name);
        // Only the position bits are compared. The movement counts as finished once they no longer
        // read as moving, whichever position the turnout reached.
        EXPECT_EQ((t.Get(Turnout::Field::State) & kTurnoutPositionMask) != kTurnoutMoving,
                  c.finished);
        EXPECT_EQ(k.sim.run.SimClock, kRunStartClock) << "the clock is set back";
    }
}

TEST(KeyTable, F4TwiceWritesOffThenOnAndLeavesTheHaltMarksShown) {
    DeskKeys k;
    // With the marks shown at the start, the first press is the one that writes "vypnuto" (off)
    // and the second "zapnuto" (on).
    ASSERT_TRUE(k.sim.display.HaltMarksShown);
    const std::string before = k.Diary();
    KeyCommand(k.sim, vk::F4, 0);
    EXPECT_FALSE(k.sim.display.HaltMarksShown);
    KeyCommand(k.sim, vk::F4, 0);
    EXPECT_TRUE(k.sim.display.HaltMarksShown);
    EXPECT_EQ(k.Diary().substr(before.size()),
              "08:00:00>F4-Zobrazeni zastavek vypnuto\r\n"
              "08:00:00>F4-Zobrazeni zastavek zapnuto\r\n");
}

TEST(KeyTable, F12ShowsTheRoutePointsForThreeHundredUnits) {
    DeskKeys k;
    ASSERT_GT(k.sim.track.routePoints.Count(), 0u);
    const RoutePoint& p = k.sim.track.routePoints[1];
    const int x = static_cast<int>(p.Get(RoutePoint::Field::X));
    const int y = static_cast<int>(p.Get(RoutePoint::Field::Y));
    KeyCommand(k.sim, vk::F12, 0);
    EXPECT_EQ(k.Pixel(x, y), 3);
    // The time is measured from the clock at the key press, and the loop below waits by that clock
    // instead of by a number of ticks.
    const std::int32_t shownAt = k.sim.run.SimClock;
    while (k.sim.run.SimClock < shownAt + 299) {
        k.Tick();
    }
    EXPECT_EQ(k.Pixel(x, y), 3) << "still shown at 299 units";
    k.Ticks(2);
    EXPECT_EQ(k.Pixel(x, y), 0) << "hidden after 300 units";
    EXPECT_FALSE(k.sim.display.routePointsShown);

    // Shift+F12 works on the same points as the plain key, so F12 can hide what Shift+F12 has
    // shown. No tick runs between the two presses, which means the points vanish through the key
    // and not because their time is up.
    KeyCommand(k.sim, vk::F12, kShift);
    EXPECT_EQ(k.Pixel(x, y), 3);
    KeyCommand(k.sim, vk::F12, 0);
    EXPECT_EQ(k.Pixel(x, y), 0) << "a second press hides them at once";
}

TEST(KeyTable, KeyPrefixStandsInFrontOfTheDiaryLinesOfTheKeysCommandOnly) {
    DeskKeys k;
    constexpr std::array rows = {
        KeyCommandRow{vk::F3, 0, "Noted",
                      [](Sim& s, int) { WriteDiary(s, s.run.KeyPrefix + "NOTE", false); },
                      KeyGate::Always, "F3-"},
        KeyCommandRow{vk::F4, 0, "Plain",
                      [](Sim& s, int) { WriteDiary(s, s.run.KeyPrefix + "PLAIN", false); },
                      KeyGate::Always},
    };
    const std::string before = k.Diary();
    // A stale prefix is planted before both presses. The F3 row has to replace it with its own
    // "F3-", and the F4 row, which names none, has to empty it; otherwise its line would read
    // "left overPLAIN".
    k.sim.run.KeyPrefix = "left over";
    RunKeyCommand(k.sim, rows, vk::F3, 0);
    EXPECT_EQ(k.sim.run.KeyPrefix, "");
    k.sim.run.KeyPrefix = "left over";
    RunKeyCommand(k.sim, rows, vk::F4, 0);
    // The lines carry no time because the rows pass false to WriteDiary, so the prefix is the
    // first thing on the line.
    EXPECT_EQ(k.Diary().substr(before.size()), "F3-NOTE\r\nPLAIN\r\n");
}

}  // namespace
}  // namespace kelvor
