// The model of the settings panel (Panel1) and the renumbering panel (Panel2): the value,
// range and state of every control by its window name. The front ends show it; the
// handlers here change the settings vector and the run flags.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kelvor {

struct Sim;

struct PanelControl {
    int value = 0;  // spin edit value, check box 0/1, combo box item (-1 none)
    int min = 0;
    int max = 1;
    bool enabled = true;
    bool visible = true;
};

struct SettingsPanel {
    std::map<std::string, PanelControl, std::less<>> controls;
    bool shown = false;
    bool renumberShown = false;
    PanelForm form = PanelForm::Start;

    SettingsPanel();
    PanelControl& operator[](std::string_view name);
    const PanelControl* Find(std::string_view name) const;
};

// The captions of the panel's buttons, as the user reads them.
inline constexpr std::string_view kButtonStart = "Start / Pokračování";
inline constexpr std::string_view kButtonPause = "Pauza";
inline constexpr std::string_view kButtonNewStart = "Nový start";
inline constexpr std::string_view kButtonEnd = "Ukončení programu";
inline constexpr std::string_view kButtonStorno = "Storno";

// Every control from the settings vector, enabled as the form allows.
void LoadPanel(Sim& sim, PanelForm form);
// The controls into the settings vector.
void ReadPanel(Sim& sim, bool firstStart);
void ShowSettingsPanel(Sim& sim, PanelForm form);
void HideSettingsPanel(Sim& sim, bool read);

// A user's change of one control, with the wrapping and the immediate stores of the
// change handlers. False for an unknown control.
bool ChangePanelControl(Sim& sim, std::string_view name, int value);

// Presses a button by its caption (UTF-8, as shown). False for an unknown or disabled
// button.
bool PressPanelButton(Sim& sim, std::string_view captionUtf8);

// Switches the pause on or off.
void TogglePause(Sim& sim);

}  // namespace kelvor
