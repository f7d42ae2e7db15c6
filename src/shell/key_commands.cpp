#include "shell/key_commands.h"

#include <array>

#include "base/modifiers.h"
#include "base/pumping.h"
#include "base/sim.h"
#include "commands/info_lines.h"
#include "commands/train_commands.h"
#include "display/diagram.h"
#include "display/screen_mode.h"
#include "display/screenshot.h"
#include "display/status.h"
#include "display/surface.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"
#include "shell/keys.h"
#include "shell/line_keys.h"
#include "shell/pause.h"
#include "shell/settings_panel.h"
#include "trains/shunting.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using enum KeyGate;

constexpr std::uint8_t kTopSpeed = 3;
constexpr std::uint8_t kTopFrequency = 8;
// How far ahead the turnout movements are finished when the dispatcher leaves the desk
// (Escape) and when he comes back (F11), in clock units.
constexpr std::int32_t kLeavingTurnoutLead = 500;
constexpr std::int32_t kReturningTurnoutLead = 600;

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
    PumpMessages(sim);
}

// One pass of the turnout step as if the clock were `lead` units on: the movements that
// would end by then end now, and none stands half thrown while the desk is left.
void FinishTurnoutsDueWithin(Sim& sim, std::int32_t lead) {
    sim.run.SimClock += lead;
    TurnoutTick(sim);
    sim.run.SimClock -= lead;
}

// Escape: the pause goes on and the desktop gets its screen back; the main loop brings
// the simulator back when its window has the focus again.
void LeaveDesk(Sim& sim, int) {
    sim.driver.returningFromDesktop = true;
    FinishTurnoutsDueWithin(sim, kLeavingTurnoutLead);
    if (!sim.run.Paused) TogglePause(sim);
    LeaveToDesktop(sim);
}

// F11: back from the desktop; a diagram that the desktop wiped is drawn again.
void ReturnToDesk(Sim& sim, int) {
    FinishTurnoutsDueWithin(sim, kReturningTurnoutLead);
    ReturnFromDesktop(sim);
    const auto& signals = sim.track.signals;
    for (std::size_t i = 1; i <= signals.Count(); ++i) {
        const Signal& s = signals[static_cast<std::int64_t>(i)];
        const auto x = static_cast<int>(s.Get(Signal::Field::X));
        const auto y = static_cast<int>(s.Get(Signal::Field::Y));
        if (PixelColourIndex(sim.surface, x, y) == 0) {
            RedrawAll(sim, 1);
            return;
        }
    }
}

void SetSpeed(Sim& sim, std::uint8_t speed) {
    sim.settings[Setting::Speed] = speed;
    // At speed 2 the clock advances by two units a step and is compared with even times.
    if (speed == 2 && sim.run.SimClock % 2 != 0) ++sim.run.SimClock;
    DrawSpeedBars(sim);
}

void SetFrequency(Sim& sim, std::uint8_t frequency) {
    sim.settings[Setting::ExtraTrainFrequency] = frequency;
    sim.run.ExtraTrainInterval = ComputeExtraTrainInterval(frequency);
    DrawFrequencyDashes(sim);
}

void LineTrackDigit(Sim& sim, int key) {
    ChooseLineTrack(sim, key >= vk::Numpad0 ? key - vk::Numpad0 : key - vk::Digit0);
}

void TrainInformation(Sim& sim, int) {
    InfoKey(sim, 1);
}
void TrainMenu(Sim& sim, int) {
    InfoKey(sim, 2);
}
void ElementInformation(Sim& sim, int) {
    ElementInfoKey(sim);
}
void EntryList(Sim& sim, int) {
    EntryListKey(sim);
}
void HaltMarks(Sim& sim, int) {
    ToggleHaltMarks(sim);
}
void Pause(Sim& sim, int) {
    TogglePause(sim);
}
void RoutePoints(Sim& sim, int) {
    ShowAllRoutePoints(sim);
}
void Screenshot(Sim& sim, int) {
    SaveScreenshot(sim);
}

// The commands to the train on the pointed station track; without one nothing happens.
template <void (*Command)(Sim&, int)>
void OnPointedTrack(Sim& sim, int) {
    if (const int track = PointedStationTrack(sim); track != 0) Command(sim, track);
}
void Shortening(Sim& sim, int track) {
    EmergencyShortening(sim, track, true);
}
void EngineChange(Sim& sim, int track) {
    ChangeTrain(sim, track, true);
}
void Reverse(Sim& sim, int track) {
    ReverseCommand(sim, track);
    InfoKey(sim, 1);
}
void Banker(Sim& sim, int track) {
    DetachBanker(sim, track, true);
}
void Detach(Sim& sim, int track) {
    DetachLocomotive(sim, track, true, true);
}

// F7: the timetable box of the train on the pointed station track, else of the train
// whose label on a line track is under the pointer.
void TimetableBox(Sim& sim, int) {
    int train = 0;
    if (const int track = PointedStationTrack(sim); track != 0) {
        train = static_cast<int>(sim.track.stationTracks[track].Get(StationTrack::Field::Train));
    }
    if (train == 0) train = LineTrainAt(sim, sim.mouse.x, sim.mouse.y);
    if (train != 0) TrainTimetableBox(sim, train);
}

// A key that the table does not list (Left, Right, F6, ...) does nothing, and so does a
// listed key with any other modifier state.
constexpr std::array kKeyCommands = {
    KeyCommandRow{vk::Escape, 0, "LeaveDesk", LeaveDesk, Running},
    KeyCommandRow{vk::Space, 0, "SkipCheckPauses", SkipCheckPauses, DataCheckWaits},
    KeyCommandRow{vk::Up, 0, "SpeedUp", SpeedUp, Running},
    KeyCommandRow{vk::Down, 0, "SpeedDown", SpeedDown, Running},
    KeyCommandRow{vk::Digit0, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Digit0 + 1, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Digit0 + 2, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Digit0 + 3, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Digit0 + 4, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Digit0 + 5, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0 + 1, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0 + 2, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0 + 3, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0 + 4, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Numpad0 + 5, 0, "ChooseLineTrack", LineTrackDigit, Running},
    KeyCommandRow{vk::Add, 0, "FrequencyUp", FrequencyUp, Running},
    KeyCommandRow{vk::Subtract, 0, "FrequencyDown", FrequencyDown, Running},
    KeyCommandRow{vk::F1, 0, "InfoKey", TrainInformation, Running, "F1-"},
    KeyCommandRow{vk::F2, 0, "ElementInfoKey", ElementInformation, Running, "F2-"},
    KeyCommandRow{vk::F3, 0, "EntryListKey", EntryList, Running, "F3-"},
    KeyCommandRow{vk::F4, 0, "ToggleHaltMarks", HaltMarks, Running},
    KeyCommandRow{vk::F5, 0, "EmergencyShortening", OnPointedTrack<Shortening>, Running, "F5-"},
    KeyCommandRow{vk::F7, 0, "TrainTimetableBox", TimetableBox, Running, "F7-"},
    KeyCommandRow{vk::F8, 0, "ChangeTrain", OnPointedTrack<EngineChange>, Running},
    KeyCommandRow{vk::F9, 0, "TrainMenu", TrainMenu, Running},
    KeyCommandRow{vk::F10, 0, "TogglePause", Pause, Running},
    KeyCommandRow{vk::F11, 0, "ReturnToDesk", ReturnToDesk, Running},
    KeyCommandRow{vk::F12, 0, "ShowAllRoutePoints", RoutePoints, Running},
    KeyCommandRow{vk::F10, kShift, "EndProgramWithoutRecord", EndProgramWithoutRecord, Always},
    KeyCommandRow{vk::F12, kShift, "ShowAllRoutePoints", RoutePoints, Running},
    KeyCommandRow{vk::F2, kAlt, "SaveScreenshot", Screenshot, Always},
    KeyCommandRow{vk::F4, kAlt, "EndProgram", EndProgram, Always},
    KeyCommandRow{vk::F5, kAlt, "ReverseCommand", OnPointedTrack<Reverse>, Running},
    KeyCommandRow{vk::F8, kAlt, "DetachBanker", OnPointedTrack<Banker>, Running},
    KeyCommandRow{vk::F5, kCtrl, "CancelDirectionCheck", OnPointedTrack<CancelDirectionCheck>,
                  Running},
    KeyCommandRow{vk::F8, kCtrl, "DetachLocomotive", OnPointedTrack<Detach>, Running},
    KeyCommandRow{vk::F9, kCtrl, "AttachLocomotive", OnPointedTrack<AttachLocomotive>, Running},
};

}  // namespace

void SpeedUp(Sim& sim, int) {
    const std::uint8_t speed = sim.settings[Setting::Speed];
    SetSpeed(sim, speed >= kTopSpeed ? 1 : static_cast<std::uint8_t>(speed + 1));
}

void SpeedDown(Sim& sim, int) {
    const std::uint8_t speed = sim.settings[Setting::Speed];
    SetSpeed(sim, speed <= 1 ? kTopSpeed : static_cast<std::uint8_t>(speed - 1));
}

void FrequencyUp(Sim& sim, int) {
    const std::uint8_t f = sim.settings[Setting::ExtraTrainFrequency];
    SetFrequency(sim, f >= kTopFrequency ? 0 : static_cast<std::uint8_t>(f + 1));
}

void FrequencyDown(Sim& sim, int) {
    const std::uint8_t f = sim.settings[Setting::ExtraTrainFrequency];
    SetFrequency(sim, f == 0 ? 0 : static_cast<std::uint8_t>(std::min(f, kTopFrequency) - 1));
}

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
    sim.run.KeyPrefix.clear();
    for (const KeyCommandRow& row : rows) {
        if (row.key != virtualKey || row.modifiers != modifiers || !KeyGateOpen(sim, row.gate)) {
            continue;
        }
        sim.run.KeyPrefix = row.prefix;
        row.run(sim, virtualKey);
        sim.run.KeyPrefix.clear();
        return true;
    }
    return false;
}

void KeyCommand(Sim& sim, int virtualKey, int modifiers) {
    RunKeyCommand(sim, KeyCommandRows(), virtualKey, modifiers);
}

}  // namespace kelvor
