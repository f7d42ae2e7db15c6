// What the shunting and the banking engines answer to the start of trains.
#pragma once

namespace kelvor {

struct Sim;

// Whether the train's banking engine must be uncoupled before it runs to the route end
// (object code); `bankingTrack` tells that the start track carries a banking flag.
bool BankerMustUncouple(const Sim& sim, int train, int routeEnd, bool bankingTrack);
// Whether the route to the route end (object code) leads the train the wrong way.
bool WrongDirection(const Sim& sim, int train, int routeEnd);
// A shunting movement at a signal (object code) with a set shunting route starts.
void ShuntStart(Sim& sim, int signalCode);
// A train or a shunting group has run onto the station track in the direction ('L' or
// 'S'): passengers boarding a train between it and the station building are endangered.
void BoardingCheck(Sim& sim, int stationTrack, char direction);
// The train on the station track is too long for it and is shortened on the spot; asked by
// the dispatcher's key (`fromKey`) or by the arrival.
void EmergencyShortening(Sim& sim, int stationTrack, bool fromKey);

}  // namespace kelvor
