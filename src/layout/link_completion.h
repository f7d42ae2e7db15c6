// The completion of the track model after the topology file has been read: the signals
// written into the tracks they stand at, the LineSignal table, split stations, and the
// shares of the running time that each block of the line takes.
#pragma once

#include <optional>
#include <string_view>

#include "layout/track_model.h"

namespace kelvor {

// Both return the first data error found; the model is then incomplete and the caller
// throws it away.
std::optional<DataError> CompleteLinks(TrackModel& model);
std::optional<DataError> ComputeRunningTimes(TrackModel& model);

// The speed in m/s of a TrackSection's speed code (low six bits of its flags).
int SectionSpeed(std::uint16_t flags);

// |position(b) - position(a)| in metres, except 2550 m for the pair joined by line track 39
// or 40 and 1100 m for 41 or 42; 0 when a station does not exist.
std::int64_t StationDistance(const TrackModel& model, char a, char b);

// The lowest LineTrack index whose two stations are a and b in either order, 0 if none.
int LineTrackBetween(const TrackModel& model, char a, char b);

// The halts of a train of the kind text (4 characters) in the block: 0..2.
int HaltsInBlock(const TrackModel& model, int block, std::string_view kindText);

// 400, 700 or 1000 m from the first and last block of a line track and their speeds.
int ComputeBrakingDistance(int firstBlock, int lastBlock, int firstSpeed, int lastSpeed,
                           std::uint16_t flags);
// The braking distance stored for a LineTrack.
int BrakingDistance(const TrackModel& model, int lineTrack);

// The running categories 1..6 of the tables.
struct RunningCategory {
    std::string_view kindText;
    std::string_view numberText;
};
inline constexpr std::array<RunningCategory, 6> kRunningCategories = {{
    {"R NS", "  3xx"},
    {"   R", "  3xx"},
    {"R  z", "  3xx"},
    {"Os z", " 3xxx"},
    {"Nakl", "4xxxx"},
    {"  Lv", "7xxxx"},
}};

// The speed in m/s of speed step 1..20 (s x 10 km/h).
int StepSpeed(int step);

// The share of block k for category 1..6, direction 1 ("S") or 2 ("L"), speed step 1..20.
double RunningShare(const TrackModel& model, int block, int category, int direction, int step);

}  // namespace kelvor
