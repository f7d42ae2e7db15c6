// A train's item in the train event list of the info panel, and the writers' two calls.
#pragma once

#include <string>

namespace kelvor {

struct Sim;

// The train's 22-character item (Windows-1250): its scheduled time HHMM (blank for a train
// without one), its number, then the event part: a blank, the delay in two places (minutes
// late, or "-" and the minutes early; blank while unknown), a blank and the kind; four
// marker places (the colour of the
// number: red for 10 minutes late or more, yellow for a train with a special event, white
// otherwise; the place in red for a banking engine still needed; a "*" for an exceptional
// consignment); and two characters of the short name of the station the event concerns
// (the banking or inspection station, or the end station). Empty for no train.
std::string TrainEventItem(const Sim& sim, int train);
// The train's item is put in the list, or replaces the one it had.
void RefreshTrainEvent(Sim& sim, int train);
// The train's item is taken out of the list.
void DropTrainEvent(Sim& sim, int train);

}  // namespace kelvor
