#include "display/status.h"

#include "shell/sim.h"

namespace kelvor {

// The status areas are drawn once the fonts exist; until then they draw nothing.
void DrawClockField(Sim& sim, std::string_view previousTimeText) {
    (void)sim;
    (void)previousTimeText;
}

void DrawScorePanel(Sim& sim) { (void)sim; }

}  // namespace kelvor
