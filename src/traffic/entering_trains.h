// The entering trains of the info panel's third tab (VSTUPY).
#pragma once

#include <string>
#include <vector>

namespace kelvor {

struct Sim;

// The trains that will enter the area next, from the release cursor of the timetable on
// and round the index: each a running train whose line has an entry point, shown as kind,
// number, the entry station's short name and the time. Five rows a column below the
// header (a sixth would reach into the tab bar), as many columns as the panel shows.
void DrawEnteringTrains(Sim& sim);

// The items DrawEnteringTrains writes, in their order: kind, number, the station's short
// name and the time ("Os   3610 LIP  8.05"); at most `capacity` (five a shown column).
std::vector<std::string> EnteringTrainItems(const Sim& sim, int capacity);
// How many entering trains the tab shows: five a column, as many columns as the panel has.
int EnteringTrainCapacity(const Sim& sim);

}  // namespace kelvor
