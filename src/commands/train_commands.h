// The dispatcher's commands to the trains that stand on station tracks: the direction
// check released, a locomotive detached or attached, a train parked and put back into
// service, a train turned round, a light engine trip turned back into a standing
// locomotive and a banking engine taken off. A key command acts on the station track whose
// number box holds the pointer; the context menu names its track.
#pragma once

namespace kelvor {

struct Sim;

// The station track a key command acts on: the first (index order) whose number box holds
// the pointer (StationTrackAt: a box at (x, y) takes x - 1 < px < x + 25 and
// y - 3 < py < y + 6); 0 when there is none.
int PointedStationTrack(const Sim& sim);

// The train on the track may leave in either direction without the check of its running
// direction; costs 20 points once.
void CancelDirectionCheck(Sim& sim, int stationTrack);

// Turns the train round: its direction changes unless `keepDirection`, its top speed is
// kept aside or given back as it runs reversed; unless `quiet` the dispatcher pays 25 points
// for it.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet);

// The locomotive at the head of the train on the track is uncoupled and stands beside it.
// `showRefusals`: a refusal says why in the message line; `ownNumber`: the locomotive stands
// under the train's own number (else as a free engine "OPER.").
void DetachLocomotive(Sim& sim, int stationTrack, bool showRefusals, bool ownNumber);
// The locomotive standing right in front of the train on the track is to be coupled to it;
// the coupling step of the shunting couples it.
void AttachLocomotive(Sim& sim, int stationTrack);

// The train on the track is parked there: it stays in the occupancy text as "#=" and its
// index, and the track is free for another train.
void ParkTrain(Sim& sim, int stationTrack);
// The parked train of the track that departs latest is taken back into service.
void ResumeParkedTrain(Sim& sim, int stationTrack);

// The dispatcher turns the standing train on the track round (25 points).
void ReverseCommand(Sim& sim, int stationTrack);
// A light engine trip (a train numbered 7xxxx) on the track becomes a standing locomotive
// again. `showRefusals`: a trip that cannot end here says so.
void ChangeTrain(Sim& sim, int stationTrack, bool showRefusals);
// The banking engine of the train on the track is uncoupled and stands behind it.
// `showRefusals`: a refusal says why in the message line.
void DetachBanker(Sim& sim, int stationTrack, bool showRefusals);

}  // namespace kelvor
