#include "shell/driver.h"
#include "shell/diary_file.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/screen_mode.h"
#include "display/status.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/selection.h"
#include "layout/layout_file.h"
#include "layout/track_model.h"
#include "records/situation.h"
#include "shell/data_check.h"
#include "shell/run_variables.h"
#include "shell/settings_panel.h"
#include "shell/tick.h"
#include "traffic/delay_announcements.h"
#include "traffic/locomotives.h"
#include "traffic/start_of_traffic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"

namespace kelvor {

namespace {

constexpr std::array<const char*, 4> kFontFiles = {"spec8.fon", "spec5.fon", "vga850.fon",
                                                   "8514fix.fon"};

std::uint32_t ClockSeed(Sim& sim) {
    const LocalTime t = sim.platform.Now();
    const auto wall = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(wall) ^
           static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 +
                                      t.millisecond);
}

void TakeRealTimeSnapshot(Sim& sim) {
    const LocalTime t = sim.platform.Now();
    sim.run.realTime = {t.hour, t.minute, t.second, t.millisecond};
}

// True when the user has asked for the end of the program (Alt+F4, Shift+F10, the window
// closed, "Ukončení programu") or the window system is going away.
bool EndAsked(Sim& sim) {
    return sim.run.EndProgram || sim.platform.Terminating();
}

void WaitForStart(Sim& sim) {
    sim.settings[Setting::StartFlag] = 0;
    PumpMessages(sim);
    PumpMessages(sim);
    ShowSettingsPanel(sim, PanelForm::Start);
    // The panel stands over the cleared surface, not over what was shown before the run.
    sim.platform.Present(sim.surface.Pixels(), sim.surface.width, sim.surface.height);
    // Whatever ends the run or the program while the panel is open ends the wait at once,
    // or the loop would spin for ever on a flag that nothing sets any more.
    while (sim.settings[Setting::StartFlag] == 0 && !EndAsked(sim) && !sim.run.StopRun) {
        PumpMessages(sim);
        sim.platform.Sleep(20);
        PumpMessages(sim);
    }
    PumpMessages(sim);
    if (EndAsked(sim) || sim.run.StopRun) {
        sim.run.StopRun = true;
        if (EndAsked(sim)) sim.run.EndProgram = true;
        // Closed without reading: an end is no confirmation of the panel's changes.
        if (sim.panel.shown) HideSettingsPanel(sim, false);
        return;
    }
    // Closing again with reading: the press of Start has hidden the panel already, and a
    // second hide must not run the handlers twice.
    if (sim.panel.shown) HideSettingsPanel(sim, true);
}

void MainLoop(Sim& sim) {
    do {
        if (sim.platform.HasKeyboardFocus() && sim.driver.returningFromDesktop) {
            sim.driver.returningFromDesktop = false;
            ReturnFromDesktop(sim);
        }
        PumpMessages(sim);
        TakeRealTimeSnapshot(sim);
        ClockStep(sim.run, sim.settings);
        // Nothing moves while the clock stands still: a pause, or the settings panel open,
        // keeps the tick from running, whatever the pulse flags were when the clock stopped.
        if (sim.run.TickDue && !sim.run.Paused && !sim.run.PanelOpen) {
            SimulationTick(sim);
            ++sim.driver.ticksRun;
        }
        PumpMessages(sim);
        sim.platform.Present(sim.surface.Pixels(), sim.surface.width, sim.surface.height);
        // An idle simulator must not burn a core: nothing happens until the next hundredth.
        if (!sim.run.StopRun) sim.platform.WaitForNextHundredth();
        if (sim.platform.Terminating()) sim.run.StopRun = sim.run.EndProgram = true;
    } while (!sim.run.StopRun);
}

// The loading screen, then the locomotive list, the timetable and the locomotive cursor.
bool LoadTimetableData(Sim& sim) {
    RouteSelection& prompt = sim.interlocking.selection;
    prompt.text = std::string("NAČÍTÁNÍ GVD, VÝPOČET JÍZDNÍCH DOB..."_w);
    ShowSelectionLine(sim, true);
    prompt.text.clear();
    PumpMessages(sim);
    if (!LoadLocomotiveList(sim) || !LoadTimetable(sim)) return false;
    CatchUpLocomotives(sim);
    return true;
}

}  // namespace

void SetGeometry(Sim& sim, bool wide) {
    DriverState& d = sim.driver;
    d.ScreenWidth = wide ? 960 : 800;
    d.InfoPanelLeft = wide ? 427 : 400;
    d.InfoPanelColumns = wide ? 4 : 3;
    SetScreenMode(sim, d.ScreenWidth, kSurfaceHeight);
    FitWindow(sim);
    BoxFilled(sim.surface, 0, 0, d.ScreenWidth - 1, kSurfaceHeight - 1, 0);
    // The front end centres the settings panel over the surface it shows.
}

void PerformRun(Sim& sim) {
    RunState& run = sim.run;
    ++sim.driver.runsStarted;
    // Every run starts from the start values of its run variables; what survives from the
    // previous run is listed in the tables beside the structs.
    ResetRunVariables(sim);

    // 1. Opening.
    run.FirstStart = true;
    sim.random.Seed(sim.driver.fixedSeed ? sim.driver.seed : ClockSeed(sim));
    ClearSurface(sim.surface);
    PumpMessages(sim);

    // 2. Fonts.
    // The diary is not open yet at this point of a run, so a font that cannot be installed
    // is told in the new diary as soon as it is.
    std::vector<std::string> fontsNotInstalled;
    for (const char* font : kFontFiles) {
        const auto file = sim.File(font);
        if (!InstallFont(sim, file)) fontsNotInstalled.push_back(file.string());
    }
    PumpMessages(sim);

    // 3. Diary and settings file.
    OpenDiary(sim);
    for (const std::string& file : fontsNotInstalled)
        WriteDiary(sim, FontNotInstalledLine(file), false);
    PumpMessages(sim);

    // 4. Settings and data.
    const LocalTime now = sim.platform.Now();
    SetSettingsDefaults(sim.settings, static_cast<std::uint8_t>(now.dayOfWeek));
    ReadSettingsFile(sim);
    sim.settings[Setting::WideScreen] = run.WideCapable ? 1 : 0;
    if (!LoadTopology(sim)) {
        // Never a run on a partly loaded model: the reason is shown, the program ends.
        sim.driver.loadFailed = true;
        sim.platform.MessageBox("Kelvor", sim.track.loadError);
    }
    run.ExtraTrainInterval = ComputeExtraTrainInterval(sim.settings[Setting::ExtraTrainFrequency]);
    PumpMessages(sim);

    // 5. The start time and the day of week preset from the real clock.
    run.startHour = now.hour;
    run.startMinute = now.minute;
    sim.settings[Setting::DayOfWeek] = FoldDayOfWeek(now.dayOfWeek);

    // 6.
    run.StopRun = false;
    run.EndProgram = false;
    PumpMessages(sim);
    run.RestoreRequested = false;

    // 7. The settings panel until Start.
    if (!sim.driver.loadFailed) WaitForStart(sim);
    if (sim.platform.Terminating() || sim.driver.loadFailed) {
        run.StopRun = run.EndProgram = true;
    }

    // 8.-10. Geometry and the screen layout. A restored situation brings the positions of
    // its elements: the run is laid out for the screen width it was saved in.
    if (!run.StopRun && run.RestoreRequested) {
        if (const std::optional<bool> savedWide = RecordScreenMode(sim, run.RestoreLetter))
            sim.settings[Setting::WideScreen] = *savedWide ? 1 : 0;
    }
    bool wide = run.WideCapable && sim.settings[Setting::WideScreen] == 1;
    SetGeometry(sim, wide);
    if (!run.StopRun && !ApplyScreenLayout(sim)) {
        // A damaged wide-screen layout leaves the positions as they were, laid out for 800
        // pixels: the run goes on in the normal mode (the reason is in the diary).
        run.WideCapable = false;
        sim.settings[Setting::WideScreen] = 0;
        wide = false;
        SetGeometry(sim, wide);
    }
    run.NextDay = DayAfter(sim.settings[Setting::DayOfWeek]);
    SetGeometry(sim, wide);
    run.FirstStart = false;
    // The first drawing of the area, all in grey, with the info panel's tab bar.
    if (!run.StopRun) RedrawAll(sim, 0);

    // 11. The locomotive list and the timetable, from the start time on.
    if (run.TimeText.empty()) SetStartTime(run, run.startHour, run.startMinute);
    if (!run.StopRun && !LoadTimetableData(sim)) {
        // Never a run on a half-loaded timetable: the reason is shown, the program ends.
        sim.driver.loadFailed = true;
        sim.platform.MessageBox("Kelvor", sim.timetable.loadError);
        run.StopRun = run.EndProgram = true;
    }

    // 12. The starting situation: a saved one restored, or the traffic started afresh.
    const bool freshStart = !run.RestoreRequested;
    if (!run.StopRun && run.RestoreRequested) {
        LoadSituation(sim, run.RestoreLetter);
        if (!run.StopRun) {
            SetGeometry(sim, wide);
            RedrawRestoredSituation(sim);
        }
    } else {
        run.TimeText = run.TimeHHMM.substr(0, 2) + ":" + run.TimeHHMM.substr(2, 2) + ":00";
        // The wagons, closures and standing trains of the start come before the drawing of
        // the diagram in the colours of its state, which draws them too.
        if (!run.StopRun) StartTraffic(sim, true);
        if (!run.StopRun) RedrawAll(sim, 1);
        // The delays of the trains soon due, on the diagram as it stands now.
        if (!run.StopRun) AnnounceDelaysAtStart(sim);
    }

    // 13.
    sim.settings[Setting::RestoreRecord] = 0;
    run.RestoreLetter = '@';
    run.LatestRecordLetter = '@';
    run.RestoreRequested = false;
    sim.timetable.loading = false;
    run.TimetableLine = TimetableLineAt(sim.timetable, run.TimeText);
    DrawClockField(sim, "");
    DrawScorePanel(sim);
    StartRunCrossings(sim, freshStart);

    // 15. The main loop.
    const bool ran = !run.StopRun;
    if (ran) MainLoop(sim);

    // 16.-17. Closing.
    if (run.Paused) TogglePause(sim);
    PumpMessages(sim);
    // The hover information starts afresh: its rest time is a clock value of this run.
    sim.interlocking.rest = PointerRest{};
    // A run that ended before its start (at the settings panel) has no situation to keep;
    // saving one would add an empty record to the user's list.
    if (ran && sim.settings[Setting::SaveAtEnd] == 1) SaveSituation(sim, SaveKind::Newest);
    // The last periodic record is on the disk, or its failure in the diary, before the
    // diary closes.
    FinishPeriodicSaves(sim);
    PumpMessages(sim);
    WriteSettingsFile(sim);
    FreeTopology(sim);
    FreeTimetable(sim);
    CloseDiary(sim);
    for (const char* font : kFontFiles) {
        RemoveFont(sim, sim.File(font));
    }
    PumpMessages(sim);
}

void MainDriver(Sim& sim) {
    if (sim.run.MainActive) {
        PumpMessages(sim);
        return;
    }
    DriverState& d = sim.driver;
    d.MouseOk = true;
    sim.run.MainActive = true;
    const ScreenSize desktop = sim.platform.DesktopSize();
    if (!sim.platform.MousePresent()) {
        sim.platform.MessageBox("Kelvor", "Chyba instalace myši, program nelze spustit."_w);
        d.MouseOk = false;
        if (!sim.platform.Terminating()) sim.platform.Terminate();
        return;
    }
    d.ScreenWidth = 800;
    d.DesktopWidth = desktop.width;
    d.DesktopHeight = desktop.height;
    ProbeWideMode(sim, 960, kSurfaceHeight);
    SetScreenMode(sim, d.ScreenWidth, kSurfaceHeight);
    FitWindow(sim);
    WaitPumping(sim, 10);
    d.DataOk = d.skipDataCheck || RunDataCheck(sim);

    // An end asked for during the data check ends the program before the first run.
    if (d.DataOk && d.MouseOk && d.ModeOk && !sim.run.EndProgram) {
        do {
            PerformRun(sim);
        } while (!sim.run.EndProgram && !sim.platform.Terminating());
    }
    sim.platform.RestoreDisplayMode(d.DesktopWidth, d.DesktopHeight);
    PumpMessages(sim);
    if (!sim.platform.Terminating()) sim.platform.Terminate();
    PumpMessages(sim);
}

}  // namespace kelvor
