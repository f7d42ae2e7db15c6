#include "display/train_fields.h"

#include "base/record_layout.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

constexpr FieldSpec kText = Str("text", 0, 110);
constexpr FieldSpec kFlags = I32("trainFlags", 123);
constexpr FieldSpec kNumberPrefix = U16("numberPrefix", 137);

}  // namespace

std::string TrainText(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? std::string() : ReadText(r->Image(), kText);
}

int TrainNumberPrefix(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? 0 : static_cast<int>(ReadNumber(r->Image(), kNumberPrefix));
}

std::uint32_t TrainFlags(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? 0 : static_cast<std::uint32_t>(ReadNumber(r->Image(), kFlags));
}

std::string TrainLabel(const Sim& sim, int train) {
    const std::string number = TrimLeft(TrainText(sim, train).substr(0, 5));
    const int prefix = TrainNumberPrefix(sim, train);
    if (prefix == 0) return number;
    return NumberToText(prefix) + PadLeft(number, '0', 5);
}

}  // namespace kelvor
