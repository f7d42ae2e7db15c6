// Trains on the line approaching the home signals of the area's stations: the warning of a
// signal at caution ahead, and the stop and penalty at a signal that shows no route.
#pragma once

namespace kelvor {

struct Sim;

// LineTrack data flag: the approach checks are off on this line.
inline constexpr int kLineDataNoApproachChecks = 0x0040;

// Whether the head of the block's train is still in the block: the train is one of the
// table and has not started into a route from the signal at the block's end.
bool HeadWaitsInBlock(Sim& sim, int block);

}  // namespace kelvor
