// The keys that act on the line under the pointer: the list of trains that will enter the
// area over a line track (F3), and the choice of another line track for the train that a
// neighbour station offers (the digit keys).
#pragma once

namespace kelvor {

struct Sim;

// F3: the line track under the pointer names the entry point of its trains, and the list
// of that entry point is shown.
void EntryListKey(Sim& sim);

// The next trains (at most seven, due within twelve hours) that enter the area at the
// entry point `letter`, in the information box for one simulated minute.
void ShowEntryList(Sim& sim, char letter);

// Digit 0..5 over a neighbour station's offer: its train goes to the neighbour station of
// the line track numbered `digit` between the same stations, and is offered there.
void ChooseLineTrack(Sim& sim, int digit);

}  // namespace kelvor
