// The rules that every state of a run must keep, checked by the headless runner after
// every tick with --check. A broken rule is a fault of the simulator, never of the
// dispatcher: it ends the run with its own exit status.
#pragma once

#include <optional>
#include <string>

namespace kelvor {

struct Sim;

// One broken rule: its name and what broke it (plain words, UTF-8).
struct Violation {
    std::string rule;
    std::string detail;
};

// Rule names, as the report and the dump give them.
inline constexpr const char* kRuleTrainTable = "train-table";
inline constexpr const char* kRulePosition = "train-position";
inline constexpr const char* kRuleOneTrainPerPlace = "one-train-per-place";
inline constexpr const char* kRuleLineTrackList = "line-track-list";
inline constexpr const char* kRuleTurnoutUnderTrain = "turnout-thrown-under-train";
inline constexpr const char* kRuleClearedSignal = "cleared-signal-route-locked";
inline constexpr const char* kRuleScore = "score";

// The first broken rule of the state, none when every rule holds.
std::optional<Violation> CheckInvariants(const Sim& sim);

}  // namespace kelvor
