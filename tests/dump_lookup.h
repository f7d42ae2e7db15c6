// Lookups in the runner's JSON dump that the script tests share.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kelvor::test {

// The dump's entry of the train with this number, or nullptr when it is not in the area.
inline const nlohmann::json* TrainNumbered(const nlohmann::json& dump, const std::string& number) {
    for (const auto& t : dump["trains"]) {
        if (t["number"] == number) return &t;
    }
    return nullptr;
}

}  // namespace kelvor::test
