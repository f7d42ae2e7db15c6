/*
 * Drives the settings panel and the renumbering panel without a screen, through the same calls for
 * every control and button. A test sets flags in sim.run and sim.settings, opens a panel, changes
 * controls by name, presses a button, and then reads what reached the settings vector, the run
 * state and the headless platform. The flags are set before the panel opens, because the state at
 * that moment, together with the chosen form, decides which controls are enabled. Two plain tests
 * at the middle check the record time text and the train number parser on their own.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/display_state.h"
#include "shell/record_choice.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

// Members are built in the order of declaration, so platform and dir exist before the Sim that is
// constructed from them, and they outlive it. googletest makes a new fixture for each test, so no
// setting or panel state carries over from one test to the next.
class Panel : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        SetSettingsDefaults(sim.settings, 3);
        sim.run.FirstStart = true;
    }

    // Both flags are set before the panel opens, so that it finds a run already started. They stay
    // set afterwards, which is why tests that open the running form a second time call
    // ShowSettingsPanel directly.
    void OpenRunningForm() {
        sim.run.FirstStart = false;
        sim.settings[Setting::StartFlag] = 1;
        ShowSettingsPanel(sim, PanelForm::Running);
    }

    // A user record of the letter, written `minutesAgo` before now.
    void WriteRecord(char letter, int minutesAgo) {
        // A second record finds the directory already there, which create_directories accepts
        // without an error.
        std::filesystem::create_directories(dir.path() / "ZAZN");
        const auto file = RecordFile(sim, letter);
        test::WriteFile(file, "record");
        // The time is set after the writing, which would otherwise stamp the file with the
        // present. The newest record is chosen by this time, so a record 5 minutes old wins over
        // one 30 minutes old.
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    }

    bool Enabled(const char* name) { return sim.panel[name].enabled; }
};

// SpinEdit1 goes round at both ends: 8 shows 1 and 0 shows 7, while 5 is kept. SpinEdit4 and
// SpinEdit5 go from 24 and 60 to 0. SpinEdit2 and SpinEdit7 do not go round here: 9 shows 3 and 0
// shows 1.
TEST_F(Panel, SpinEditsWrapAtTheirEnds) {
    ShowSettingsPanel(sim, PanelForm::Start);
    struct Case {
        const char* control;
        int set;
        int shown;
    };
    for (const Case& c : {Case{"SpinEdit1", 8, 1}, Case{"SpinEdit1", 0, 7}, Case{"SpinEdit1", 5, 5},
                          Case{"SpinEdit4", 24, 0}, Case{"SpinEdit5", 60, 0},
                          Case{"SpinEdit2", 9, 3}, Case{"SpinEdit7", 0, 1}}) {
        ASSERT_TRUE(ChangePanelControl(sim, c.control, c.set));
        EXPECT_EQ(sim.panel[c.control].value, c.shown) << c.control << "=" << c.set;
    }
    // The value is 5 because that was the last change made to SpinEdit1 in the list above; a new
    // SpinEdit1 case added after it would change this expectation. No button has been pressed yet.
    EXPECT_EQ(sim.settings[Setting::DayOfWeek], 5) << "SpinEdit1 stores at once";
    EXPECT_EQ(sim.settings[Setting::MaxMovingPoints], 1) << "SpinEdit7 stores at once";
    // A name that belongs to no control is refused with false.
    EXPECT_FALSE(ChangePanelControl(sim, "SpinEdit99", 1));
}

// Most changes stay in the controls until Start reads them. The hour 9 and the minute 45 come from
// two controls and meet in the time text 09:45:00.
TEST_F(Panel, StartStoresTheControlsAndStopsWaiting) {
    ShowSettingsPanel(sim, PanelForm::Start);
    EXPECT_TRUE(sim.run.PanelOpen);
    ChangePanelControl(sim, "SpinEdit2", 3);
    ChangePanelControl(sim, "SpinEdit4", 9);
    ChangePanelControl(sim, "SpinEdit5", 45);
    ChangePanelControl(sim, "CheckBox3", 1);
    ChangePanelControl(sim, "ComboBox2", 2);
    // ComboBox4 is hidden in this form but still takes a value, and Start stores it. Item 2 is
    // stored as 3 in RouteChecks, whereas item 2 of ComboBox2 is stored as 2, so the two boxes do
    // not map their items alike.
    ChangePanelControl(sim, "ComboBox4", 2);
    // Set after the panel has opened, so the 0 found below can only come from the Start button.
    sim.settings[Setting::LocomotiveFailures] = 1;  // as read from "pj=1"
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_FALSE(sim.run.PanelOpen);
    EXPECT_FALSE(platform.settingsPanelShown);
    EXPECT_EQ(sim.settings[Setting::StartFlag], 1);
    EXPECT_EQ(sim.settings[Setting::Speed], 3);
    EXPECT_EQ(sim.settings[Setting::RepairWagons], 1);
    EXPECT_EQ(sim.settings[Setting::StationTrackClosures], 2);
    EXPECT_EQ(sim.settings[Setting::RouteChecks], 3);
    EXPECT_EQ(sim.settings[Setting::LocomotiveFailures], 0) << "the panel always stores 0";
    EXPECT_EQ(sim.run.TimeText, "09:45:00");
}

TEST_F(Panel, TheRunningFormLocksTheStartChoices) {
    // Without this flag CheckBox6 and Label28 are hidden. With it, their being disabled below is
    // due to the running form and not to the display, and the start form can show them enabled.
    sim.run.WideCapable = true;
    OpenRunningForm();
    for (const char* locked : {"SpinEdit1", "SpinEdit4", "SpinEdit5", "CheckBox3", "CheckBox10",
                               "ComboBox2", "ComboBox3", "CheckBox6", "CheckBox9"}) {
        EXPECT_FALSE(Enabled(locked)) << locked;
    }
    for (const char* open :
         {"SpinEdit2", "SpinEdit3", "CheckBox1", "CheckBox2", "CheckBox4", "CheckBox7", "CheckBox8",
          "SpinEdit7", "Button1", "Button2", "Button3", "Button4", "Button5"}) {
        EXPECT_TRUE(Enabled(open)) << open;
    }
    // The labels are greyed with their controls.
    EXPECT_FALSE(Enabled("LabelDay"));
    EXPECT_FALSE(Enabled("LabelHours"));
    EXPECT_FALSE(Enabled("Label28"));
    EXPECT_TRUE(Enabled("LabelSpeed"));

    // In the start form the other way round.
    PressPanelButton(sim, kButtonStorno);
    // Storno had to close the running form first, and the flag that OpenRunningForm cleared has to
    // be set again before the start form is opened.
    sim.run.FirstStart = true;
    ShowSettingsPanel(sim, PanelForm::Start);
    for (const char* open : {"SpinEdit1", "SpinEdit4", "CheckBox10", "CheckBox6", "CheckBox9",
                             "LabelDay", "Label28"}) {
        EXPECT_TRUE(Enabled(open)) << open;
    }
    for (const char* locked : {"Button2", "Button3", "Button5"}) {
        EXPECT_FALSE(Enabled(locked)) << locked;
    }
    // Pressing a disabled button returns false, so a caller can tell a refused press from one that
    // was carried out.
    EXPECT_FALSE(PressPanelButton(sim, kButtonStorno)) << "Storno is off in the start form";
    EXPECT_FALSE(PressPanelButton(sim, kButtonPause));
}

// Visibility is kept apart from the enabled state, and these controls are checked for visibility
// only. WideCapable is not set in this test, which is why CheckBox6 and Label28 belong to the
// hidden ones here.
TEST_F(Panel, HiddenControlsStayHidden) {
    ShowSettingsPanel(sim, PanelForm::Start);
    for (const char* hidden :
         {"ComboBox1", "ComboBox4", "ComboBox5", "CheckBox5", "CheckBox11", "SpinEdit6",
          "LabelStaticSituation", "LabelRouteChecks", "LabelMessage"}) {
        EXPECT_FALSE(sim.panel[hidden].visible) << hidden;
    }
    EXPECT_FALSE(sim.panel["CheckBox6"].visible) << "no wide screen on this display";
    EXPECT_FALSE(sim.panel["Label28"].visible);
    // Only the clearing of the message is checked, so the text may stay in UTF-8 without the
    // conversion to the code page.
    ShowPanelMessage(sim, "zpráva");
    PressPanelButton(sim, kButtonStart);
    EXPECT_FALSE(sim.panel["LabelMessage"].visible) << "closing clears the message";
    EXPECT_TRUE(sim.panel["LabelMessage"].text.empty());
}

// The pause has to be set before the form opens, since Button3 is switched off at that point.
// Start then does two things at once: it leaves StartFlag at 1 and ends the pause.
TEST_F(Panel, StartInTheRunningFormKeepsTheStartFlagAndEndsThePause) {
    sim.run.Paused = true;
    OpenRunningForm();
    EXPECT_FALSE(Enabled("Button3")) << "no pause button while paused";
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_EQ(sim.settings[Setting::StartFlag], 1);
    EXPECT_FALSE(sim.run.Paused);
}

// The pause outlives the panel that began it: the panel closes, the flag and one message line
// stay, and Start in the next running form takes both away.
TEST_F(Panel, PauseButtonPausesAndTheNextStartResumes) {
    OpenRunningForm();
    ASSERT_TRUE(PressPanelButton(sim, kButtonPause));
    EXPECT_FALSE(sim.panel.shown);
    EXPECT_TRUE(sim.run.Paused);
    EXPECT_EQ(sim.display.messageLines, 1) << "the pause message";
    ShowSettingsPanel(sim, PanelForm::Running);
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_FALSE(sim.run.Paused);
    EXPECT_EQ(sim.display.messageLines, 0) << "resuming clears the message lines";
}

// The same call pauses and resumes, depending on the state it finds. Here it is used without a
// panel, and the clock is compared after the first call because pausing moves it for a moment.
TEST_F(Panel, TogglePauseTwiceReturnsToTheRunningState) {
    const std::int32_t clock = sim.run.SimClock;
    TogglePause(sim);
    EXPECT_TRUE(sim.run.Paused);
    EXPECT_EQ(sim.run.SimClock, clock) << "the clock is set back after the turnout pass";
    TogglePause(sim);
    EXPECT_FALSE(sim.run.Paused);
    EXPECT_EQ(sim.display.messageLines, 0);
}

TEST_F(Panel, NewStartAndEndStopTheRun) {
    OpenRunningForm();
    ASSERT_TRUE(PressPanelButton(sim, kButtonNewStart));
    EXPECT_TRUE(sim.run.StopRun);
    EXPECT_FALSE(sim.run.EndProgram);
    // StopRun is still set from the button before, so it could prove nothing about End; only
    // EndProgram is checked after the second press.
    ShowSettingsPanel(sim, PanelForm::Running);
    ASSERT_TRUE(PressPanelButton(sim, kButtonEnd));
    EXPECT_TRUE(sim.run.EndProgram);
    EXPECT_FALSE(PressPanelButton(sim, kButtonEnd)) << "no panel is shown any more";
}

// At speed 2 the clock moves in steps of 2, so an odd clock would stay odd and never stand on a
// multiple of 10. Start therefore lifts 1001 to 1002. Storno closes the panel without reading the
// speed, so the clock stays at 1001.
TEST_F(Panel, SpeedTwoKeepsTheClockEven) {
    sim.run.SimClock = 1001;
    OpenRunningForm();
    ChangePanelControl(sim, "SpinEdit2", 2);
    PressPanelButton(sim, kButtonStorno);  // Storno reads nothing
    EXPECT_EQ(sim.run.SimClock, 1001);
    ShowSettingsPanel(sim, PanelForm::Running);
    ChangePanelControl(sim, "SpinEdit2", 2);
    PressPanelButton(sim, kButtonStart);
    EXPECT_EQ(sim.run.SimClock, 1002);
}

TEST_F(Panel, RecordChoiceWithoutRecordsGivesTheSettingsBack) {
    ShowSettingsPanel(sim, PanelForm::Start);
    ASSERT_TRUE(ChangePanelControl(sim, "CheckBox9", 1));
    // A reference into the panel, so the checks below read the box as it is after the change.
    const PanelControl& box = sim.panel["ComboBox1"];
    EXPECT_TRUE(box.visible);
    EXPECT_TRUE(box.enabled);
    // Item 0 stands for the newest record and the other 26 for one letter each, which puts A at
    // item 1 and B at item 2.
    ASSERT_EQ(box.items.size(), 27U);
    // Panel texts are held in code page 1250, so an expected text with Czech letters needs the _w
    // suffix. The ASCII text of the next item is the same in both encodings.
    EXPECT_EQ(box.items[0], "Záznamy chybí"_w);
    EXPECT_EQ(box.items[1], "A neexistuje");
    EXPECT_FALSE(Enabled("CheckBox9"));
    EXPECT_TRUE(Enabled("SpinEdit1"));
    EXPECT_TRUE(Enabled("LabelDay"));
    // With no record to load, the ordinary start goes on: the hour changed after ticking CheckBox9
    // is still read, and no restore is requested.
    ChangePanelControl(sim, "SpinEdit4", 7);
    PressPanelButton(sim, kButtonStart);
    EXPECT_FALSE(sim.run.RestoreRequested);
    EXPECT_EQ(sim.settings[Setting::RestoreRecord], 0);
    EXPECT_EQ(sim.run.startHour, 7) << "the start time is still taken";
}

TEST_F(Panel, RecordChoiceListsTheRecordsAndTakesTheChosenOne) {
    WriteRecord('B', 30);
    WriteRecord('C', 5);  // the newest
    ShowSettingsPanel(sim, PanelForm::Start);
    ChangePanelControl(sim, "CheckBox9", 1);
    const PanelControl& box = sim.panel["ComboBox1"];
    ASSERT_EQ(box.items.size(), 27U);
    EXPECT_EQ(box.items[0], "Nejnovější (C)"_w);
    EXPECT_EQ(box.items[1], "A neexistuje");
    // Only the fixed beginning is compared, since the rest depends on when the test runs. In code
    // page 1250 it is nine bytes; in UTF-8 the ž would make it ten.
    EXPECT_EQ(box.items[2].substr(0, 9), "B uložen "_w);
    EXPECT_EQ(box.value, 0);
    EXPECT_EQ(sim.run.LatestRecordLetter, 'C');
    for (const char* locked : {"SpinEdit1", "SpinEdit2", "CheckBox1", "ComboBox2", "LabelDay"}) {
        EXPECT_FALSE(Enabled(locked)) << locked;
    }
    EXPECT_TRUE(Enabled("CheckBox9"));

    // Unchecking gives the settings back; checking again and choosing B loads B.
    ChangePanelControl(sim, "CheckBox9", 0);
    EXPECT_TRUE(Enabled("SpinEdit1"));
    EXPECT_FALSE(sim.panel["ComboBox1"].visible);
    ChangePanelControl(sim, "CheckBox9", 1);
    // Item 2 is the letter B, although C is newer. The item number goes to RestoreRecord and the
    // letter to RestoreLetter, and the two have to agree.
    ChangePanelControl(sim, "ComboBox1", 2);
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_TRUE(sim.run.RestoreRequested);
    EXPECT_EQ(sim.run.RestoreLetter, 'B');
    EXPECT_EQ(sim.settings[Setting::RestoreRecord], 2);
    EXPECT_FALSE(sim.run.FirstStart);
}

// Item 0 is left selected, so the letter cannot come from the item number and has to be taken from
// the newest record found, here D.
TEST_F(Panel, RecordChoiceOfTheNewestTakesTheLatestLetter) {
    WriteRecord('D', 1);
    ShowSettingsPanel(sim, PanelForm::Start);
    ChangePanelControl(sim, "CheckBox9", 1);
    PressPanelButton(sim, kButtonStart);
    EXPECT_TRUE(sim.run.RestoreRequested);
    EXPECT_EQ(sim.run.RestoreLetter, 'D');
}

// The fields are year, month, day, one that the text leaves out, hour, minute, second, and another
// left out. A space takes the place of the zero in day and month, so both texts are 20 characters
// long and line up in a list; the time keeps its zeros.
TEST(RecordTime, DayAndMonthLoseTheirLeadingZero) {
    EXPECT_EQ(RecordTimeText({2026, 7, 3, 5, 8, 5, 9, 0}), " 3. 7.2026, 08:05:09");
    EXPECT_EQ(RecordTimeText({2026, 12, 24, 4, 23, 59, 0, 0}), "24.12.2026, 23:59:00");
}

// With six digits the first becomes the prefix and the other five the number, whose leading zeros
// turn into spaces: 900012 gives 9 and "   12". Shorter numbers have prefix 0 and are filled with
// spaces to five characters. Zero, an empty text, a sign and a letter are refused.
TEST(NewTrainNumber, FollowsTheNumberRules) {
    struct Case {
        const char* text;
        bool valid;
        int prefix;
        const char* number;
    };
    for (const Case& c : {
             Case{"0", false, 0, ""},
             Case{"", false, 0, ""},
             Case{"-12", false, 0, ""},
             Case{"12x", false, 0, ""},
             Case{"1234", true, 0, " 1234"},
             Case{"7", true, 0, "    7"},
             Case{"54321", true, 0, "54321"},
             Case{"123456", true, 1, "23456"},
             Case{"900012", true, 9, "   12"},
             Case{"999999", true, 9, "99999"},
         }) {
        const auto n = ParseNewTrainNumber(c.text);
        ASSERT_EQ(n.has_value(), c.valid) << c.text;
        // A refused text leaves the optional empty, and reading it would be undefined.
        if (!n) continue;
        EXPECT_EQ(n->prefixDigit, c.prefix) << c.text;
        EXPECT_EQ(n->number, c.number) << c.text;
    }
}

TEST_F(Panel, RenumberPanelOpensWithItsTitleAndSound) {
    // The file and the Sound setting have to be in place before the panel opens, because the sound
    // is played during the opening.
    test::WriteFile(dir / "zv1.wav", "RIFF");
    sim.settings[Setting::Sound] = 1;
    OpenRenumberPanel(sim, "1234567", 'z', 42);
    EXPECT_TRUE(sim.panel.renumberShown);
    EXPECT_TRUE(platform.renumberPanelShown);
    // The title takes six characters of the number, so the 7 is dropped.
    EXPECT_EQ(sim.panel["Label26"].text, "Přečíslování vlaku 123456"_w);
    EXPECT_EQ(sim.panel["CheckBox12"].value, 1) << "mode z keeps the stops";
    EXPECT_EQ(sim.panel["ComboBox6"].value, -1);
    EXPECT_EQ(sim.panel.renumberTag, 42);
    ASSERT_EQ(platform.soundsPlayed.size(), 1U);
    EXPECT_EQ(platform.soundsPlayed[0], "zv1.wav");

    // While it is shown the settings panel neither opens nor closes.
    ShowSettingsPanel(sim, PanelForm::Running);
    EXPECT_FALSE(sim.panel.shown);

    ASSERT_TRUE(PressPanelButton(sim, kButtonStorno));
    EXPECT_FALSE(sim.panel.renumberShown);
    EXPECT_FALSE(platform.renumberPanelShown);
    EXPECT_EQ(sim.panel.renumberTag, 0);
}

// The exclusion works in both directions: an open settings panel keeps the renumbering panel from
// being shown.
TEST_F(Panel, RenumberPanelWaitsWhileTheSettingsPanelIsShown) {
    ShowSettingsPanel(sim, PanelForm::Start);
    OpenRenumberPanel(sim, "1234", ' ', 7);
    EXPECT_FALSE(sim.panel.renumberShown);
}

TEST_F(Panel, TrainKindDecidesWhetherStopsCanBeChosen) {
    OpenRenumberPanel(sim, "1234", 'z', 7);
    struct Case {
        int item;
        bool enabled;
        const char* text;
    };
    for (const Case& c :
         {Case{0, true, "Ex"}, Case{3, true, "Os"}, Case{4, false, "Sv"}, Case{11, false, "Lv"}}) {
        // The box is ticked again before each choice, so the 0 after item 4 comes from choosing Sv
        // and is not left over from an earlier case.
        ChangePanelControl(sim, "CheckBox12", 1);
        ChangePanelControl(sim, "ComboBox6", c.item);
        EXPECT_EQ(Enabled("CheckBox12"), c.enabled) << c.text;
        EXPECT_EQ(sim.panel["CheckBox12"].value, c.enabled ? 1 : 0) << "unchecked when disabled";
        EXPECT_EQ(sim.panel["ComboBox6"].text, c.text);
    }
}

// Spaces around the number do not rescue it: " 0 " is still zero. Apply closes the panel and
// clears the tag even when the number is wrong, so the dispatcher has to open it again for another
// try.
TEST_F(Panel, RenumberingWithAWrongNumberShowsTheErrorOnly) {
    OpenRenumberPanel(sim, "1234", ' ', 7);
    ASSERT_TRUE(ChangePanelText(sim, "Edit1", " 0 "));
    ASSERT_TRUE(PressPanelButton(sim, kButtonApply));
    EXPECT_FALSE(sim.panel.renumberShown);
    EXPECT_EQ(sim.panel.renumberTag, 0);
    EXPECT_EQ(sim.display.messageLines, 1) << "CHYBA V ZADÁNÍ ČÍSLA VLAKU.";

    OpenRenumberPanel(sim, "1234", ' ', 7);
    ChangePanelText(sim, "Edit1", "12345678");
    EXPECT_EQ(sim.panel["Edit1"].text, "123456") << "Edit1 takes six characters";
    ASSERT_TRUE(PressPanelButton(sim, kButtonApply));
    // The one line is the error from the first attempt, which neither the new opening nor the
    // valid number removes. A second error would have made the count 2.
    EXPECT_EQ(sim.display.messageLines, 1) << "a valid number shows no error";
}

TEST_F(Panel, SoundPlaysOnlyWhenOnWithThePanelHiddenAndTheFilePresent) {
    test::WriteFile(dir / "zv2.wav", "RIFF");
    struct Case {
        int sound;
        bool panelShown;
        int n;
        bool played;
    };
    // The first three cases each fail one condition: sound off, panel open, file zv3 missing. The
    // last meets all three.
    for (const Case& c : {Case{0, false, 2, false}, Case{1, true, 2, false},
                          Case{1, false, 3, false}, Case{1, false, 2, true}}) {
        platform.soundsPlayed.clear();
        sim.settings[Setting::Sound] = static_cast<std::uint8_t>(c.sound);
        sim.run.PanelOpen = c.panelShown;  // what showing the panel sets
        PlaySound(sim, c.n);
        EXPECT_EQ(platform.soundsPlayed.size(), c.played ? 1U : 0U)
            << "sound " << c.sound << " panel " << c.panelShown << " zv" << c.n;
    }
}

}  // namespace
}  // namespace kelvor
