// The stand of trains on station tracks: the arrival, the timetable stop with its dwell
// and its departure time, the countdown to the departure on the number box, the platform
// penalties, the trains that end at their end station and continue under another number
// or leave their locomotive behind, and the delays of standing trains.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The steps of the tick: trains that have come to a stand (SecondPulse half), the last
// three minutes before a departure, and trains that wait at a main signal without a route
// (SecondPulse half, not before SimClock 3650).
void ArrivalStep(Sim& sim);
void DepartureCountdown(Sim& sim);
void NoRouteCheck(Sim& sim);
// Once a simulated minute: the delay of every train that stands past its departure time.
void StandingDelayStep(Sim& sim);

// Decides whether the stand of the train on the station track is handled as a stop;
// `firstStation`: the train has just been put on the track where it starts.
void ArrivalDispatch(Sim& sim, int track, bool firstStation);
// The start of traffic has put a train on the station track: its stand begins as if it
// had just come to a stand there, without a delay or a score of the dispatcher's.
void PlacedTrainStand(Sim& sim, int track);
// The stop of the train on the station track: its delay, its departure text, the platform
// penalties, the stop marked done, and what becomes of it at its end station.
void StopAtStation(Sim& sim, int track);
// The train on the station track has reached its end station; mode 'A': it has arrived.
void TerminusArrival(Sim& sim, int track, char mode);
// The train takes on the number of positions 39-43 of `head` (its first 43 positions,
// changed in place): the fields of its continuation's timetable line and its itinerary.
void ContinueAs(Sim& sim, std::string& head, int train);
// Every itinerary cell before the first cell of the station gets the letter "Z".
void MarkPassed(Sim& sim, int train, char station);
// Whether the five-character number stands in the occupancy text of a station track or
// siding, or is the locomotive source (positions 31-35) of a train in the table.
bool LocomotiveInUse(const Sim& sim, std::string_view number);
// Whether a train on a track further from the station building fills a track of the
// platform group of the station track up to its end.
bool PlatformBlocked(const Sim& sim, int track);

// A cleared exit signal leading away from a station track, and where its route ends.
struct ExitSignal {
    bool found = false;
    char endStation = '@';     // the station letter of the end track; "@" when none
    bool endPlatform = false;  // the end track has a platform and is a stopping track
    bool endOnLine = false;    // the route ends on a LineTrack
};
ExitSignal ExitSignalInfo(const Sim& sim, int track);

// The train leaves a station track of the station: its delay is that of its departure.
void DepartureDelayUpdate(Sim& sim, int train, char station);

}  // namespace kelvor
