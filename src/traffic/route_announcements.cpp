#include "traffic/route_announcements.h"

#include <algorithm>

#include "base/sim.h"
#include "display/diagram.h"
#include "layout/track_model.h"

namespace kelvor {

// Until trains are announced along routes no route is set for a train, no timetable value
// is registered and there is no train to tell.
int RouteTrain(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

int RouteTimetableValue(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

void TellTrainAtSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

// The announcements along routes come with the signal aspects; until then a signal has
// announced nothing that a leaving train completes.
void TrainLeavesSignal(Sim& sim, int signalCode, int train) {
    (void)sim, (void)signalCode, (void)train;
}

// The announcements along routes come with the signal aspects; until then no signal has
// announced anything to take back.
void RevokeAtLineTrackEnds(Sim& sim, int lineTrack) {
    (void)sim, (void)lineTrack;
}

// Trains are announced along routes with the signal aspects; until then a cleared signal
// announces nothing and a released route has nothing to take back.
void AnnounceTrainRoute(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

void RevokeTrainRoute(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

void ReannounceTrackRoutes(Sim& sim, int trackCode) {
    (void)sim, (void)trackCode;
}

void AnnounceShuntRoute(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

void AnnounceShuntSignalRoute(Sim& sim, int shuntSignalCode) {
    (void)sim, (void)shuntSignalCode;
}

void RevokeShuntRoute(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

void RevokeShuntSignalRoute(Sim& sim, int shuntSignalCode) {
    (void)sim, (void)shuntSignalCode;
}

void ShuntLeavesSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

void ShuntSignalLeaves(Sim& sim, int shuntSignalCode) {
    (void)sim, (void)shuntSignalCode;
}

void DropFirstLineTrain(Sim& sim, int lineTrack) {
    using LT = LineTrack::Field;
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    // An empty list has no first train; its count must not wrap round.
    if (k == nullptr || k->Get(LT::TrainCount) == 0) return;
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i + 1 < kListed; ++i)
        k->Set(LT::TrainList, k->Get(LT::TrainList, i + 1), i);
    k->Set(LT::TrainList, 0, kListed - 1);
    k->Set(LT::TrainCount, k->Get(LT::TrainCount) - 1);
    // The marks text: a length byte, then two characters per listed train.
    auto marks = k->Area(LT::Marks);
    const std::size_t length = std::min<std::size_t>(marks[0], marks.size() - 1);
    if (length > 1) {
        std::copy(marks.begin() + 3, marks.begin() + 1 + static_cast<std::ptrdiff_t>(length),
                  marks.begin() + 1);
        marks[length - 1] = 0;
        marks[length] = 0;
        marks[0] = static_cast<std::uint8_t>(length - 2);
    }
    DrawLineTrackTrains(sim, lineTrack, true);
}

}  // namespace kelvor
