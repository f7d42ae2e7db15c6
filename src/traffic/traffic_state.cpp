#include "traffic/traffic_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

constexpr auto kTrafficStateVars = std::to_array<StateVar<TrafficState>>({
    Var<&TrafficState::nextCapital>("nextCapital", kSurvives),
    Var<&TrafficState::nextSmall>("nextSmall", kSurvives),
    Var<&TrafficState::placedAtStart>("placedAtStart"),
    Var<&TrafficState::placingSituation>("placingSituation"),
});

}  // namespace

constinit const StateTable<TrafficState> kTrafficStateTable = kTrafficStateVars;

}  // namespace kelvor
