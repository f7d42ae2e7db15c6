/*
 * Draws the stored notices into the info panel and lights the caption of their tab. Drawing the
 * page marks the notices read; the caption routine does not look at that mark, so its caller
 * decides when it applies.
 */
#include "display/notices.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {

void DrawTextPage(Sim& sim) {
    const int p = sim.driver.InfoPanelLeft;
    BoxFilled(sim.surface, p + 2, 2, sim.surface.width - 3, 64, 1);
    ShownTexts& shown = sim.display.messages;
    for (std::size_t i = 0; i < shown.notices.size(); ++i) {
        // The first notice stands at y 3, the second at 13.
        const int y = 10 * static_cast<int>(i + 1) - 7;
        TextAt(sim, p + 5, y, 3, false, kFaceSpec8, shown.notices[i]);
    }
    shown.noticesUnread = false;
}

void DrawUnreadNoticesCaption(Sim& sim) {
    const PanelTab* tab = sim.track.panelTabs.Find(kNoticesTab);
    if (tab == nullptr) return;
    const int x =
        static_cast<int>(tab->Get(PanelTab::Field::XOffset)) + sim.driver.InfoPanelLeft - 395;
    TextAt(sim, x, 68, kUnreadCaptionColour, false, kFaceSpec8,
           tab->Text(PanelTab::Field::Caption));
}

}  // namespace kelvor
