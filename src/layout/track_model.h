// The track model: the record arrays read from the topology file.
#pragma once

namespace kelvor {

struct Sim;

struct TrackModel {
    bool loaded = false;
};

// Reads "topo" + area + ".dat" into the track model; false with the reason in the diary and
// on the error channel when the file is missing or damaged.
bool LoadTopology(Sim& sim);

// Frees the tables of the track model at the end of a run.
void FreeTopology(Sim& sim);

}  // namespace kelvor
