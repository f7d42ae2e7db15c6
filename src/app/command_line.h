// The command line of the program kelvor.
#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvor {

struct CommandLine {
    std::optional<std::filesystem::path> dir;
    std::string area = "04";
    std::optional<std::string> serviceCode;
    std::string serviceArgument;  // the first plain argument: the service mode's code
    bool help = false;
    std::string error;  // UTF-8, Czech; empty when the line is fine
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of `kelvor --help` (UTF-8).
const char* CommandLineUsage();

}  // namespace kelvor
