// The sky colour of the diagram (palette entry 11), following the time of day.
#pragma once

namespace kelvor {

struct Sim;

void UpdateDaylight(Sim& sim);

}  // namespace kelvor
