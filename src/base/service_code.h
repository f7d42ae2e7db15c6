// The access code of the data check's service mode: a setting, not a constant of the code.
#pragma once

#include <optional>
#include <string>

namespace kelvor {

// The code the delivered program has always used.
inline constexpr const char* kDefaultServiceAccessCode = "8153";

// The code given on the command line, else the environment variable KELVOR_SERVICE_CODE,
// else the default.
std::string ServiceAccessCode(const std::optional<std::string>& fromCommandLine);

}  // namespace kelvor
