#include "shell/key_commands.h"

#include <array>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/screenshot.h"
#include "shell/keys.h"
#include "shell/settings_panel.h"

namespace kelvor {

namespace {

using enum KeyGate;

// Space lets the data check at start run on without its pauses.
void SkipCheckPauses(Sim& sim, int) {
    sim.driver.CheckWaitActive = false;
}

// The end of the program; the situation is recorded at the end as the settings say.
void EndProgram(Sim& sim, int) {
    sim.run.StopRun = true;
    sim.run.EndProgram = true;
}

// The end of the program without a situation record.
void EndProgramWithoutRecord(Sim& sim, int key) {
    sim.settings[Setting::SaveAtEnd] = 0;
    EndProgram(sim, key);
}

// A picture of the whole surface in the program directory.
void SaveScreenshotKey(Sim& sim, int) {
    SaveScreenshot(sim);
}

constexpr std::array kKeyCommands = {
    KeyCommandRow{vk::Space, 0, "SkipCheckPauses", SkipCheckPauses, DataCheckWaits},
    KeyCommandRow{vk::F4, kAlt, "EndProgram", EndProgram, Always},
    KeyCommandRow{vk::F2, kAlt, "SaveScreenshot", SaveScreenshotKey, Running},
    KeyCommandRow{vk::F10, kShift, "EndProgramWithoutRecord", EndProgramWithoutRecord, Always},
};

}  // namespace

std::span<const KeyCommandRow> KeyCommandRows() {
    return kKeyCommands;
}

bool KeyGateOpen(const Sim& sim, KeyGate gate) {
    switch (gate) {
        case Always:
            return true;
        case DataCheckWaits:
            return sim.driver.CheckWaitActive;
        case Running:
            return !sim.run.FirstStart && !sim.run.StopRun && !sim.panel.shown;
    }
    return false;
}

bool RunKeyCommand(Sim& sim, std::span<const KeyCommandRow> rows, int virtualKey, int modifiers) {
    for (const KeyCommandRow& row : rows) {
        if (row.key != virtualKey || row.modifiers != modifiers || !KeyGateOpen(sim, row.gate)) {
            continue;
        }
        row.run(sim, virtualKey);
        return true;
    }
    return false;
}

void KeyCommand(Sim& sim, int virtualKey, int modifiers) {
    RunKeyCommand(sim, KeyCommandRows(), virtualKey, modifiers);
}

}  // namespace kelvor
