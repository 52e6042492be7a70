#include "core/game_build.h"

// The test programs run as the reference build.
const GameVersion kGameBuild = GameVersion::V122;
