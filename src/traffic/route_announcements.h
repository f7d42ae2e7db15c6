// The announcement of trains and shunting groups along cleared routes: the track at the end
// of a route records what comes before it arrives, and the record runs on along the chain
// of cleared routes; it is taken back when a route is cancelled and completed when the
// movement really leaves its signal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

struct Sim;

// The element codes of a registered route text (its three trailer bytes left out).
std::vector<int> RouteElementCodes(std::string_view text);

// Where a route ends. `table` 1 train routes, 2 shunting routes of main signals, 3 of
// shunting signals; `signal` the start signal's index; `slot` the route's slot. The
// direction is the signal's own, turned when the route reverses; the next signal is the
// code standing at the far end of the end track (0 none).
struct RouteEndResult {
    char direction = 'S';
    int nextSignal = 0;
    int end = 0;
};
RouteEndResult RouteEnd(const Sim& sim, int table, int signal, int slot);

// The train for which a route from the signal (object code) is meant: the one on the
// track behind it (or expected there), with its itinerary (an entry cell put in front
// when the itinerary lacks its entry point), whether it needs a platform, and its end and
// check stations ("##" without a train).
struct RouteTrainResult {
    int train = 0;
    std::string itinerary;
    bool platform = false;
    std::string endAndCheck = "##";
};
RouteTrainResult RouteTrainOf(Sim& sim, int signalCode);

// The train a route from the signal (object code) is set for (0 none).
int RouteTrain(Sim& sim, int signalCode);
// The timetable value registered with a train route from the signal.
int RouteTimetableValue(Sim& sim, int signalCode);

// The train has left the signal (object code) into its route: what the signal announced
// for it is complete.
void TrainLeavesSignal(Sim& sim, int signalCode, int train);

// A train leaves the area at the end of a line track: what the cleared signals at the
// track's ends announced is taken back, and the first train leaves its list of trains.
void RevokeAtLineTrackEnds(Sim& sim, int lineTrack);
void DropFirstLineTrain(Sim& sim, int lineTrack);
// The last train of the line track's list is taken off it.
void DropLastLineTrain(Sim& sim, int lineTrack);

// A train route's signal (object code) has cleared: the train before it is announced along
// the chain of set routes. Revoking takes the announcement back when the route goes.
void AnnounceTrainRoute(Sim& sim, int signalCode);
void RevokeTrainRoute(Sim& sim, int signalCode);
// The LineSignal entry of the line-entry signal `nextSignalCode` records the train `train`
// announced by the signal (object code) before it.
void RecordLineSignalTrain(Sim& sim, int signalCode, int nextSignalCode, int train);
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
// A group leaves the track (object code) past the signal (object code): the shunting route
// from the track's far end no longer has it to announce.
void RevokeShuntBeyond(Sim& sim, int signalCode, int trackCode);

}  // namespace kelvor
