// The simulation object: every table and run variable of one program instance. Tests and
// the runner create as many as they like; nothing lives outside it.
#pragma once

#include <filesystem>
#include <string>

#include "display/display_state.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "layout/track_model.h"
#include "platform/platform.h"
#include "shell/diary.h"
#include "shell/random.h"
#include "shell/run_state.h"
#include "shell/service_code.h"
#include "shell/settings_panel.h"
#include "traffic/timetable.h"

namespace kelvor {

// The results of the start checks and the screen geometry of the main driver.
struct DriverState {
    bool MouseOk = false;
    bool ModeOk = false;
    bool DataOk = false;
    int DesktopWidth = 0;
    int DesktopHeight = 0;
    int ScreenWidth = 800;
    int InfoPanelLeft = 400;
    int InfoPanelColumns = 3;
    int colourDepth = 0;
    bool returningFromDesktop = false;
    // A seed for the next run instead of the clock (the runner's --seed).
    bool fixedSeed = false;
    std::uint32_t seed = 0;
    int runsStarted = 0;
    std::uint64_t ticksRun = 0;  // simulation ticks of the current run
    bool skipDataCheck = false;  // the runner's --no-data-check, for fixture areas
    bool loadFailed = false;     // a data file of the run could not be loaded
    // The data check at start: pauses between its lines while set (Space clears it).
    bool CheckWaitActive = false;
    // The service mode of the data check: the code the user gave (the first argument of
    // the command line) and the access code it must equal (a setting, default "8153").
    std::string serviceArgument;
    std::string serviceAccessCode = kDefaultServiceAccessCode;
};

// Where the mouse is and where it was last pressed on the surface.
struct MouseState {
    int x = -15;
    int y = -15;
    int lastClickX = 0;
    int lastClickY = 0;
};

struct Sim {
    Sim(Platform& platform, std::filesystem::path programDirectory, std::string areaName);

    Platform& platform;
    std::filesystem::path dir;  // the program directory: every file is read and written here
    std::string area;           // the area name, "04" in the delivered data set

    RunState run;
    SettingsVector settings;
    DriverState driver;
    Diary diary;
    Random random;
    SettingsPanel panel;
    MouseState mouse;

    TrackModel track;
    Surface surface;
    DisplayState display;
    Timetable timetable;
    InterlockingState interlocking;

    // A file of the program directory.
    std::filesystem::path File(std::string_view name) const { return dir / std::string(name); }
};

}  // namespace kelvor
