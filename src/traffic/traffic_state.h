// The run variables of the traffic.
#pragma once

#include <cstdint>

#include "base/state_table.h"

namespace kelvor {

struct TrafficState {
    // The sequence characters that AllocateTrain hands out in turn: capitals for trains
    // with an even last digit, small letters for the others. They run on from run to run.
    char nextCapital = 'A';
    char nextSmall = 'a';
    // The trains placed by the start of traffic in this run; every run counts afresh, so
    // that a new start gets its standing trains too.
    std::uint8_t placedAtStart = 0;
    // Set while the start of traffic puts the trains of the timetable on their tracks: the
    // stops they begin there change no delay and book no score.
    bool placingSituation = false;
};

// The run variables above (traffic/traffic_state.cpp); a member's initializer is its start
// value.
extern const StateTable<TrafficState> kTrafficStateTable;

}  // namespace kelvor
