// What the station stops answer to the rest of the program.
#pragma once

namespace kelvor {

struct Sim;

// The occupied length (10 m units) of a StationTrack or Siding (object code).
int OccupiedLength(Sim& sim, int trackCode);

}  // namespace kelvor
