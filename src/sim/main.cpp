#include <iostream>
#include <string>
#include <vector>

#include "shell/program_dir.h"
#include "sim/runner.h"

int main(int argc, char** argv) {
    // A program directory that cannot be written is said once; the run goes on as usual.
    kelvor::RunnerOptions options;
    std::string error;
    if (kelvor::ParseRunnerArguments({argv + 1, argv + argc}, options, error) && !options.help) {
        const auto where = kelvor::ResolveProgramDirectory(options.dir, options.area);
        if (where.error.empty() && !where.warning.empty()) {
            std::cerr << "kelvor-sim: " << where.warning << "\n";
        }
    }
    return kelvor::RunnerMain(argc, argv);
}
