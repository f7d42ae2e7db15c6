// The track model as JSON, for the runner's dump and the data tool.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;
struct TrackModel;

// Every record kind as an array of records (each with "index" and its fields by name),
// the LineSignal table, the companions of the line, the counts and the globals.
void DumpTrackModel(const TrackModel& model, nlohmann::json& out);
void DumpTrackModel(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
