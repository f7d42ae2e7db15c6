// What the start of traffic answers to the rest of the program.
#pragma once

namespace kelvor {

struct Sim;

// The trains that the timetable has in the area at the clock time, placed on their station
// tracks or on the line; called by the load of the timetable of a new run.
void PlaceDueTrains(Sim& sim);

// The train that the start of traffic bound to a local post is released.
void ReleaseBoundTrain(Sim& sim, int post);

}  // namespace kelvor
