// The program directory: where the program reads and writes all its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor {

struct ProgramDirectory {
    std::filesystem::path dir;
    std::string error;  // UTF-8; empty when dir is usable
};

// `--dir` when given; otherwise the current directory when it holds the area's topology
// file; otherwise a per-user directory under $XDG_DATA_HOME/kelvor/ (or
// ~/.local/share/kelvor/), prepared from the installed data set. The installed data set
// and the source tree are never written to.
ProgramDirectory ResolveProgramDirectory(const std::optional<std::filesystem::path>& explicitDir,
                                         std::string_view area);

// The delivered data set of the area, where this build finds it.
std::optional<std::filesystem::path> InstalledDataDirectory(std::string_view area);

// Copies every file of the data set into dir that is missing there or differs; files the
// program writes itself (diary, settings, records, screenshots) are never in the data set.
bool PrepareUserDirectory(const std::filesystem::path& dataSet, const std::filesystem::path& dir,
                          std::string& error);

}  // namespace kelvor
