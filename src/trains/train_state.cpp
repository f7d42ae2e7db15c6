/*
 * Binds members of TrainState to the names and text widths under which the state table lists them.
 */
#include "trains/train_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kTrainStateVars = std::to_array<StateVar<TrainState>>({
    Var<&TrainState::exceptionalTrains>("exceptionalTrains"),
    Var<&TrainState::closureTrack>("closureTrack"),
    Var<&TrainState::closureStart>("closureStart"),
    Var<&TrainState::closureState>("closureState"),
    Var<&TrainState::closureDuration>("closureDuration"),
    Var<&TrainState::closureDeadline>("closureDeadline"),
    Var<&TrainState::lastClosureEnd>("lastClosureEnd"),
    Text<&TrainState::couplingTarget>("couplingTarget", 14),
    Text<&TrainState::couplingKept>("couplingKept", 2),
});

}  // namespace

// Constant initialisation makes the table ready before any dynamic initialiser in the program
// runs, whatever the order of the source files.
constinit const StateTable<TrainState> kTrainStateTable = kTrainStateVars;

}  // namespace kelvor
