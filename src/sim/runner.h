#pragma once
namespace kelvor { int RunnerMain(int argc, char** argv); }
