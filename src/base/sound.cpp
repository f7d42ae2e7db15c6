/*
 * Turns a sound number into a file name and silently drops the request when a condition for
 * playing fails.
 */
#include "base/sound.h"

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

void PlaySound(Sim& sim, int n) {
    if (sim.settings[Setting::Sound] != 1 || sim.run.PanelOpen) return;
    const auto file = sim.File("zv" + NumberToText(n) + ".wav");
    if (!sim.platform.FileExists(file)) return;
    sim.platform.PlaySoundFile(file);
}

}  // namespace kelvor
