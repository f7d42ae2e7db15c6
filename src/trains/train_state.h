// The run variables of the train movement.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/run_state.h"
#include "base/state_table.h"
#include "trains/train_events.h"
#include "trains/train_record.h"

namespace kelvor {

struct TrainState {
    // The train table: the record of every slot (records are not run variables: the
    // situation records store them as images of their own).
    RecordArray<TrainRecord> table;
    // Trains in the area that carry an exceptional consignment (banking mark "!").
    std::uint16_t exceptionalTrains = 0;

    // The planned closure of a line track (one for the run): planned by the start of
    // traffic, announced, started and ended by the closures.
    std::uint16_t closureTrack = 0;    // LineTrack index; 0 = none planned
    std::int32_t closureStart = 0;     // SimClock at which it should begin
    std::int32_t closureState = 0;     // 0 = planned
    std::int32_t closureDuration = 0;  // clock units (36000 an hour)
    std::int32_t closureDeadline = kNever;
    // SimClock at which the dispatcher ended the last automatic closure; kNever = not set.
    std::int32_t lastClosureEnd = kNever;
    // The vehicles a shunting group is sent to couple (up to two occupancy items), and the
    // last two characters of the item it coupled last.
    std::string couplingTarget;
    std::string couplingKept;
    // What the trains did at the stations, for the chart of the day (not a run variable:
    // it grows with the run and starts empty with the train table).
    TrainEventLog eventLog;
};

// The run variables above (trains/train_state.cpp); a member's initializer is its start
// value.
extern const StateTable<TrainState> kTrainStateTable;

}  // namespace kelvor
