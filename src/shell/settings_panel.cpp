/*
 * Keeps both panels as a map of named controls and moves values between that map, the settings
 * vector and the run state. Showing the settings panel loads the controls and applies the rules of
 * its form. User changes then arrive one at a time, some going straight into the settings, and
 * closing with reading stores the others. Button presses are told apart by caption and go to the
 * renumbering panel first when it is up. The two panels exclude each other: neither opens while
 * the other is shown.
 */
#include "shell/settings_panel.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/daylight.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "layout/topology_reader.h"
#include "shell/driver.h"
#include "shell/record_choice.h"
#include "traffic/renumber.h"

namespace kelvor {

namespace {

// One row of kControls; the constructor of SettingsPanel makes the control's range and its start
// value from it.
struct ControlSpec {
    std::string_view name;
    int min;
    int max;
};

// Every control of the two panels with its range; check boxes are 0..1, combo boxes
// give the item index, -1 for none.
constexpr std::array<ControlSpec, 33> kControls = {{
    {"SpinEdit1", 0, 8},   {"SpinEdit2", 1, 3},  {"SpinEdit3", 0, 8},  {"SpinEdit4", 0, 24},
    {"SpinEdit5", 0, 60},  {"SpinEdit6", 0, 99}, {"SpinEdit7", 1, 5},  {"CheckBox1", 0, 1},
    {"CheckBox2", 0, 1},   {"CheckBox3", 0, 1},  {"CheckBox4", 0, 1},  {"CheckBox5", 0, 1},
    {"CheckBox6", 0, 1},   {"CheckBox7", 0, 1},  {"CheckBox8", 0, 1},  {"CheckBox9", 0, 1},
    {"CheckBox10", 0, 1},  {"CheckBox11", 0, 1}, {"CheckBox12", 0, 1}, {"ComboBox1", -1, 26},
    {"ComboBox2", 0, 2},   {"ComboBox3", 0, 2},  {"ComboBox4", 0, 2},  {"ComboBox5", -1, -1},
    {"ComboBox6", -1, 11}, {"Button1", 0, 0},    {"Button2", 0, 0},    {"Button3", 0, 0},
    {"Button4", 0, 0},     {"Button5", 0, 0},    {"Button6", 0, 0},    {"Button7", 0, 0},
    {"Edit1", 0, 0},
}};

// Captions are UTF-8 and converted when the panel is built. SyncLabels leaves a row without a
// control name alone. Several rows may name one control, as the caption and the unit of SpinEdit4
// do.
constexpr std::array<PanelLabel, 27> kLabels = {{
    {"LabelTitle", "Nastavení simulace, řízení chodu", ""},
    {"LabelDay", "Den v týdnu (1 - 7)", "SpinEdit1"},
    {"LabelSpeed", "Rychlost simulace", "SpinEdit2"},
    {"LabelFrequency", "Četnost mimoř. vlaků", "SpinEdit3"},
    {"LabelStartTime", "Startovací čas      ", "SpinEdit4"},
    {"LabelHours", "hod.", "SpinEdit4"},
    {"LabelMinutes", "min.", "SpinEdit5"},
    {"LabelMaxPoints", "Max. počet přestavovaných výhybek", "SpinEdit7"},
    {"LabelStationClosures", "Výluky staničních kolejí", "ComboBox2"},
    {"LabelLineClosures", "Výluky traťových kolejí", "ComboBox3"},
    {"LabelSound", "Doprovodný zvuk", "CheckBox1"},
    {"LabelSignals", "Zobrazování návěstidel", "CheckBox2"},
    {"LabelRepairWagons", "Odstavené správkové vozy", "CheckBox3"},
    {"LabelPointFailures", "Poruchy výhybek", "CheckBox4"},
    {"LabelWarnings", "Výstražná hlášení", "CheckBox7"},
    {"LabelCrossings", "Přejezdy", "CheckBox10"},
    {"Label28", "Širokoúhlý obraz ", "CheckBox6"},
    {"LabelSaveAtEnd", "Uložit stav při ukončení / novém startu", "CheckBox8"},
    {"LabelRecord", "Nahrát stav ze záznamu, zdroj, uložen:", "CheckBox9"},
    {"LabelRouteChecks", "Stavění jízdních cest", "ComboBox4"},
    {"LabelLocomotiveFailures", "Poruchy lokomotiv / jednotek", "CheckBox5"},
    {"LabelPlatforms", "Uspořádání nástupišť v řízené oblasti:", "ComboBox5"},
    {"LabelStaticSituation", "Rozběh statické situace č.:", "SpinEdit6"},
    {"LabelMessage", "", ""},
    {"Label26", "Přečíslování vlaku ", ""},
    {"LabelKind", "Druh vlaku", "ComboBox6"},
    {"LabelNumber", "Nové číslo", "Edit1"},
}};

// The setting controls that the record choice box locks while a record is to be loaded.
constexpr std::array<std::string_view, 17> kRecordLocked = {
    "SpinEdit1", "SpinEdit2",  "SpinEdit3", "SpinEdit4", "SpinEdit5", "SpinEdit7",
    "CheckBox1", "CheckBox2",  "CheckBox3", "CheckBox4", "CheckBox6", "CheckBox7",
    "CheckBox8", "CheckBox10", "ComboBox2", "ComboBox3", "ComboBox4"};

// The first four train kinds ("Ex", "R", "Sp", "Os") may keep or drop their halts.
constexpr int kKindsWithHalts = 4;
// ParseNewTrainNumber splits a text of exactly this length into prefix digit and number, so the
// edit box and RenumberApply cut to the same length.
constexpr std::size_t kNewNumberLength = 6;
constexpr std::size_t kTitleNumberLength = 6;

// Control texts are held in Windows-1250 while the literals here are UTF-8. Pure ASCII such as
// "auto" is the same in both and can skip the conversion.
std::string Cp(std::string_view utf8) {
    return Cp1250FromUtf8(utf8);
}

// Goes through Find because the panel is const here and must not gain controls by being read; a
// missing control counts as not ticked.
bool Checked(const SettingsPanel& p, std::string_view name) {
    const PanelControl* c = p.Find(name);
    return c != nullptr && c->value != 0;
}

// A missing control reads as 0, which is also a valid value for many controls, so a misspelt name
// goes unnoticed.
int Value(const SettingsPanel& p, std::string_view name) {
    const PanelControl* c = p.Find(name);
    return c == nullptr ? 0 : c->value;
}

// Keeps the low eight bits only, so -1 would turn into 255. The controls stored through here have
// ranges that begin at 0 or 1.
std::uint8_t Byte(int v) {
    return static_cast<std::uint8_t>(v);
}

void SetEnabled(SettingsPanel& p, std::string_view name, bool on) {
    p[name].enabled = on;
}

// Hiding also disables, so a hidden control cannot keep an enabled flag. Showing enables it again.
void SetShown(SettingsPanel& p, std::string_view name, bool on) {
    PanelControl& c = p[name];
    c.visible = on;
    c.enabled = on;
}

// Labels follow their controls: greyed while disabled, hidden with them.
void SyncLabels(SettingsPanel& p) {
    // The state is copied, not linked: whoever changes enabled or visible of a control with a
    // label has to call this afterwards.
    for (const PanelLabel& label : kLabels) {
        if (label.control.empty()) continue;
        const PanelControl& c = p[label.control];
        PanelControl& l = p[label.name];
        l.enabled = c.enabled;
        l.visible = c.visible;
    }
}

void ClearPanelMessage(SettingsPanel& p) {
    PanelControl& m = p["LabelMessage"];
    m.text.clear();
    m.visible = false;
}

// Which controls the form allows to change.
void ApplyFormRules(Sim& sim, PanelForm form) {
    // Sets the flags from the form and the run state alone, whatever they were before.
    // RecordChoiceChanged relies on that to undo its locks.
    SettingsPanel& p = sim.panel;
    const bool start = form == PanelForm::Start;
    const bool wide = sim.run.WideCapable;
    // Day, start time, repair wagons, crossings and closures can be chosen only on the start form;
    // during a run they are shown but locked.
    for (const char* name : {"SpinEdit1", "SpinEdit4", "SpinEdit5", "CheckBox3", "CheckBox10",
                             "ComboBox2", "ComboBox3"}) {
        SetEnabled(p, name, start);
    }
    SetEnabled(p, "CheckBox6", start && wide);
    for (const char* name : {"SpinEdit2", "SpinEdit3", "SpinEdit7", "CheckBox1", "CheckBox2",
                             "CheckBox4", "CheckBox7", "CheckBox8", "Button1", "Button4"}) {
        SetEnabled(p, name, true);
    }
    // A record can replace the settings only before the first start of the program instance.
    SetEnabled(p, "CheckBox9", start && sim.run.FirstStart);
    SetEnabled(p, "Button2", !start);
    SetEnabled(p, "Button5", !start);
    // While the run is paused already there is nothing to pause.
    SetEnabled(p, "Button3", !start && !sim.run.Paused);
    // The record box is hidden here too, so it appears only when RecordChoiceChanged shows it
    // after these rules have run.
    for (const char* name : {"ComboBox1", "ComboBox4", "ComboBox5"})
        SetShown(p, name, false);
    SetShown(p, "CheckBox5", false);
    SetShown(p, "CheckBox11", false);
    p["SpinEdit6"].visible = false;
    p["Label28"].visible = wide;
    p["CheckBox6"].visible = wide;
    // Last, because the labels copy the flags set above.
    SyncLabels(p);
}

// CheckBox9: a record is to be loaded instead of the settings, or not any more.
void RecordChoiceChanged(Sim& sim, bool checked) {
    SettingsPanel& p = sim.panel;
    p["CheckBox9"].value = checked ? 1 : 0;
    if (!checked) {
        // Unticking restores the locked controls and hides the record box in one go.
        ApplyFormRules(sim, p.form);
        return;
    }
    for (std::string_view name : kRecordLocked)
        SetEnabled(p, name, false);
    bool anyRecord = false;
    PanelControl& box = p["ComboBox1"];
    // ListRecords reports through anyRecord whether one of the items can be loaded; the items are
    // shown in either case.
    box.items = ListRecords(sim, anyRecord);
    box.value = 0;
    if (!anyRecord) {
        // Nothing to load: the settings are the user's again, and the box says why.
        ApplyFormRules(sim, p.form);
        // Has to follow ApplyFormRules, which would enable the check box again at the first start.
        SetEnabled(p, "CheckBox9", false);
    }
    // Comes after the branch above because ApplyFormRules hides this box. The labels are
    // synchronised once more for the same reason.
    SetShown(p, "ComboBox1", true);
    SyncLabels(p);
}

// ComboBox6: only the first four kinds may keep or drop their halts.
void TrainKindChanged(SettingsPanel& p, int item) {
    PanelControl& kind = p["ComboBox6"];
    // Anything outside 0 to 11 means no kind: item 12 gives -1 and an empty text, item 3 gives
    // "Os".
    kind.value = item >= 0 && item < static_cast<int>(kTrainKinds.size()) ? item : -1;
    kind.text = kind.value < 0 ? std::string() : std::string(kTrainKinds[kind.value]);
    PanelControl& stops = p["CheckBox12"];
    stops.enabled = kind.value >= 0 && kind.value < kKindsWithHalts;
    // A tick left from an earlier kind must not reach RenumberApply: going from "Os" (3) to "Sv"
    // (4) disables the box and clears it.
    if (!stops.enabled) stops.value = 0;
}

// Clears the train reference, so a caller that still needs it has to copy it first.
void CloseRenumberPanel(Sim& sim) {
    sim.panel.renumberTag = 0;
    sim.panel.renumberShown = false;
    sim.platform.HideRenumberPanel();
}

void RenumberStorno(Sim& sim) {
    sim.platform.Sleep(200);
    CloseRenumberPanel(sim);
    sim.platform.PumpEvents();
}

// Takes the tick, the kind, the number and the reference from the controls, closes the panel, and
// only then checks the number. A bad number therefore ends in a message with the panel already
// gone, and no train is renumbered.
void RenumberApply(Sim& sim) {
    sim.platform.Sleep(200);
    sim.platform.Sleep(200);
    SettingsPanel& p = sim.panel;
    const bool stops = Checked(p, "CheckBox12");
    const std::string kind = Trim(p["ComboBox6"].text).substr(0, 4);
    const std::string numberText = Trim(p["Edit1"].text).substr(0, kNewNumberLength);
    // Copied before CloseRenumberPanel sets the tag to 0.
    const int reference = p.renumberTag;
    CloseRenumberPanel(sim);
    const std::optional<NewTrainNumber> number = ParseNewTrainNumber(numberText);
    if (!number) {
        ShowMessage(sim, "CHYBA V ZADÁNÍ ČÍSLA VLAKU."_w);
        return;
    }
    // The kind is an empty text when none was chosen in ComboBox6.
    RenumberTrain(sim, number->prefixDigit, number->number, kind, reference, stops);
    sim.platform.PumpEvents();
}

}  // namespace

// Builds every control of both panels once; later code changes the entries but removes none. The
// ranges come from kControls, the captions and the combo box items are filled in afterwards.
SettingsPanel::SettingsPanel() {
    for (const ControlSpec& spec : kControls) {
        // A control starts at the lower end of its range: SpinEdit7 (1 to 5) at 1, ComboBox6 (-1
        // to 11) at -1, which is no choice.
        controls.emplace(
            std::string(spec.name),
            PanelControl{spec.min < 0 ? -1 : spec.min, spec.min, spec.max, true, true, {}, {}});
    }
    for (const PanelLabel& label : kLabels) {
        PanelControl c;
        // Labels carry no value; with 0 to 0 as range ChangePanelControl can only set 0.
        c.max = 0;
        c.text = Cp(label.captionUtf8);
        controls.emplace(std::string(label.name), std::move(c));
    }
    // Button2 and Button6 share one caption. PressPanelButton tells them apart by the panel that
    // is shown.
    const std::pair<const char*, std::string_view> buttons[] = {
        {"Button1", kButtonStart}, {"Button2", kButtonStorno},   {"Button3", kButtonPause},
        {"Button4", kButtonEnd},   {"Button5", kButtonNewStart}, {"Button6", kButtonStorno},
        {"Button7", kButtonApply},
    };
    for (const auto& [name, caption] : buttons)
        (*this)[name].text = Cp(caption);
    (*this)["CheckBox12"].text = Cp("Pobyty v zastávkách");
    // The number of items has to match the range in kControls: three items for 0 to 2.
    for (const char* closures : {"ComboBox2", "ComboBox3"}) {
        (*this)[closures].items = {Cp("žádné"), "auto", Cp("uživ.")};
    }
    (*this)["ComboBox4"].items = {"bez kontroly", Cp("s kontrolou směru jízdy vlaku"),
                                  Cp("s kontrolou směru jízdy vlaku a volnosti nástupiště")};
    // Twelve kinds fill the items 0 to 11, in the order TrainKindChanged uses to look up the text.
    for (std::string_view kind : kTrainKinds)
        (*this)["ComboBox6"].items.emplace_back(kind);
    ClearPanelMessage(*this);
}

// Creates a default control (0 to 1, enabled, visible) for an unknown name instead of failing. Use
// Find where a name may be wrong.
PanelControl& SettingsPanel::operator[](std::string_view name) {
    auto it = controls.find(name);
    if (it == controls.end()) it = controls.emplace(std::string(name), PanelControl{}).first;
    return it->second;
}

// Never adds a control. The map's transparent comparison lets it search by string_view without
// building a string.
const PanelControl* SettingsPanel::Find(std::string_view name) const {
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : &it->second;
}

// The span stays valid for the whole program, since the table has static storage.
std::span<const PanelLabel> PanelLabels() {
    return kLabels;
}

// Overwrites what the controls held, then applies the form rules, so changes not yet stored in the
// settings are lost.
void LoadPanel(Sim& sim, PanelForm form) {
    SettingsPanel& p = sim.panel;
    const SettingsVector& s = sim.settings;
    const bool wide = sim.run.WideCapable;

    p["SpinEdit1"].value = s[Setting::DayOfWeek];
    p["SpinEdit2"].value = s[Setting::Speed];
    p["SpinEdit3"].value = s[Setting::ExtraTrainFrequency];
    p["SpinEdit4"].value = sim.run.startHour;
    p["SpinEdit5"].value = sim.run.startMinute;
    p["SpinEdit7"].value = s[Setting::MaxMovingPoints];
    p["CheckBox1"].value = s[Setting::Sound];
    p["CheckBox2"].value = s[Setting::SignalDisplay];
    p["CheckBox3"].value = s[Setting::RepairWagons];
    p["CheckBox4"].value = s[Setting::PointFailures];
    // A wide screen setting is shown as off when the display is not capable of it; the setting
    // itself stays as it is.
    p["CheckBox6"].value = (wide && s[Setting::WideScreen] != 0) ? 1 : 0;
    p["CheckBox7"].value = s[Setting::WarningMessages];
    p["CheckBox8"].value = s[Setting::SaveAtEnd];
    p["CheckBox10"].value = s[Setting::LevelCrossings];
    // A record has to be chosen anew each time the panel is loaded.
    p["CheckBox9"].value = 0;
    p["ComboBox2"].value = s[Setting::StationTrackClosures];
    p["ComboBox3"].value = s[Setting::LineTrackClosures];
    const int checks = s[Setting::RouteChecks];
    // Adds the two low bits of the setting: 0 gives item 0, 1 gives item 1 and 3 gives item 2.
    // ReadPanel does the reverse.
    p["ComboBox4"].value = (checks & 1) + ((checks >> 1) & 1);
    p["SpinEdit6"].value = 0;
    ApplyFormRules(sim, form);
}

// SpinEdit7 and CheckBox6 are not read here, because ChangePanelControl stores them the moment
// they change.
void ReadPanel(Sim& sim, bool firstStart) {
    const SettingsPanel& p = sim.panel;
    SettingsVector& s = sim.settings;
    // Day, start time and weather belong to the beginning of a run. Reading them later would set
    // back the clock of a running simulation, and a requested restore must not be overwritten by
    // them.
    if (firstStart && !sim.run.RestoreRequested) {
        s[Setting::DayOfWeek] = FoldDayOfWeek(Value(p, "SpinEdit1"));
        // The spin edits reach 24 and 60, which stand for 0: hour 24 becomes 0 and minute 60
        // becomes 0.
        sim.run.startHour = Value(p, "SpinEdit4") % 24;
        sim.run.startMinute = Value(p, "SpinEdit5") % 60;
        SetStartTime(sim.run, sim.run.startHour, sim.run.startMinute);
        DrawWeather(sim);
        s[Setting::HiddenOption] = Byte(Checked(p, "CheckBox11"));
    }
    // Stored first, as the clock rule tests the new speed: on changing to 2, a clock at 1001 moves
    // on to 1002, while 1002 stays.
    s[Setting::Speed] = Byte(Value(p, "SpinEdit2"));
    // At speed 2 the clock keeps even values.
    if (s[Setting::Speed] == 2 && (sim.run.SimClock & 1) != 0) sim.run.SimClock += 1;
    s[Setting::ExtraTrainFrequency] = Byte(Value(p, "SpinEdit3"));
    // The extra trains follow the frequency chosen in the panel.
    sim.run.ExtraTrainInterval = ComputeExtraTrainInterval(s[Setting::ExtraTrainFrequency]);
    s[Setting::Sound] = Byte(Checked(p, "CheckBox1"));
    s[Setting::SignalDisplay] = Byte(Checked(p, "CheckBox2"));
    s[Setting::StartFlag] = 1;
    s[Setting::RepairWagons] = Byte(Checked(p, "CheckBox3"));
    s[Setting::PointFailures] = Byte(Checked(p, "CheckBox4"));
    s[Setting::StationTrackClosures] = Byte(Value(p, "ComboBox2"));
    s[Setting::LineTrackClosures] = Byte(Value(p, "ComboBox3"));
    s[Setting::WarningMessages] = Byte(Checked(p, "CheckBox7"));
    s[Setting::SaveAtEnd] = Byte(Checked(p, "CheckBox8"));
    s[Setting::LevelCrossings] = Byte(Checked(p, "CheckBox10"));
    const int checks = Value(p, "ComboBox4");
    // Item 0 gives 0, item 1 gives 1 and item 2 gives 3: the stricter check keeps the bit of the
    // simpler one and adds its own.
    s[Setting::RouteChecks] = Byte((checks > 0 ? 1 : 0) + (checks > 1 ? 2 : 0));
    // Fixed at 0 whatever CheckBox5 holds; ApplyFormRules keeps that box hidden.
    s[Setting::LocomotiveFailures] = 0;
}

void ShowSettingsPanel(Sim& sim, PanelForm form) {
    SettingsPanel& p = sim.panel;
    if (p.renumberShown) return;
    ClearPanelMessage(p);
    // RecordChoiceChanged needs the form later, when it applies the rules again.
    p.form = form;
    LoadPanel(sim, form);
    // Narrows the form rule further: the wide screen can be switched only on the start form, on a
    // capable display and before the first start. Label28 then needs a new synchronisation.
    p["CheckBox6"].enabled = p["CheckBox6"].enabled && sim.run.FirstStart;
    SyncLabels(p);
    sim.run.PanelOpen = true;  // the clock stops
    p.shown = true;
    sim.platform.ShowSettingsPanel(form);
    sim.platform.Sleep(200);
}

// Closes the panel, stores the controls if asked to, loads a chosen record and lifts a pause.
// Without reading, the values ChangePanelControl has already stored remain.
void HideSettingsPanel(Sim& sim, bool read) {
    SettingsPanel& p = sim.panel;
    if (p.renumberShown) return;
    ClearPanelMessage(p);
    p["SpinEdit6"].visible = false;
    p["CheckBox6"].enabled = p["CheckBox6"].enabled && sim.run.FirstStart;
    SyncLabels(p);
    // Cleared before events are pumped, so a second button press handled meanwhile finds no panel
    // and is refused.
    p.shown = false;
    sim.platform.HideSettingsPanel();
    sim.platform.PumpEvents();
    sim.run.PanelOpen = false;
    // FirstStart is passed as it stands now; the record branch below clears it.
    if (read) ReadPanel(sim, sim.run.FirstStart);
    if (sim.run.FirstStart && Checked(p, "CheckBox9")) {
        // Runs after ReadPanel, so what the record brings is not overwritten by the controls.
        ChooseRecord(sim, Value(p, "ComboBox1"));
        sim.run.FirstStart = false;
        sim.settings[Setting::HiddenOption] &= static_cast<std::uint8_t>(~1U);
    }
    // The panel was opened from tab 2 of the info panel: closing it goes back to tab 1.
    sim.display.selectedTab = 1;
    // Closing the panel always ends a pause. The pause button therefore calls TogglePause only
    // after this function has returned.
    if (sim.run.Paused) TogglePause(sim);
    DrawInfoPanel(sim);
    sim.platform.PumpEvents();
    sim.platform.Sleep(200);
}

bool ChangePanelControl(Sim& sim, std::string_view name, int value) {
    SettingsPanel& p = sim.panel;
    // Find does not create controls, so an unknown name is refused without leaving an entry
    // behind.
    if (p.Find(name) == nullptr) return false;
    PanelControl& c = p[name];
    SettingsVector& s = sim.settings;
    if (name == "SpinEdit1") {
        c.value = FoldDayOfWeek(value);
        s[Setting::DayOfWeek] = Byte(c.value);
        return true;
    }
    if (name == "SpinEdit4" || name == "SpinEdit5") {
        const int wrap = name == "SpinEdit4" ? 24 : 60;
        // Counting up past the end starts again at 0 (24 hours or 60 minutes give 0), but counting
        // down stops at 0. The clock itself is set later, in ReadPanel.
        c.value = value >= wrap ? 0 : std::max(value, 0);
        (name == "SpinEdit4" ? sim.run.startHour : sim.run.startMinute) = c.value;
        return true;
    }
    if (name == "CheckBox9") {
        RecordChoiceChanged(sim, value != 0);
        return true;
    }
    if (name == "ComboBox6") {
        TrainKindChanged(p, value);
        return true;
    }
    if (name == "ComboBox1") {
        // The limit is the list filled by ListRecords, not the range in kControls: with three
        // items 5 becomes 2, and an empty list gives 0.
        c.value = std::clamp(value, 0, std::max(0, static_cast<int>(c.items.size()) - 1));
        return true;
    }
    // For SpinEdit7 (1 to 5) 0 becomes 1 and 9 becomes 5. The inner max keeps the bounds in order,
    // which std::clamp requires.
    c.value = std::clamp(value, c.min, std::max(c.min, c.max));
    // These four, like the day and the start time above, are stored at once and stay even when the
    // panel closes without reading.
    if (name == "SpinEdit2") s[Setting::Speed] = Byte(c.value);
    if (name == "SpinEdit3") s[Setting::ExtraTrainFrequency] = Byte(c.value);
    if (name == "SpinEdit7") s[Setting::MaxMovingPoints] = Byte(c.value);
    if (name == "CheckBox6") s[Setting::WideScreen] = Byte(c.value);
    return true;
}

bool ChangePanelText(Sim& sim, std::string_view name, std::string_view text) {
    if (name != "Edit1") return false;
    sim.panel["Edit1"].text = std::string(text.substr(0, kNewNumberLength));
    return true;
}

void ShowPanelMessage(Sim& sim, std::string_view text) {
    PanelControl& m = sim.panel["LabelMessage"];
    m.text = std::string(text);
    m.visible = true;
}

// Compares with the UTF-8 constants, not with the converted texts in the controls.
bool PressPanelButton(Sim& sim, std::string_view captionUtf8) {
    const auto is = [&](std::string_view button) { return captionUtf8 == button; };
    const auto enabled = [&](std::string_view name) {
        const PanelControl* c = sim.panel.Find(name);
        return c != nullptr && c->enabled;
    };
    // While the renumbering panel is up no press gets past this block, so its storno cannot reach
    // the settings panel.
    if (sim.panel.renumberShown) {
        if (is(kButtonStorno)) {
            RenumberStorno(sim);
            return true;
        }
        if (is(kButtonApply)) {
            RenumberApply(sim);
            return true;
        }
        return false;
    }
    if (!sim.panel.shown) return false;
    if (is(kButtonStart) && enabled("Button1")) {
        SettingsVector& s = sim.settings;
        s[Setting::StartFlag] = static_cast<std::uint8_t>((s[Setting::StartFlag] + 1) % 2);
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        RedrawAll(sim, 1);
        return true;
    }
    if (is(kButtonPause) && enabled("Button3")) {
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        RedrawAll(sim, 1);
        // HideSettingsPanel calls TogglePause itself when the run is paused, so the pause is
        // requested only once it has returned.
        TogglePause(sim);
        return true;
    }
    if (is(kButtonNewStart) && enabled("Button5")) {
        // The flag is up before the panel closes, and the controls are still read, so the settings
        // are stored although the run stops.
        sim.run.StopRun = true;
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        return true;
    }
    if (is(kButtonEnd) && enabled("Button4")) {
        sim.run.StopRun = true;
        sim.run.EndProgram = true;
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(200);
        sim.platform.PumpEvents();
        return true;
    }
    if (is(kButtonStorno) && enabled("Button2")) {
        // The one button that closes the settings panel without reading it.
        HideSettingsPanel(sim, false);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        RedrawAll(sim, 1);
        return true;
    }
    return false;
}

void OpenRenumberPanel(Sim& sim, std::string_view numberText, char mode, int reference) {
    SettingsPanel& p = sim.panel;
    // Checked before anything is changed, so an ignored call leaves the panel's old contents
    // alone.
    if (p.shown) return;
    p["Label26"].text = std::string("Přečíslování vlaku "_w) +
                        std::string(numberText.substr(0, kTitleNumberLength));
    PanelControl& kind = p["ComboBox6"];
    kind.value = -1;
    kind.text.clear();
    PanelControl& stops = p["CheckBox12"];
    stops.value = mode == 'z' ? 1 : 0;
    // With no kind chosen yet the box is free; picking a kind lets TrainKindChanged decide again.
    stops.enabled = true;
    p["Edit1"].text.clear();
    SyncLabels(p);
    PlaySound(sim, Sound::RenumberPanel);
    p.renumberTag = reference;
    p.renumberShown = true;
    sim.platform.ShowRenumberPanel();
}

// "1234" gives prefix 0 and " 1234"; "123456" gives prefix 1 and "23456".
std::optional<NewTrainNumber> ParseNewTrainNumber(std::string_view text) {
    const std::int64_t n = TextToNumber(text);
    if (n <= 0 || n > 999999) return std::nullopt;
    NewTrainNumber result;
    std::string_view rest = text;
    // The length decides, not the value: "001234" has six places too and gives prefix 0 and "
    // 1234".
    if (rest.size() == kNewNumberLength) {
        // A sixth digit can only be the prefix digit: the number itself has five places.
        if (std::isdigit(static_cast<unsigned char>(rest[0])) == 0) return std::nullopt;
        result.prefixDigit = rest[0] - '0';
        rest.remove_prefix(1);
    }
    // Going through the number drops leading zeros before padding, so "100005" ends as prefix 1
    // and "    5".
    result.number = PadLeft(NumberToText(TextToNumber(rest)), ' ', 5);
    return result;
}

}  // namespace kelvor
