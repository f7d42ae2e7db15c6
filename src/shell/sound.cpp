/*
 * Plays sound 3 from zv3.wav, silently skipping it when sound is off, the settings panel is shown
 * or the file is missing.
 */
#include "shell/sound.h"

#include "shell/sim.h"
#include "shell/text.h"

namespace kelvor {

void PlaySound(Sim& sim, int n) {
    if (sim.settings[Setting::Sound] != 1 || sim.panel.shown) return;
    const auto file = sim.File("zv" + NumberToText(n) + ".wav");
    if (!sim.platform.FileExists(file)) return;
    sim.platform.PlaySoundFile(file);
}

}  // namespace kelvor
