// What the signal aspects and route announcements answer to the route setting.
#pragma once

namespace kelvor {

struct Sim;

// The train a route from the signal (object code) is set for (0 none).
int RouteTrain(Sim& sim, int signalCode);
// The timetable value registered with a train route from the signal.
int RouteTimetableValue(Sim& sim, int signalCode);
// The train at the signal is told that the signal cleared.
void TellTrainAtSignal(Sim& sim, int signalCode);

// The train has left the signal (object code) into its route: what the signal announced
// for it is complete.
void TrainLeavesSignal(Sim& sim, int signalCode, int train);

// A train leaves the area at the end of a line track: what the cleared signals at the
// track's ends announced is taken back, and the first train leaves its list of trains.
void RevokeAtLineTrackEnds(Sim& sim, int lineTrack);
void DropFirstLineTrain(Sim& sim, int lineTrack);

// A train route's signal (object code) has cleared: the train before it is announced along
// the chain of set routes. Revoking takes the announcement back when the route goes.
void AnnounceTrainRoute(Sim& sim, int signalCode);
void RevokeTrainRoute(Sim& sim, int signalCode);
// A train was created on the station track (object code): the routes from it announce it.
void ReannounceTrackRoutes(Sim& sim, int trackCode);

// Shunting routes from a main signal and from a shunting signal (object codes).
void AnnounceShuntRoute(Sim& sim, int signalCode);
void AnnounceShuntSignalRoute(Sim& sim, int shuntSignalCode);
void RevokeShuntRoute(Sim& sim, int signalCode);
void RevokeShuntSignalRoute(Sim& sim, int shuntSignalCode);
// A shunting movement has started into its route from the signal.
void ShuntLeavesSignal(Sim& sim, int signalCode);
void ShuntSignalLeaves(Sim& sim, int shuntSignalCode);

}  // namespace kelvor
