#include "sim/runner.h"

int main(int argc, char** argv) {
    return kelvor::RunnerMain(argc, argv);
}
