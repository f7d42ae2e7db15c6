#include "commands/train_commands.h"

#include "base/sim.h"
#include "commands/info_lines.h"

namespace kelvor {

// Until the train commands are built a train keeps its direction.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet) {
    (void)sim, (void)train, (void)keepDirection, (void)quiet;
}

int PointedStationTrack(const Sim& sim) {
    return StationTrackAt(sim, sim.mouse.x, sim.mouse.y);
}

// Until the train commands are built the trains do not answer them.
void CancelDirectionCheck(Sim& sim, int stationTrack) {
    (void)sim, (void)stationTrack;
}

void DetachLocomotive(Sim& sim, int stationTrack, bool showRefusals, bool ownNumber) {
    (void)sim, (void)stationTrack, (void)showRefusals, (void)ownNumber;
}

void AttachLocomotive(Sim& sim, int stationTrack) {
    (void)sim, (void)stationTrack;
}

void ReverseCommand(Sim& sim, int stationTrack) {
    (void)sim, (void)stationTrack;
}

void ChangeTrain(Sim& sim, int stationTrack, bool showRefusals) {
    (void)sim, (void)stationTrack, (void)showRefusals;
}

void DetachBanker(Sim& sim, int stationTrack, bool showRefusals) {
    (void)sim, (void)stationTrack, (void)showRefusals;
}

}  // namespace kelvor
