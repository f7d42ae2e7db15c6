// The simulation object: every table and run variable of one program instance. Tests and
// the runner create as many as they like; nothing lives outside it.
//
// The object holds the base state itself and each subsystem's state as a part that only
// the subsystem's own header describes: a file sees the parts whose headers it includes,
// and a change of one part recompiles only the files that use it. The parts are built
// (and the upward questions connected to their answers) in shell/sim.cpp, the one file
// that knows them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <memory>

#include "base/diary.h"
#include "base/random.h"
#include "base/run_state.h"
#include "base/service_code.h"
#include "base/state_table.h"
#include "base/upward_questions.h"
#include "platform/background_writer.h"
#include "platform/platform.h"

namespace kelvor {

struct TrackModel;
struct Surface;
struct DisplayState;
struct Timetable;
struct InterlockingState;
struct TrainState;
struct TrafficState;
struct SettingsPanel;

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
    // The files the data check refused, each as its path, ": " and why (Windows-1250).
    std::vector<std::string> dataCheckFailures;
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

// The run variables of the driver and of the mouse (base/sim_tables.cpp); a member's
// initializer is its start value.
extern const StateTable<DriverState> kDriverStateTable;
extern const StateTable<MouseState> kMouseStateTable;

// The value of a data file as a situation record's check takes it, with what identifies the
// file's content it was taken from (records/situation.cpp).
struct DataFileValue {
    std::filesystem::path file;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t changedNanos = 0;
    std::int64_t modifiedNanos = 0;
    std::uint16_t value = 0;
};

struct Sim {
    Sim(Platform& platform, std::filesystem::path programDirectory, std::string areaName);
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;

  public:
    Platform& platform;
    std::filesystem::path dir;  // the program directory: every file is read and written here
    std::string area;           // the area name, "04" in the delivered data set

    RunState run;
    SettingsVector settings;
    DriverState driver;
    Diary diary;
    Random random;
    MouseState mouse;
    // The questions that a lower floor asks a higher one, connected to their answers.
    UpwardQuestions ask;
    // The periodic situation records are written here, off the tick (records/situation.cpp).
    BackgroundWriter recordWriter{platform};
    // The values of the topology and timetable files for the records' check, read again
    // only when a file changed.
    std::vector<DataFileValue> dataFileValues;

    SettingsPanel& panel;
    TrackModel& track;
    Surface& surface;
    DisplayState& display;
    Timetable& timetable;
    InterlockingState& interlocking;
    TrainState& trains;
    TrafficState& traffic;

    // A file of the program directory.
    std::filesystem::path File(std::string_view name) const { return dir / std::string(name); }
};

}  // namespace kelvor
