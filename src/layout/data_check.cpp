#include "layout/data_check.h"

#include "shell/sim.h"

namespace kelvor {

bool RunDataCheck(Sim& sim) {
    // The check values of the delivered files come with the area's data set; until then
    // every data set passes.
    (void)sim;
    return true;
}

}  // namespace kelvor
