#pragma once

#include <span>

// "kvtool scenario run": reads a scenario (or a saved game) into a whole world and steps the logic pass
// headless, printing "FRAME CHECKSUM" lines and a summary. Exit codes: 0 done, 1 a scenario or save that
// cannot be read (one line naming the file and the fault), 2 bad arguments (the usage is printed).
constexpr const char* kScenarioRunUsage =
    "SCENARIO [--data=DIR] [--frames=N] [--every=K] [--all-computer] [--save=FRAME:FILE] [--load=FILE]";

int RunScenarioCommand(std::span<const char* const> args);
