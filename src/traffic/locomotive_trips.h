// Locomotive trips on demand: a standing locomotive is sent on as a light engine run taken
// from the unscheduled part of the timetable.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// The locomotive standing alone on the station track waits for the dispatcher to click
// its destination station.
void AwaitLocomotiveDestination(Sim& sim, int stationTrack);
// Whether a locomotive waits for its destination click.
bool LocomotiveDestinationAwaited(const Sim& sim);
// The dispatcher clicked the station with the letter: the waiting locomotive gets a
// suitable trip towards it, or the message that none was found.
void FindLocomotiveTrip(Sim& sim, char destination);
// The locomotive on the station track carries the trip number (five characters, the first
// "7"): the trip starts there when it passes the station with the letter.
void StartNumberedTrip(Sim& sim, int stationTrack, std::string_view number, char stationLetter);

}  // namespace kelvor
