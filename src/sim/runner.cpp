#include "sim/runner.h"
namespace kelvor { int RunnerMain(int, char**) { return 0; } }
