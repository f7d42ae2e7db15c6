// The run variables of the driver and of the mouse. None of them is part of a situation:
// they belong to the program and to the desk, and a restored run finds its own.
#include "base/sim.h"
#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kDriverStateVars = std::to_array<StateVar<DriverState>>({
    // Found once when the program starts.
    NotInRecord(Var<&DriverState::MouseOk>("MouseOk", kSurvives)),
    NotInRecord(Var<&DriverState::ModeOk>("ModeOk", kSurvives)),
    NotInRecord(Var<&DriverState::DataOk>("DataOk", kSurvives)),
    NotInRecord(Var<&DriverState::DesktopWidth>("DesktopWidth", kSurvives)),
    NotInRecord(Var<&DriverState::DesktopHeight>("DesktopHeight", kSurvives)),
    // Chosen again by SetGeometry in every run.
    NotInRecord(Var<&DriverState::ScreenWidth>("screenWidth", kSurvives)),
    NotInRecord(Var<&DriverState::InfoPanelLeft>("InfoPanelLeft", kSurvives)),
    NotInRecord(Var<&DriverState::InfoPanelColumns>("InfoPanelColumns", kSurvives)),
    NotInRecord(Var<&DriverState::colourDepth>("colourDepth", kSurvives)),
    // Set by the return from the desktop, cleared by the main loop that acts on it.
    NotInRecord(Var<&DriverState::returningFromDesktop>("returningFromDesktop", kSurvives)),
    // The runner's options and the count of runs belong to the program.
    NotInRecord(Var<&DriverState::fixedSeed>("fixedSeed", kSurvives)),
    NotInRecord(Var<&DriverState::seed>("seed", kSurvives)),
    NotInRecord(Var<&DriverState::runsStarted>("runsStarted", kSurvives)),
    NotInRecord(Var<&DriverState::ticksRun>("ticksRun")),
    NotInRecord(Var<&DriverState::skipDataCheck>("skipDataCheck", kSurvives)),
    // A run that could not load its data ends the program.
    NotInRecord(Var<&DriverState::loadFailed>("loadFailed", kSurvives)),
    NotInRecord(Var<&DriverState::CheckWaitActive>("CheckWaitActive", kSurvives)),
    // The service mode's access code and the code the user gave are no run variables: an
    // access code is never written into a dump or a record.
});

// The pointer stays where it is when a new run starts.
constexpr auto kMouseStateVars = std::to_array<StateVar<MouseState>>({
    NotInRecord(Var<&MouseState::x>("x", kSurvives)),
    NotInRecord(Var<&MouseState::y>("y", kSurvives)),
    NotInRecord(Var<&MouseState::lastClickX>("lastClickX", kSurvives)),
    NotInRecord(Var<&MouseState::lastClickY>("lastClickY", kSurvives)),
});

}  // namespace

constinit const StateTable<DriverState> kDriverStateTable = kDriverStateVars;
constinit const StateTable<MouseState> kMouseStateTable = kMouseStateVars;

}  // namespace kelvor
