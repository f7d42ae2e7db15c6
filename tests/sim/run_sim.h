// Runs kelvor-sim's whole command line in this process, as the program's main does.
#pragma once

#include <string>
#include <vector>

#include "sim/runner.h"

namespace kelvor::test {

// The exit status of `kelvor-sim ARGS...`.
inline int RunSim(std::vector<std::string> args) {
    args.insert(args.begin(), "kelvor-sim");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return RunnerMain(static_cast<int>(argv.size()), argv.data());
}

}  // namespace kelvor::test
