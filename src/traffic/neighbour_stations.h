// Trains offered by neighbour stations: what the rest of the program asks of them.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// A click on the consent and refusal buttons of a neighbour station's offer.
void ConsentClick(Sim& sim, int x, int y);

// The neighbour station (index, 0 none) whose line track leads into the area over the
// line track `lineTrack`.
int NeighbourAtLineTrack(const Sim& sim, int lineTrack);
// Whether the two blocks of the station's line track nearest to it are free for a train.
bool EntryBlocksFree(const Sim& sim, int station);
// The station's first slot is put onto its line track: mode 1 a normal departure, mode 0
// a train put onto the line without running, given the two characters of its minute.
void NeighbourDeparture(Sim& sim, int station, int mode, std::string_view minute);

// The pending list of timetable index entries that the traffic assigned to the station:
// the first free place 1..5 (0 none), setting place i (place 1 also wakes the station),
// and moving the list up by one (the last place becomes empty).
int FirstFreePendingPlace(const Sim& sim, int station);
void SetPendingPlace(Sim& sim, int station, int place, int entry);
void MovePendingUp(Sim& sim, int station);

}  // namespace kelvor
