#include "shell/sim.h"

#include <utility>

namespace kelvor {

Sim::Sim(Platform& platformRef, std::filesystem::path programDirectory, std::string areaName)
    : platform(platformRef), dir(std::move(programDirectory)), area(std::move(areaName)) {}

}  // namespace kelvor
