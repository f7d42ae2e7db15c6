#include "shell/settings_panel.h"

#include <algorithm>
#include <array>

#include "shell/sim.h"
#include "shell/text.h"

namespace kelvor {

namespace {

struct ControlSpec {
    std::string_view name;
    int min;
    int max;
};

// Every control of the two panels with its range; check boxes are 0..1, combo boxes
// give the item index, -1 for none.
constexpr std::array<ControlSpec, 34> kControls = {{
    {"SpinEdit1", 0, 8},   {"SpinEdit2", 1, 3},  {"SpinEdit3", 0, 8},  {"SpinEdit4", 0, 24},
    {"SpinEdit5", 0, 60},  {"SpinEdit6", 0, 99}, {"SpinEdit7", 1, 5},  {"CheckBox1", 0, 1},
    {"CheckBox2", 0, 1},   {"CheckBox3", 0, 1},  {"CheckBox4", 0, 1},  {"CheckBox5", 0, 1},
    {"CheckBox6", 0, 1},   {"CheckBox7", 0, 1},  {"CheckBox8", 0, 1},  {"CheckBox9", 0, 1},
    {"CheckBox10", 0, 1},  {"CheckBox11", 0, 1}, {"CheckBox12", 0, 1}, {"ComboBox1", -1, 26},
    {"ComboBox2", 0, 2},   {"ComboBox3", 0, 2},  {"ComboBox4", 0, 2},  {"ComboBox5", -1, 0},
    {"ComboBox6", -1, 11}, {"Button1", 0, 0},    {"Button2", 0, 0},    {"Button3", 0, 0},
    {"Button4", 0, 0},     {"Button5", 0, 0},    {"Button6", 0, 0},    {"Button7", 0, 0},
    {"Edit1", 0, 0},       {"Label28", 0, 0},
}};

bool Checked(const SettingsPanel& p, std::string_view name) {
    const PanelControl* c = p.Find(name);
    return c != nullptr && c->value != 0;
}

int Value(const SettingsPanel& p, std::string_view name) {
    const PanelControl* c = p.Find(name);
    return c == nullptr ? 0 : c->value;
}

std::uint8_t Byte(int v) {
    return static_cast<std::uint8_t>(v);
}

}  // namespace

SettingsPanel::SettingsPanel() {
    for (const ControlSpec& spec : kControls) {
        controls.emplace(std::string(spec.name), PanelControl{spec.min < 0 ? -1 : spec.min,
                                                              spec.min, spec.max, true, true});
    }
}

PanelControl& SettingsPanel::operator[](std::string_view name) {
    auto it = controls.find(name);
    if (it == controls.end()) it = controls.emplace(std::string(name), PanelControl{}).first;
    return it->second;
}

const PanelControl* SettingsPanel::Find(std::string_view name) const {
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : &it->second;
}

void LoadPanel(Sim& sim, PanelForm form) {
    SettingsPanel& p = sim.panel;
    const SettingsVector& s = sim.settings;
    const bool start = form == PanelForm::Start;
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
    p["CheckBox6"].value = (wide && s[Setting::WideScreen] != 0) ? 1 : 0;
    p["CheckBox7"].value = s[Setting::WarningMessages];
    p["CheckBox8"].value = s[Setting::SaveAtEnd];
    p["CheckBox10"].value = s[Setting::LevelCrossings];
    p["CheckBox9"].value = 0;
    p["CheckBox11"].visible = false;
    p["ComboBox2"].value = s[Setting::StationTrackClosures];
    p["ComboBox3"].value = s[Setting::LineTrackClosures];
    const int checks = s[Setting::RouteChecks];
    p["ComboBox4"].value = (checks & 1) + ((checks >> 1) & 1);

    for (const char* name : {"SpinEdit1", "SpinEdit4", "SpinEdit5", "CheckBox3", "CheckBox10",
                             "ComboBox2", "ComboBox3"}) {
        p[name].enabled = start;
    }
    p["CheckBox6"].enabled = start && wide && sim.run.FirstStart;
    for (const char* name : {"SpinEdit2", "SpinEdit3", "CheckBox1", "CheckBox2", "CheckBox4",
                             "CheckBox7", "CheckBox8", "Button4", "Button1"}) {
        p[name].enabled = true;
    }
    p["CheckBox9"].enabled = start && sim.run.FirstStart;
    p["Button2"].enabled = !start;
    p["Button5"].enabled = !start;
    p["Button3"].enabled = !start && !sim.run.Paused;
    for (const char* name : {"ComboBox1", "ComboBox4", "ComboBox5"}) {
        p[name].visible = false;
        p[name].enabled = false;
    }
    p["CheckBox5"].visible = false;
    p["CheckBox5"].enabled = false;
    p["SpinEdit6"].visible = false;
    p["SpinEdit6"].value = 0;
    p["Label28"].visible = wide;
    p["CheckBox6"].visible = wide;
}

void ReadPanel(Sim& sim, bool firstStart) {
    const SettingsPanel& p = sim.panel;
    SettingsVector& s = sim.settings;
    if (firstStart && !sim.run.RestoreRequested) {
        s[Setting::DayOfWeek] = FoldDayOfWeek(Value(p, "SpinEdit1"));
        sim.run.startHour = Value(p, "SpinEdit4") % 24;
        sim.run.startMinute = Value(p, "SpinEdit5") % 60;
        SetStartTime(sim.run, sim.run.startHour, sim.run.startMinute);
        s[Setting::HiddenOption] = Byte(Checked(p, "CheckBox11"));
    }
    s[Setting::Speed] = Byte(Value(p, "SpinEdit2"));
    // At speed 2 the clock keeps even values.
    if (s[Setting::Speed] == 2 && (sim.run.SimClock & 1) != 0) sim.run.SimClock += 1;
    s[Setting::ExtraTrainFrequency] = Byte(Value(p, "SpinEdit3"));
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
    s[Setting::RouteChecks] = Byte((checks > 0 ? 1 : 0) + (checks > 1 ? 2 : 0));
    s[Setting::LocomotiveFailures] = 0;
    s[Setting::MaxMovingPoints] = Byte(Value(p, "SpinEdit7"));
}

void ShowSettingsPanel(Sim& sim, PanelForm form) {
    SettingsPanel& p = sim.panel;
    if (p.renumberShown) return;
    p["SpinEdit6"].visible = false;
    LoadPanel(sim, form);
    p.form = form;
    sim.run.PanelOpen = true;  // the clock stops
    p.shown = true;
    sim.platform.ShowSettingsPanel(form);
    sim.platform.Sleep(200);
}

void HideSettingsPanel(Sim& sim, bool read) {
    SettingsPanel& p = sim.panel;
    if (p.renumberShown) return;
    p["SpinEdit6"].visible = false;
    p["CheckBox6"].enabled = sim.run.FirstStart && sim.run.WideCapable;
    p.shown = false;
    sim.platform.HideSettingsPanel();
    sim.platform.PumpEvents();
    sim.run.PanelOpen = false;
    if (read) ReadPanel(sim, sim.run.FirstStart);
    if (sim.run.Paused) TogglePause(sim);
    sim.platform.PumpEvents();
    sim.platform.Sleep(200);
}

bool ChangePanelControl(Sim& sim, std::string_view name, int value) {
    SettingsPanel& p = sim.panel;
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
        c.value = value >= wrap ? 0 : std::max(value, 0);
        (name == "SpinEdit4" ? sim.run.startHour : sim.run.startMinute) = c.value;
        return true;
    }
    c.value = std::clamp(value, c.min, std::max(c.min, c.max));
    if (name == "SpinEdit2") s[Setting::Speed] = Byte(c.value);
    if (name == "SpinEdit3") s[Setting::ExtraTrainFrequency] = Byte(c.value);
    if (name == "SpinEdit7") s[Setting::MaxMovingPoints] = Byte(c.value);
    if (name == "CheckBox6") s[Setting::WideScreen] = Byte(c.value);
    return true;
}

void TogglePause(Sim& sim) {
    sim.run.Paused = !sim.run.Paused;
}

bool PressPanelButton(Sim& sim, std::string_view captionUtf8) {
    const auto is = [&](std::string_view button) { return captionUtf8 == button; };
    const auto enabled = [&](std::string_view name) {
        const PanelControl* c = sim.panel.Find(name);
        return c != nullptr && c->enabled;
    };
    if (!sim.panel.shown) return false;
    if (is(kButtonStart) && enabled("Button1")) {
        SettingsVector& s = sim.settings;
        s[Setting::StartFlag] = static_cast<std::uint8_t>((s[Setting::StartFlag] + 1) % 2);
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        return true;
    }
    if (is(kButtonPause) && enabled("Button3")) {
        HideSettingsPanel(sim, true);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        TogglePause(sim);
        return true;
    }
    if (is(kButtonNewStart) && enabled("Button5")) {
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
        HideSettingsPanel(sim, false);
        sim.platform.PumpEvents();
        sim.platform.Sleep(20);
        return true;
    }
    return false;
}

}  // namespace kelvor
