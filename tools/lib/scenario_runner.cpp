#include "tools/lib/scenario_runner.h"

int RunScenarioCommand(std::span<const char* const> args) { return args.empty() ? 2 : 2; }
