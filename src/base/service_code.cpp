/*
 * Picks the service access code from three sources in order; an empty argument or environment
 * value counts as not given.
 */
#include "base/service_code.h"

#include <cstdlib>

namespace kelvor {

std::string ServiceAccessCode(const std::optional<std::string>& fromCommandLine) {
    if (fromCommandLine && !fromCommandLine->empty()) return *fromCommandLine;
    if (const char* env = std::getenv("KELVOR_SERVICE_CODE"); env != nullptr && *env != '\0') {
        return env;
    }
    return kDefaultServiceAccessCode;
}

}  // namespace kelvor
