// The chart of the day (the graphical timetable): stations down the side at their
// positions along the line, time across, every timetable train of the day as its planned
// path and, as the run goes, the path it actually ran. The model holds the paths in
// seconds and metres; the drawing (windows/train_graph_draw.h) and the front ends turn it
// into pictures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "trains/train_events.h"

namespace kelvor {

struct Sim;

// A row of the chart: a station or border point of the area. The second diagram part of a
// split station has no name and no row of its own: its letter stands at its station's place.
struct GraphStation {
    char letter = ' ';
    std::string name;  // Windows-1250: the long name, or the short one of a border point
    std::int32_t metres = 0;
};

// A point of a path: seconds from the midnight before the chart's first hour (a time
// after the next midnight counts on past 86400), and the position along the line.
struct GraphPoint {
    std::int32_t second = 0;
    std::int32_t metres = 0;
    bool operator==(const GraphPoint&) const = default;
};

struct TrainPath {
    std::int32_t number = 0;
    std::uint8_t category = 8;  // 1..8
    std::string kind;           // three characters, Windows-1250
    // A stop is two points at the same position; a pass is one.
    std::vector<GraphPoint> planned;
    std::vector<GraphPoint> actual;
};

struct TrainGraph {
    std::vector<GraphStation> stations;       // by position along the line
    std::array<std::int32_t, 26> metresOf{};  // by station letter; kNoPosition when none
    std::vector<TrainPath> trains;
    std::unordered_map<std::int32_t, std::size_t> trainOf;  // number -> index in trains
    // A time of day before this second belongs to the day after (it counts on past 86400).
    std::int32_t dayStart = 0;
    // The span of the planned day, whole hours.
    std::int32_t firstSecond = 0;
    std::int32_t lastSecond = 86400;
    std::int32_t now = -1;        // the current time, -1 before the run
    std::size_t eventsTaken = 0;  // how much of the run's event log is in the paths
    std::uint64_t version = 0;    // grows with every change that a picture shows
};

inline constexpr std::int32_t kNoPosition = -1;

// The rows of the chart from the area's Station records: every station with a name, ordered
// by position.
std::vector<GraphStation> GraphStationsOf(const Sim& sim);

// The planned path of a timetable text (positions 1-143) over the stations: its entry
// point at its time, then every itinerary group's arrival and, for a stop, departure; a
// long stop (two groups of one letter) counts as one stop. Empty for a train without a
// time. Times are seconds of the day counted on from `dayStart` (see TrainGraph).
std::vector<GraphPoint> PlannedPathOf(std::string_view text,
                                      const std::array<std::int32_t, 26>& metresOf,
                                      std::int32_t dayStart);

// A chart of the stations with the planned paths of the given timetable texts (every
// train that runs today); the day starts at the whole hour of the earliest train.
TrainGraph BuildTrainGraph(std::vector<GraphStation> stations,
                           std::span<const std::string> timetableTexts);
// The chart of this run: the area's stations and every timetable train that runs today
// (the scheduled trains the run drew and the continuations of the day), with what the run
// has recorded so far.
TrainGraph BuildTrainGraph(Sim& sim);

// Adds one event to its train's actual path (a train the timetable does not know gets a
// path of its own); false when the station has no row.
bool PlotTrainEvent(TrainGraph& graph, const TrainEvent& event);
// Takes the events the log has gained since the last call; true when a path changed.
bool TakeTrainEvents(TrainGraph& graph, std::span<const TrainEvent> log);
// Moves the current time (a second of the day); true when it changed.
bool SetGraphNow(TrainGraph& graph, std::int32_t secondOfDay);
// Takes the run's new events and its time of day; true when the picture changed.
bool FollowRun(TrainGraph& graph, const Sim& sim);

// A second of the day on the chart's time axis.
std::int32_t GraphSecond(const TrainGraph& graph, std::int32_t secondOfDay);

const TrainPath* FindTrainPath(const TrainGraph& graph, std::int32_t number);

}  // namespace kelvor
