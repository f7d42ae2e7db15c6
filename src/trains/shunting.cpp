#include "trains/shunting.h"

#include "base/object_code.h"
#include "base/sim.h"
#include "layout/track_model.h"
#include "trains/train_table.h"

namespace kelvor {

bool LocomotiveCanWorkTrain(std::string_view locomotive, std::string_view trainText) {
    if (locomotive.size() != 5) return false;
    if (locomotive == "?????" || locomotive == "OPER.") return true;
    return locomotive != "     " && locomotive == TextPart(trainText, 1, 5);
}

bool BankerMustUncouple(const Sim& sim, int train, int routeEnd, bool bankingTrack) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || KindOf(routeEnd) != CodeKind::kLineTrack) return false;
    const LineTrack* k = sim.track.lineTracks.Find(IndexOf(routeEnd));
    if (k == nullptr) return false;
    const char mark = TextAt(r->Text(TrainRecord::Field::Text), train_text::kBanking);
    const bool uncouple = mark == '0' || (mark == '1' && bankingTrack);
    return uncouple && (k->Get(LineTrack::Field::Flags) & 0x3E) != 0;
}

// The check of the route against the train's itinerary comes with the shunting; until
// then no route is the wrong way.
bool WrongDirection(const Sim& sim, int train, int routeEnd) {
    (void)sim, (void)train, (void)routeEnd;
    return false;
}

// The shortening, the locomotive change and the banking engines on station tracks come
// with the shunting; until then a train keeps its length and its engines.
void EmergencyShortening(Sim& sim, int track, bool fromKey) {
    (void)sim, (void)track, (void)fromKey;
}

int LocomotiveChange(Sim& sim, int track) {
    (void)sim, (void)track;
    return 0;
}

void BankerStepAt(Sim& sim, int track) {
    (void)sim, (void)track;
}

// Shunting movements come with the shunting; until then a shunting route starts nothing.
void ShuntStart(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

// The platforms' boarding comes with the shunting; until then no boarding is endangered.
void BoardingCheck(Sim& sim, int stationTrack, char direction) {
    (void)sim, (void)stationTrack, (void)direction;
}

}  // namespace kelvor
