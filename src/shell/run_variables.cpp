/*
 * Runs one operation at a time over all groups of run variables: reset, JSON dump, byte image,
 * reading back. ForEachTable holds the single list of groups and the other functions walk it,
 * through ForEachGroup when they need the group inside a Sim. Writing, width, reading and the
 * entry list therefore agree in their order; moving, adding or removing a group there changes the
 * image's layout for all of them.
 */
#include "shell/run_variables.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "display/display_state.h"
#include "interlocking/interlocking_state.h"
#include "traffic/traffic_state.h"
#include "trains/train_state.h"

namespace kelvor {

namespace {

// Calls f(section, table, part) for every group in the fixed order of the image, where
// part(sim) points to the group's struct in a Sim; an empty section puts the group's
// entries at the top of the dump.
template <class F>
void ForEachTable(F&& f) {
    // The lambdas take auto&, so a const Sim gives a pointer to a const group, and the one list
    // serves reading and changing alike.
    f("run", kRunStateTable, [](auto& sim) { return &sim.run; });
    f("", kSettingsVectorTable, [](auto& sim) { return &sim.settings; });
    f("driver", kDriverStateTable, [](auto& sim) { return &sim.driver; });
    f("mouse", kMouseStateTable, [](auto& sim) { return &sim.mouse; });
    f("display", kDisplayStateTable, [](auto& sim) { return &sim.display; });
    f("score", kScoreTable, [](auto& sim) { return &sim.display.score; });
    f("messages", kShownTextsTable, [](auto& sim) { return &sim.display.messages; });
    f("interlocking", kInterlockingStateTable, [](auto& sim) { return &sim.interlocking; });
    f("trainMovement", kTrainStateTable, [](auto& sim) { return &sim.trains; });
    f("traffic", kTrafficStateTable, [](auto& sim) { return &sim.traffic; });
}

template <class SimT, class F>
void ForEachGroup(SimT& sim, F&& f) {
    ForEachTable(
        [&](std::string_view section, auto table, auto part) { f(section, table, *part(sim)); });
}

}  // namespace

void ResetRunVariables(Sim& sim) {
    ForEachGroup(sim, [](std::string_view, auto table, auto& part) { ResetGroup(table, part); });
}

void RunVariablesToJson(const Sim& sim, nlohmann::json& out) {
    ForEachGroup(sim, [&out](std::string_view section, auto table, const auto& part) {
        GroupToJson(table, part, section.empty() ? out : out[std::string(section)]);
    });
}

std::vector<std::uint8_t> RunVariablesImage(const Sim& sim) {
    std::vector<std::uint8_t> image;
    image.reserve(RunVariablesImageWidth());
    ForEachGroup(sim, [&image](std::string_view, auto table, const auto& part) {
        AppendImage(table, part, image);
    });
    return image;
}

// Needs only the tables and no Sim, so the width is known before there is an image.
std::size_t RunVariablesImageWidth() {
    std::size_t width = 0;
    ForEachTable([&width](std::string_view, auto table, auto) { width += ImageWidth(table); });
    return width;
}

const std::vector<RunVariableEntry>& RunVariableEntries() {
    // Built once, on the first call. Each entry binds its variable to its group, so a caller can
    // write or read a single variable with just a Sim, without knowing the group's type.
    static const std::vector<RunVariableEntry> entries = [] {
        std::vector<RunVariableEntry> list;
        ForEachTable([&list](std::string_view section, auto table, auto part) {
            for (const auto& v : table) {
                const auto* entry = &v;
                list.push_back(
                    {section, v.name, v.atRunStart, v.inRecord, v.imageWidth(v),
                     [entry, part](const Sim& sim, std::vector<std::uint8_t>& out) {
                         entry->write(*entry, *part(sim), out);
                     },
                     [entry, part](Sim& sim, std::span<const std::uint8_t> in, std::size_t& at) {
                         entry->read(*entry, *part(sim), in, at);
                     }});
            }
        });
        return list;
    }();
    return entries;
}

bool ReadRunVariablesImage(Sim& sim, std::span<const std::uint8_t> image) {
    // Checked before the first group is touched, so an image that is too short leaves sim as it
    // was. A longer one is accepted.
    if (image.size() < RunVariablesImageWidth()) return false;
    ForEachGroup(
        sim, [&image](std::string_view, auto table, auto& part) { TakeImage(table, part, image); });
    return true;
}

}  // namespace kelvor
