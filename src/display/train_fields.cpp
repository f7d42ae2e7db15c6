#include "display/train_fields.h"

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

// The train table belongs to the train movement, which answers for its records.
std::string TrainText(const Sim& sim, int train) {
    return sim.ask.TrainText(sim, train);
}

int TrainNumberPrefix(const Sim& sim, int train) {
    return sim.ask.TrainNumberPrefix(sim, train);
}

std::uint32_t TrainFlags(const Sim& sim, int train) {
    return sim.ask.TrainFlags(sim, train);
}

std::string TrainLabel(const Sim& sim, int train) {
    const std::string number = TrimLeft(TrainText(sim, train).substr(0, 5));
    const int prefix = TrainNumberPrefix(sim, train);
    if (prefix == 0) return number;
    return NumberToText(prefix) + PadLeft(number, '0', 5);
}

}  // namespace kelvor
