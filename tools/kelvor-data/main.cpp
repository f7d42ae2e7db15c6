/*
 * Hands the arguments after the program name to RunDataTool, with the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "data_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvor::RunDataTool(args, std::cout, std::cerr);
}
