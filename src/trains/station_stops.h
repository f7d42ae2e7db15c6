// What the station stops answer to the rest of the program: the occupied length of a
// track, and a train's stop at a station read from its own text.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// The occupied length (10 m units) of a StationTrack or Siding (object code); 0 for any
// other code.
int OccupiedLength(Sim& sim, int trackCode);

// The minutes the train stands at the station by its itinerary, 0 when it has no stop
// there. A number above "29999" stops only for a crew change ("o" at position 38), as a
// manipulation train ("8...") or for a technical inspection (a small banking mark).
int DwellOf(const Sim& sim, int train, char station);
// The same for a train text.
int DwellOfText(std::string_view text, char station);

// The shortest stand that a late train keeps of its dwell `dwell`; `crewMark` is the
// character at position 38 of its text and `number` its number (positions 1-5).
int MinimumDwell(int dwell, char crewMark, std::string_view number);

}  // namespace kelvor
