#include "trains/renumber.h"
#include "base/sim.h"

namespace kelvor {

// Renumbering comes with the departure reminders; until then a renumbering changes nothing.
void RenumberTrain(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   int reference, bool stopsAtHalts) {
    (void)sim;
    (void)prefixDigit;
    (void)number;
    (void)kind;
    (void)reference;
    (void)stopsAtHalts;
}

}  // namespace kelvor
