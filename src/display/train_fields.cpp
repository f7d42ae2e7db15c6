#include "display/train_fields.h"

#include "base/record_layout.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"

namespace kelvor {

std::string TrainText(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? std::string() : r->Text(TrainRecord::Field::Text);
}

int TrainNumberPrefix(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? 0 : static_cast<int>(r->Get(TrainRecord::Field::NumberPrefix));
}

std::uint32_t TrainFlags(const Sim& sim, int train) {
    const TrainRecord* r = sim.track.trainRecords.Find(train);
    return r == nullptr ? 0 : static_cast<std::uint32_t>(r->Get(TrainRecord::Field::Flags));
}

std::string TrainLabel(const Sim& sim, int train) {
    const std::string number = TrimLeft(TrainText(sim, train).substr(0, 5));
    const int prefix = TrainNumberPrefix(sim, train);
    if (prefix == 0) return number;
    return NumberToText(prefix) + PadLeft(number, '0', 5);
}

}  // namespace kelvor
