// The check of the area's data files at program start.
#pragma once

namespace kelvor {

struct Sim;

// True when the data files may be used; shows its own verdict otherwise.
bool RunDataCheck(Sim& sim);

}  // namespace kelvor
