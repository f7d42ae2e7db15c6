/*
 * Turns a click on the info panel's tab bar into a new selectedTab, a redraw and, for two of the
 * tabs, a window.
 */
#include "shell/info_panel_tabs.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/info_panel.h"
#include "display/screen_mode.h"
#include "shell/settings_panel.h"
#include "windows/text_windows.h"

namespace kelvor {

void InfoPanelClick(Sim& sim, int x, int y) {
    if (y < 67 || y > 79) return;
    const int tab = TabAt(sim, x);
    // A click on the selected tab neither redraws the panel nor opens its window again.
    if (tab == 0 || tab == sim.display.selectedTab) return;
    sim.display.selectedTab = tab;
    DrawInfoPanel(sim);
    if (tab == kSettingsTab) {
        // The panel's closing selects the first tab again and redraws the panel.
        ShowSettingsPanel(sim, PanelForm::Running);
    } else if (tab == kHelpTab) {
        ShowHelp(sim);
        sim.display.selectedTab = kTrainEventsTab;
        ReturnFromDesktop(sim);
    }
}

}  // namespace kelvor
