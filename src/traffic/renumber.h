// Renumbering of trains: a train standing on a station track takes the timetable line of
// the number the dispatcher gives it and continues as that train.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Gives the train on the station track `reference` a new number: `prefixDigit` (0 when
// none) in front of the five-character, right-aligned `number`, the train kind `kind`
// (empty: the kind stays) and whether it calls at halts. A number that another train has
// with the same prefix is refused ("DUPLICITNÍ ČÍSLO VLAKU."), a number the timetable does
// not know too ("ZADANÉ ČÍSLO VLAKU NENÍ V GVD").
void RenumberTrain(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   int reference, bool stopsAtHalts);

// How the timetable line was found: by its own number, or as the continuation of a line
// with an entry point (the line then takes the continuation as its number).
enum class RenumberMode { Number = 1, Continuation = 2 };

// The train on the station track takes the timetable text `line` found for the number;
// `mark` is "M" for a train whose kind carries the manipulation mark (kept in front of a
// new kind), else blank.
void ApplyRenumber(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   std::string line, RenumberMode mode, int train, int stationTrack,
                   bool stopsAtHalts, char mark);

}  // namespace kelvor
