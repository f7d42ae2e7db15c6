// What a train does at the stations of the area, as it happens: it enters over the
// border, arrives at a station, leaves it, runs through without a stop, and leaves the
// area. The chart of the day (the graphical timetable) draws every train's actual path
// from these events; the places where trains move tell them through RecordTrainEvent.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace kelvor {

struct Sim;

enum class TrainEventKind : std::uint8_t { Entry, Pass, Arrival, Departure, Leave };

struct TrainEvent {
    std::int32_t clock = 0;        // SimClock
    std::int32_t secondOfDay = 0;  // the simulated time of day, 0..86399
    std::int32_t number = 0;       // the train number
    std::uint8_t category = 8;     // 1..8, the train's category
    char station = ' ';            // the letter of the station or border point
    TrainEventKind kind = TrainEventKind::Entry;
};

// The events of the run in the order they happened; emptied when the train table is
// prepared for a new run.
struct TrainEventLog {
    std::vector<TrainEvent> events;
};

// Tells the chart what train `train` (a slot of the train table) did at `station` now, or
// at the clock value `atClock` (a train handed over by a neighbour station enters a while
// after the consent). A free slot or a blank station is ignored.
void RecordTrainEvent(Sim& sim, int train, TrainEventKind kind, char station);
void RecordTrainEvent(Sim& sim, int train, TrainEventKind kind, char station, std::int32_t atClock);

std::string_view TrainEventName(TrainEventKind kind);

// The event log for the runner's dump.
void TrainEventLogToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
