// Lookups in the runner's JSON dump that the script tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "test_support.h"

namespace kelvor::test {

// A copy of the delivered area in a fresh folder, for a runner script that dumps its state
// there at its steps: the script command for a dump, and the dump read back.
struct AreaCopy {
    TempDir dir;
    AreaCopy() { CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path()); }
    std::string Dump(const std::string& name) const {
        return "dump " + (dir / name).string() + "\n";
    }
    nlohmann::json Read(const std::string& name) const {
        return nlohmann::json::parse(ReadFile(dir / name));
    }
};

// The dump's entry of the train with this number, or nullptr when it is not in the area.
inline const nlohmann::json* TrainNumbered(const nlohmann::json& dump, const std::string& number) {
    for (const auto& t : dump["trains"]) {
        if (t["number"] == number) return &t;
    }
    return nullptr;
}

// The dump's record of the element of that kind ("StationTrack", "Siding", ...) and name;
// an empty value when there is none.
inline const nlohmann::json& ElementNamed(const nlohmann::json& dump, const std::string& kind,
                                          const std::string& name) {
    for (const auto& t : dump["track"][kind]) {
        if (t["name"] == name) return t;
    }
    static const nlohmann::json none;
    return none;
}

inline const nlohmann::json& StationTrackNamed(const nlohmann::json& dump,
                                               const std::string& name) {
    return ElementNamed(dump, "StationTrack", name);
}

// What stands on a station track or a siding of that name: its occupancy text.
inline std::string MarksOf(const nlohmann::json& dump, const std::string& name) {
    if (const auto& t = StationTrackNamed(dump, name); !t.is_null()) return t["marks"];
    if (const auto& s = ElementNamed(dump, "Siding", name); !s.is_null()) return s["contents"];
    ADD_FAILURE() << "no track " << name;
    return {};
}

// The object code of the siding of that name (its place in the dump's list, from 1).
inline int SidingCode(const nlohmann::json& dump, const std::string& name) {
    const auto& sidings = dump["track"]["Siding"];
    for (std::size_t i = 0; i < sidings.size(); ++i) {
        if (sidings[i]["name"] == name) return 7001 + static_cast<int>(i);
    }
    ADD_FAILURE() << "no siding " << name;
    return 0;
}

// The train's text as the dump holds it.
inline std::string TrainTextOf(const nlohmann::json& train) {
    return train["record"]["text"];
}

}  // namespace kelvor::test
