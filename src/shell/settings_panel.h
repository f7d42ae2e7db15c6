// The model of the settings panel (Panel1) and the renumbering panel (Panel2): the value,
// range, state and texts of every control by its window name. The front ends show it and
// pass every change of the user through the handlers here, which change the settings
// vector and the run flags; the headless runner drives the same handlers.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/pause.h"

namespace kelvor {

struct Sim;

struct PanelControl {
    int value = 0;  // spin edit value, check box 0/1, combo box item (-1 none)
    int min = 0;
    int max = 1;
    bool enabled = true;
    bool visible = true;
    std::string text;                // caption of a label or button, text of an edit box
    std::vector<std::string> items;  // the items of a combo box
};

// A label of a panel and the control it names; the label is greyed while its control is
// disabled and hidden with it.
struct PanelLabel {
    std::string_view name;
    std::string_view captionUtf8;
    std::string_view control;  // empty for the titles and the message label
};

struct SettingsPanel {
    std::map<std::string, PanelControl, std::less<>> controls;
    bool shown = false;
    bool renumberShown = false;
    PanelForm form = PanelForm::Start;
    // The tag of the renumbering panel: the train reference it was opened for, 0 when none.
    int renumberTag = 0;

    SettingsPanel();
    PanelControl& operator[](std::string_view name);
    const PanelControl* Find(std::string_view name) const;
};

// The captions of the panels' buttons, as the user reads them (UTF-8).
inline constexpr std::string_view kButtonStart = "Start / Pokračování";
inline constexpr std::string_view kButtonPause = "Pauza";
inline constexpr std::string_view kButtonNewStart = "Nový start";
inline constexpr std::string_view kButtonEnd = "Ukončení programu";
inline constexpr std::string_view kButtonStorno = "Storno";
inline constexpr std::string_view kButtonApply = "Použít";

// The labels of both panels, in the order a front end lays them out.
std::span<const PanelLabel> PanelLabels();

// The twelve train kinds of ComboBox6; CheckBox12 applies to the first four only.
inline constexpr std::array<std::string_view, 12> kTrainKinds = {
    "Ex", "R", "Sp", "Os", "Sv", "Nex", "Rn", "Pn", "Vn", "Mn", "Pv", "Lv"};

// Every control from the settings vector, enabled as the form allows.
void LoadPanel(Sim& sim, PanelForm form);
// The controls into the settings vector.
void ReadPanel(Sim& sim, bool firstStart);
// Both do nothing while the renumbering panel is shown.
void ShowSettingsPanel(Sim& sim, PanelForm form);
void HideSettingsPanel(Sim& sim, bool read);

// A user's change of one control, with the wrapping, the immediate stores and the side
// effects of its change handler (the record choice box, the train kind). False for an
// unknown control. The front ends pass changes of enabled controls only; the runner may
// preset any control before the start.
bool ChangePanelControl(Sim& sim, std::string_view name, int value);
// A user's change of an edit box's text (Windows-1250), cut to the box's length. False for
// a control without text.
bool ChangePanelText(Sim& sim, std::string_view name, std::string_view text);

// Shows a message in the settings panel's message label; showing and hiding the panel
// clear it.
void ShowPanelMessage(Sim& sim, std::string_view text);

// Presses a button of the panel that is shown, by its caption (UTF-8, as shown). False for
// an unknown or disabled button, or when no panel is shown.
bool PressPanelButton(Sim& sim, std::string_view captionUtf8);

// Opens the renumbering panel for a train: its number text (at most 6 characters shown),
// the mode character ("z": the train stops at halts) and the train reference. Ignored
// while the settings panel is shown.
void OpenRenumberPanel(Sim& sim, std::string_view numberText, char mode, int reference);

// The new number typed into the renumbering panel: a sixth digit in front is the prefix
// digit, the rest the number right-aligned in five characters. nullopt when the text is
// not a train number (0, negative, more than 999999, not a number).
struct NewTrainNumber {
    int prefixDigit = 0;
    std::string number;  // 5 characters
};
std::optional<NewTrainNumber> ParseNewTrainNumber(std::string_view text);

}  // namespace kelvor
