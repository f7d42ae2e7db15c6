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

}  // namespace kelvor
