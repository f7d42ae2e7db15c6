// Every run variable of a Sim, group by group in one fixed order: the run state, the
// settings vector, the driver, the mouse, the display, the score and the interlocking.
// Each group is described by the table beside its struct; these walk them all.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/state_table.h"

namespace kelvor {

struct Sim;

// The start of a run: every run variable that does not survive goes back to its start
// value, the value it has in a new Sim.
void ResetRunVariables(Sim& sim);

// Every run variable by its name: each group into its section of the dump ("run",
// "driver", "mouse", "display", "score", "interlocking"), the settings vector as
// "settings" at the top.
void RunVariablesToJson(const Sim& sim, nlohmann::json& out);

// The image of all groups, one after another.
std::vector<std::uint8_t> RunVariablesImage(const Sim& sim);
std::size_t RunVariablesImageWidth();
// Reads every group from the image; false, with nothing changed, when it is too short.
// What follows the groups' image is ignored.
bool ReadRunVariablesImage(Sim& sim, std::span<const std::uint8_t> image);

// The entries of every group's own table (a nested struct is one entry) in the order of
// the image, with the section of the dump they are shown in.
const std::vector<RunVariableEntry>& RunVariableEntries();

}  // namespace kelvor
