#include "trains/train_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kTrainStateVars = std::to_array<StateVar<TrainState>>({
    Var<&TrainState::exceptionalTrains>("exceptionalTrains"),
    Var<&TrainState::slotMessageFlags>("slotMessageFlags"),
});

}  // namespace

constinit const StateTable<TrainState> kTrainStateTable = kTrainStateVars;

}  // namespace kelvor
