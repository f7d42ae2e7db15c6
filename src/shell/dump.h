// The run state as JSON: the headless runner's dump, for tests and outside checks.
#pragma once

#include <nlohmann/json.hpp>

namespace kelvor {

struct Sim;

// Records are named by their kind and index, fields by the names of their data model;
// texts are given in UTF-8.
nlohmann::json DumpState(const Sim& sim);

}  // namespace kelvor
