// The run variables of the driver and of the mouse.
#include "base/sim.h"
#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kDriverStateVars = std::to_array<StateVar<DriverState>>({
    // Found once when the program starts.
    Var<&DriverState::MouseOk>("MouseOk", kSurvives),
    Var<&DriverState::ModeOk>("ModeOk", kSurvives), Var<&DriverState::DataOk>("DataOk", kSurvives),
    Var<&DriverState::DesktopWidth>("DesktopWidth", kSurvives),
    Var<&DriverState::DesktopHeight>("DesktopHeight", kSurvives),
    // Chosen again by SetGeometry in every run.
    Var<&DriverState::ScreenWidth>("screenWidth", kSurvives),
    Var<&DriverState::InfoPanelLeft>("InfoPanelLeft", kSurvives),
    Var<&DriverState::InfoPanelColumns>("InfoPanelColumns", kSurvives),
    Var<&DriverState::colourDepth>("colourDepth", kSurvives),
    // Set by the return from the desktop, cleared by the main loop that acts on it.
    Var<&DriverState::returningFromDesktop>("returningFromDesktop", kSurvives),
    // The runner's options and the count of runs belong to the program.
    Var<&DriverState::fixedSeed>("fixedSeed", kSurvives),
    Var<&DriverState::seed>("seed", kSurvives),
    Var<&DriverState::runsStarted>("runsStarted", kSurvives),
    Var<&DriverState::ticksRun>("ticksRun"),
    Var<&DriverState::skipDataCheck>("skipDataCheck", kSurvives),
    // A run that could not load its data ends the program.
    Var<&DriverState::loadFailed>("loadFailed", kSurvives),
    Var<&DriverState::CheckWaitActive>("CheckWaitActive", kSurvives),
    // The service mode's access code and the code the user gave are no run variables: an
    // access code is never written into a dump or a record.
});

// The pointer stays where it is when a new run starts.
constexpr auto kMouseStateVars = std::to_array<StateVar<MouseState>>({
    Var<&MouseState::x>("x", kSurvives),
    Var<&MouseState::y>("y", kSurvives),
    Var<&MouseState::lastClickX>("lastClickX", kSurvives),
    Var<&MouseState::lastClickY>("lastClickY", kSurvives),
});

}  // namespace

constinit const StateTable<DriverState> kDriverStateTable = kDriverStateVars;
constinit const StateTable<MouseState> kMouseStateTable = kMouseStateVars;

}  // namespace kelvor
