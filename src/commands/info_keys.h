// The information keys: what the dispatcher learns by pointing at a train or an element
// and pressing a key.
#pragma once

namespace kelvor {

struct Sim;

// Mode 1: the information line of the pointed train; mode 2: its context menu.
void InfoKey(Sim& sim, int mode);
// The information line of the block section, else the station track, else the siding
// under the pointer.
void ElementInfoKey(Sim& sim);
// The train (index) whose label in the train list of a line track is under the pointer;
// 0 none.
int TrainAtLineTrackLabel(const Sim& sim);
// The box with the train's next stations and times.
void TrainTimetableBox(Sim& sim, int train);

}  // namespace kelvor
