// The commands of kelvor-data, separated from main() so that they can be driven in-process.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace kelvor {

// Runs one command line (without the program name); returns the exit status.
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace kelvor
