// The few fields of a train record that the diagram shows: its text (the number in its
// first five characters), its number prefix and its flags.
#pragma once

#include <cstdint>
#include <string>

namespace kelvor {

struct Sim;

// The train text of slot `train`, empty for a free or unknown slot.
std::string TrainText(const Sim& sim, int train);
// The leading digit of a six-digit train number, 0 when none.
int TrainNumberPrefix(const Sim& sim, int train);
std::uint32_t TrainFlags(const Sim& sim, int train);
// The train flag of a train not shown at the head of its line track's labels.
inline constexpr std::uint32_t kTrainNotLeading = 0x02;

// The train number as shown: leading blanks removed; with a prefix, the prefix digit and
// the number filled with zeros to five digits.
std::string TrainLabel(const Sim& sim, int train);

}  // namespace kelvor
