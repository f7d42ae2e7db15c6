#include "display/daylight.h"

#include "shell/sim.h"

namespace kelvor {

// The daylight colours come with the diagram; until then the sky keeps its start colour.
void UpdateDaylight(Sim& sim) { (void)sim; }

}  // namespace kelvor
