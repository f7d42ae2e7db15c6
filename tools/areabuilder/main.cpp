/*
 * Hands the arguments after the program name to RunAreaBuilder and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "area_builder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvor::RunAreaBuilder(args, std::cout, std::cerr);
}
