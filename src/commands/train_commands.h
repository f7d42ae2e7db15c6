// The dispatcher's commands to trains, and what the lower floors ask of them.
#pragma once

namespace kelvor {

struct Sim;

// Turns the train round: its direction changes unless `keepDirection`, its top speed is
// kept aside or given back as it runs reversed; unless `quiet` the dispatcher pays for it.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet);

}  // namespace kelvor
