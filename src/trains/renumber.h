// Renumbering of trains: what the renumbering panel asks of the train table.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// Gives the train behind `reference` a new number: `prefixDigit` (0 when none) in front of
// the five-character, right-aligned `number`, the train kind `kind` (empty: the kind stays)
// and whether it keeps its stops at halts.
void RenumberTrain(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   int reference, bool stopsAtHalts);

}  // namespace kelvor
