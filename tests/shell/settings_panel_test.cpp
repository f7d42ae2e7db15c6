#include <gtest/gtest.h>

#include "shell/settings_panel.h"
#include "shell/sim.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

class Panel : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        SetSettingsDefaults(sim.settings, 3);
        sim.run.FirstStart = true;
    }
};

TEST_F(Panel, SpinEditsWrapAtTheirEnds) {
    ShowSettingsPanel(sim, PanelForm::Start);
    struct Case {
        const char* control;
        int set;
        int shown;
    };
    for (const Case& c :
         {Case{"SpinEdit1", 8, 1}, Case{"SpinEdit1", 0, 7}, Case{"SpinEdit1", 5, 5},
          Case{"SpinEdit4", 24, 0}, Case{"SpinEdit5", 60, 0}, Case{"SpinEdit2", 9, 3}}) {
        ASSERT_TRUE(ChangePanelControl(sim, c.control, c.set));
        EXPECT_EQ(sim.panel[c.control].value, c.shown) << c.control << "=" << c.set;
    }
    EXPECT_EQ(sim.settings[Setting::DayOfWeek], 5) << "SpinEdit1 stores at once";
    EXPECT_FALSE(ChangePanelControl(sim, "SpinEdit99", 1));
}

TEST_F(Panel, StartStoresTheControlsAndStopsWaiting) {
    ShowSettingsPanel(sim, PanelForm::Start);
    EXPECT_TRUE(sim.run.PanelOpen);
    ChangePanelControl(sim, "SpinEdit2", 3);
    ChangePanelControl(sim, "SpinEdit4", 9);
    ChangePanelControl(sim, "SpinEdit5", 45);
    ChangePanelControl(sim, "CheckBox3", 1);
    ChangePanelControl(sim, "ComboBox4", 2);
    sim.settings[Setting::LocomotiveFailures] = 1;  // as read from "pj=1"
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_FALSE(sim.run.PanelOpen);
    EXPECT_EQ(sim.settings[Setting::StartFlag], 1);
    EXPECT_EQ(sim.settings[Setting::Speed], 3);
    EXPECT_EQ(sim.settings[Setting::RepairWagons], 1);
    EXPECT_EQ(sim.settings[Setting::RouteChecks], 3);
    EXPECT_EQ(sim.settings[Setting::LocomotiveFailures], 0) << "the panel always stores 0";
    EXPECT_EQ(sim.run.TimeText, "09:45:00");
}

TEST_F(Panel, TheRunningFormLocksTheStartChoices) {
    sim.run.FirstStart = false;
    ShowSettingsPanel(sim, PanelForm::Running);
    for (const char* locked : {"SpinEdit1", "SpinEdit4", "SpinEdit5", "CheckBox3", "CheckBox10",
                               "ComboBox2", "ComboBox3", "CheckBox6", "CheckBox9"}) {
        EXPECT_FALSE(sim.panel[locked].enabled) << locked;
    }
    for (const char* open :
         {"SpinEdit2", "SpinEdit3", "CheckBox1", "CheckBox2", "CheckBox4", "CheckBox7", "CheckBox8",
          "SpinEdit7", "Button2", "Button3", "Button5"}) {
        EXPECT_TRUE(sim.panel[open].enabled) << open;
    }
    // In the start form the other way round.
    PressPanelButton(sim, kButtonStorno);
    sim.run.FirstStart = true;
    ShowSettingsPanel(sim, PanelForm::Start);
    EXPECT_TRUE(sim.panel["SpinEdit1"].enabled);
    EXPECT_FALSE(sim.panel["Button2"].enabled);
    EXPECT_FALSE(PressPanelButton(sim, kButtonStorno)) << "Storno is off in the start form";
}

TEST_F(Panel, StartInTheRunningFormKeepsTheStartFlagAndEndsThePause) {
    sim.run.FirstStart = false;
    sim.settings[Setting::StartFlag] = 1;
    sim.run.Paused = true;
    ShowSettingsPanel(sim, PanelForm::Running);
    ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
    EXPECT_EQ(sim.settings[Setting::StartFlag], 1);
    EXPECT_FALSE(sim.run.Paused);
}

TEST_F(Panel, NewStartAndEndStopTheRun) {
    sim.run.FirstStart = false;
    ShowSettingsPanel(sim, PanelForm::Running);
    ASSERT_TRUE(PressPanelButton(sim, kButtonNewStart));
    EXPECT_TRUE(sim.run.StopRun);
    EXPECT_FALSE(sim.run.EndProgram);
    ShowSettingsPanel(sim, PanelForm::Running);
    ASSERT_TRUE(PressPanelButton(sim, kButtonEnd));
    EXPECT_TRUE(sim.run.EndProgram);
}

TEST_F(Panel, SpeedTwoKeepsTheClockEven) {
    sim.run.FirstStart = false;
    sim.run.SimClock = 1001;
    ShowSettingsPanel(sim, PanelForm::Running);
    ChangePanelControl(sim, "SpinEdit2", 2);
    PressPanelButton(sim, kButtonStorno);  // Storno reads nothing
    EXPECT_EQ(sim.run.SimClock, 1001);
    ShowSettingsPanel(sim, PanelForm::Running);
    ChangePanelControl(sim, "SpinEdit2", 2);
    PressPanelButton(sim, kButtonStart);
    EXPECT_EQ(sim.run.SimClock, 1002);
}

}  // namespace
}  // namespace kelvor
