// The dispatcher's commands to trains, and what the lower floors ask of them.
#pragma once

namespace kelvor {

struct Sim;

// Turns the train round: its direction changes unless `keepDirection`, its top speed is
// kept aside or given back as it runs reversed; unless `quiet` the dispatcher pays for it.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet);

// The station track a key command acts on: the first (index order) whose number box holds
// the pointer, x - 1 < px < x + 25 and y - 3 < py < y + 6; 0 when there is none.
int PointedStationTrack(const Sim& sim);

// The commands to the train on a station track (index), by key or by its context menu.
// `showRefusals`: a command that cannot be carried out says why in the message line.
void CancelDirectionCheck(Sim& sim, int stationTrack);
// `ownNumber`: the locomotive takes the train's own number (the key asks for that).
void DetachLocomotive(Sim& sim, int stationTrack, bool showRefusals, bool ownNumber);
void AttachLocomotive(Sim& sim, int stationTrack);
void ReverseCommand(Sim& sim, int stationTrack);
void ChangeTrain(Sim& sim, int stationTrack, bool showRefusals);
void DetachBanker(Sim& sim, int stationTrack, bool showRefusals);

}  // namespace kelvor
