// Helpers shared by the layout tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "layout/topology_reader.h"

namespace kelvor::test {

inline std::string MiniDir() {
    return std::string(KELVOR_TEST_FIXTURES) + "/mini";
}

inline std::string MiniTopologyText() {
    const auto text = ReadWholeFile(MiniDir() + "/topo99.dat");
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

// Lines joined with CR LF, as the data files are written.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const auto l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// The model of a topology text that must load.
inline TrackModel MustLoad(std::string_view text) {
    TrackModel m;
    const auto error = ReadTopology(text, "test.dat", m);
    EXPECT_FALSE(error.has_value()) << (error ? Utf8FromCp1250(error->Message()) : "");
    return m;
}

}  // namespace kelvor::test
