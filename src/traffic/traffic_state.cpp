/*
 * Enters the members of TrafficState by name in one table, so that the run variables can be
 * handled as a list. A member added to the struct is missing from that list until it gets an entry
 * here.
 */
#include "traffic/traffic_state.h"

#include "base/state_table_entries.h"

namespace kelvor {

namespace {

// The entries with kSurvives are the ones that run on from run to run. The number of a Text entry
// goes with its content: 143 is the width of a timetable text, 4 fits HHMM, and 255 holds 51 train
// numbers of five characters.
constexpr auto kTrafficStateVars = std::to_array<StateVar<TrafficState>>({
    Var<&TrafficState::nextCapital>("nextCapital", kSurvives),
    Var<&TrafficState::nextSmall>("nextSmall", kSurvives),
    Var<&TrafficState::placedAtStart>("placedAtStart"),
    Var<&TrafficState::releaseStarted>("releaseStarted"),
    Var<&TrafficState::clockDay>("clockDay"),
    Var<&TrafficState::lastClockMinute>("lastClockMinute"),
    Var<&TrafficState::cursorDay>("cursorDay"),
    Var<&TrafficState::announcementDay>("announcementDay"),
    Text<&TrafficState::preparedLine>("preparedLine", 143),
    Var<&TrafficState::extraLine>("extraLine"),
    Var<&TrafficState::nextExtraDraw>("nextExtraDraw"),
    Text<&TrafficState::recentExtraTrains>("recentExtraTrains", 255),
    Var<&TrafficState::releasedTrains>("releasedTrains"),
    Var<&TrafficState::releasedExtraTrains>("releasedExtraTrains"),
    Var<&TrafficState::handedOverTrains>("handedOverTrains"),
    Var<&TrafficState::handedOverExtraTrains>("handedOverExtraTrains"),
    Text<&TrafficState::locomotiveMinute>("locomotiveMinute", 4),
    Var<&TrafficState::locomotivesThisMinute>("locomotivesThisMinute"),
    Var<&TrafficState::placingSituation>("placingSituation"),
    Var<&TrafficState::pendingLocomotiveTrip>("pendingLocomotiveTrip"),
    Var<&TrafficState::locomotiveDestinationAwaited>("locomotiveDestinationAwaited"),
    Var<&TrafficState::onDemandCursor>("onDemandCursor", kSurvives),
});

}  // namespace

// With constinit the table is ready before any dynamic initialization runs.
constinit const StateTable<TrafficState> kTrafficStateTable = kTrafficStateVars;

}  // namespace kelvor
