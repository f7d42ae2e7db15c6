// What the shunting and the banking engines answer to the start of trains.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// Whether a standing locomotive can work the train of the text: it waits for that train
// (its five characters are the train's number, positions 1-5) or for any train ("?????")
// or it is a free engine ("OPER."). The dispatcher's coupling command and the coupling
// step of the shunting both decide by this one rule.
bool LocomotiveCanWorkTrain(std::string_view locomotive, std::string_view trainText);

// Whether the train's banking engine must be uncoupled before it runs to the route end
// (object code); `bankingTrack` tells that the start track carries a banking flag.
bool BankerMustUncouple(const Sim& sim, int train, int routeEnd, bool bankingTrack);
// Whether the route to the route end (object code) leads the train the wrong way.
bool WrongDirection(const Sim& sim, int train, int routeEnd);
// A shunting movement at a signal (object code) with a set shunting route starts.
void ShuntStart(Sim& sim, int signalCode);
// A train or a shunting group has run onto the station track: passengers boarding a train
// on a track between it and the station building are endangered (one message a call).
void BoardingCheck(Sim& sim, int stationTrack);
// A train that does not fit its station track is shortened to the track (`fromKey`: asked
// by the dispatcher's key rather than by the arrival).
void EmergencyShortening(Sim& sim, int track, bool fromKey);
// A train that ends on the station track and will leave the other way gets the route for
// its locomotive to run round prepared; the second track of that route (0 when none).
int LocomotiveChange(Sim& sim, int track);
// The banking engine of the train on the station track may be uncoupled there: after 20
// seconds of standing on a track with the banking flag of the train's direction, its
// banking mark turns from "1" to "0" with the notice.
void BankerStepAt(Sim& sim, int track);

}  // namespace kelvor
