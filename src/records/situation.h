// Situation records: the whole state of a run saved to and restored from a file.
#pragma once

namespace kelvor {

struct Sim;

enum class SaveKind { Periodic, Newest };

// Saves the situation; false when it could not be written.
bool SaveSituation(Sim& sim, SaveKind kind);

}  // namespace kelvor
