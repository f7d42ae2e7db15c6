// The settings panel in the running form and the renumbering panel's error, as the
// dispatcher sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

class RunningPanel : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        SetSettingsDefaults(sim.settings, 3);
        sim.run.FirstStart = false;
        sim.settings[Setting::StartFlag] = 1;
    }
};

// What may change while running reaches the settings vector when the panel closes.
TEST_F(RunningPanel, StartStoresWhatMayChangeWhileRunning) {
    struct Case {
        const char* control;
        Setting byte;
    };
    const Case cases[] = {
        {"SpinEdit2", Setting::Speed},         {"SpinEdit3", Setting::ExtraTrainFrequency},
        {"CheckBox1", Setting::Sound},         {"CheckBox2", Setting::SignalDisplay},
        {"CheckBox4", Setting::PointFailures}, {"CheckBox7", Setting::WarningMessages},
        {"CheckBox8", Setting::SaveAtEnd},     {"SpinEdit7", Setting::MaxMovingPoints},
    };
    for (const Case& c : cases) {
        ShowSettingsPanel(sim, PanelForm::Running);
        ASSERT_TRUE(sim.panel[c.control].enabled) << c.control;
        // a value the defaults do not have: the other end of the control's range
        const PanelControl& control = sim.panel[c.control];
        const int value = control.value == control.max ? control.min : control.max;
        ASSERT_TRUE(ChangePanelControl(sim, c.control, value));
        ASSERT_TRUE(PressPanelButton(sim, kButtonStart));
        EXPECT_EQ(sim.settings[c.byte], value) << c.control;
    }
}

// The panel is opened from tab 2 of the info panel; however it is closed, tab 1 is
// selected again.
TEST_F(RunningPanel, EveryButtonGoesBackToTheFirstTab) {
    for (std::string_view button :
         {kButtonStart, kButtonPause, kButtonNewStart, kButtonEnd, kButtonStorno}) {
        sim.display.selectedTab = 2;
        ShowSettingsPanel(sim, PanelForm::Running);
        ASSERT_TRUE(PressPanelButton(sim, button)) << button;
        EXPECT_EQ(sim.display.selectedTab, 1) << button;
        if (sim.run.Paused) TogglePause(sim);
    }
}

TEST_F(RunningPanel, RenumberingToZeroSaysSoInTheMessageLine) {
    ASSERT_TRUE(LoadFontFile(sim.display.fonts,
                             std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / "spec8.fon"));
    const std::string_view error = "CHYBA V ZADÁNÍ ČÍSLA VLAKU."_w;
    // The first message line, drawn alone on a clean surface.
    Surface expected;
    BoxFilled(expected, expected.width / 2, kMessageTop, expected.width - 1, kSurfaceHeight - 1,
              kMessageBackground);
    TextAt(expected, sim.display.fonts, expected.width / 2 + 10, 568, kMessageColour, false,
           kFaceSpec8, error);

    OpenRenumberPanel(sim, "1234", ' ', 7);
    ASSERT_TRUE(ChangePanelText(sim, "Edit1", "0"));
    ASSERT_TRUE(PressPanelButton(sim, kButtonApply));
    EXPECT_TRUE(sim.surface.pixels == expected.pixels) << "only the error is shown";
    EXPECT_EQ(sim.display.messageLines, 1);
}

}  // namespace
}  // namespace kelvor
