#include "commands/train_commands.h"

#include "base/sim.h"
#include "layout/track_model.h"

namespace kelvor {

// Until the train commands are built a train keeps its direction.
void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet) {
    (void)sim, (void)train, (void)keepDirection, (void)quiet;
}

int PointedStationTrack(const Sim& sim) {
    using ST = StationTrack::Field;
    const int px = sim.mouse.x;
    const int py = sim.mouse.y;
    const auto& tracks = sim.track.stationTracks;
    for (std::size_t i = 1; i <= tracks.Count(); ++i) {
        const StationTrack& t = tracks[static_cast<std::int64_t>(i)];
        const auto x = static_cast<int>(t.Get(ST::X));
        const auto y = static_cast<int>(t.Get(ST::Y));
        if (x - 1 < px && px < x + 25 && y - 3 < py && py < y + 6) return static_cast<int>(i);
    }
    return 0;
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
