// The area builder: reads the description of a controlled area and writes its data files.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace kelvor {

// kelvor-areabuilder SOURCE --out DIR [--routes FILE]; returns the exit status.
int RunAreaBuilder(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace kelvor
