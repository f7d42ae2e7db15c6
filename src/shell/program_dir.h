// The program directory: where the program reads and writes all its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvor {

struct ProgramDirectory {
    std::filesystem::path dir;
    std::string error;  // UTF-8, Czech; empty when dir is usable
    // UTF-8, Czech; not empty when the program can read dir but cannot keep its own files
    // there (diary, settings, situations). The program runs all the same.
    std::string warning;
};

// `--dir` when given; otherwise the current directory when it holds the area's topology
// file; otherwise a per-user directory under $XDG_DATA_HOME/kelvor/ (or
// ~/.local/share/kelvor/), prepared from the installed data set. The installed data set
// and the source tree are never written to.
ProgramDirectory ResolveProgramDirectory(const std::optional<std::filesystem::path>& explicitDir,
                                         std::string_view area);

// Why the program cannot keep its files in dir, in Czech (UTF-8); empty when it can: the
// directory takes a new file, and the files the program rewrites there (diary, its
// companion, settings) and the records folder, where they already exist, take writing.
std::string UnwritableDirectoryWarning(const std::filesystem::path& dir, std::string_view area);

// A file system error as a short Czech phrase (UTF-8), e.g. "přístup odepřen".
std::string CzechReason(std::error_code ec);

// The delivered data set of the area, where this build finds it.
std::optional<std::filesystem::path> InstalledDataDirectory(std::string_view area);

// Copies every file of the data set into dir that is missing there or differs; files the
// program writes itself (diary, settings, records, screenshots) are never in the data set.
bool PrepareUserDirectory(const std::filesystem::path& dataSet, const std::filesystem::path& dir,
                          std::string& error);

}  // namespace kelvor
