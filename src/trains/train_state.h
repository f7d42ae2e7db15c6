// The run variables of the train movement.
#pragma once

#include <array>
#include <cstdint>

#include "base/state_table.h"
#include "trains/train_record.h"

namespace kelvor {

struct TrainState {
    // The train table: the record of every slot (records are not run variables: the
    // situation records store them as images of their own).
    RecordArray<TrainRecord> table;
    // Trains in the area that carry an exceptional consignment (banking mark "!").
    std::uint16_t exceptionalTrains = 0;
    // Beside each train route slot: 255 once the banking-engine or wrong-direction message
    // has been given for the slot's train, so that it comes once.
    std::array<std::uint8_t, 60> slotMessageFlags{};
};

// The run variables above (trains/train_state.cpp); a member's initializer is its start
// value.
extern const StateTable<TrainState> kTrainStateTable;

}  // namespace kelvor
