// Which track of a double-track line a departing train took: a train of direction "S" runs
// on track "2", one of direction "L" on track "1".
#pragma once

namespace kelvor {

struct Sim;

// The head of the train has entered the first block of the line track: a wrong track is
// reported, written to the diary and costs the train points.
void CheckLineTrackChoice(Sim& sim, int train, int lineTrack);

// The points a wrong line track costs a train of the category (1..8).
int WrongLineTrackPenalty(int category);

}  // namespace kelvor
