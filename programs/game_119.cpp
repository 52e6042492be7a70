// The game program, build 1.19.
#include "core/game_build.h"
#include "flow/program_entry.h"

const GameVersion kGameBuild = GameVersion::V119;

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
