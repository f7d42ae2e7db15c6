// Trains offered by neighbour stations: each station beyond the border keeps a queue of
// five trains; the first asks the dispatcher for consent in the offer box, and with consent
// and a free line it leaves for the area, its head entering the line block nearest to it.
//
// Pending entries: the traffic hands a station a train as a timetable index entry
// (0 .. index size - 1) for a scheduled train, or as its timetable line for an extra train
// (the extra trains' lines lie past the scheduled section, so at or above the index size).
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Tick step: every station whose timer has run out (or that is idle) queues its next
// pending train, offers its first train once the line lets it, sends a train that has
// consent on a line turned towards the area, and clears its entry mark when the entry
// section is free.
void NeighbourStep(Sim& sim);

// A click on the consent and refusal buttons of a neighbour station's offer.
void ConsentClick(Sim& sim, int x, int y);

// The neighbour station (index, 0 none) whose line track leads into the area over the
// line track `lineTrack`.
int NeighbourAtLineTrack(const Sim& sim, int lineTrack);
// Whether the two blocks of the station's line track nearest to it are free for a train;
// false while the station shows an offer.
bool EntryBlocksFree(const Sim& sim, int station);
// The station's first slot is put onto its line track: mode 1 a normal departure, mode 0
// a train put onto the line without running, given the two characters of its minute.
// False when no train left (the first two blocks are taken, the queue is empty, the line
// track lists ten trains or the train table is full).
bool NeighbourDeparture(Sim& sim, int station, int mode, std::string_view minute);

// The pending list of entries that the traffic assigned to the station: the first free
// place 1..5 (0 none), setting place i (place 1 also wakes an idle station; one that waits
// out a refusal or the spacing after a departure keeps its time), and moving the list up by
// one (the last place becomes empty).
int FirstFreePendingPlace(const Sim& sim, int station);
void SetPendingPlace(Sim& sim, int station, int place, int entry);
void MovePendingUp(Sim& sim, int station);
// Whether a pending place of any station holds the entry (index entry or line).
bool PendingAtNeighbour(const Sim& sim, int entry);

// The pending entry (index entry or line) is read from the timetable, its freight length
// and event code drawn, and put into the first empty slot; a full queue drops it. The
// pending list moves up.
void QueueNextTrain(Sim& sim, int station, int entry);
// Mode 'D' deletes slot 1..5 (the slots behind move up; an empty queue idles the station);
// any other mode inserts an empty slot there (the fifth is lost).
void ShiftQueue(Sim& sim, int station, int slot, char mode);
// Drops the trains without a scheduled time and orders the rest by number.
void SortQueue(Sim& sim, int station);

// The timetable text in slot 1..5 of the station's queue (five blanks when empty).
std::string QueuedTrain(const Sim& sim, int station, int slot);

// The timetable's train `number` handed to the station as the traffic does, in its first
// free pending place: for scripts and tests. False with the reason in `error`.
bool OfferTrainAtNeighbour(Sim& sim, int station, std::string_view number, std::string& error);

}  // namespace kelvor
