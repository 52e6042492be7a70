#include "core/game_build.h"

// The tools write the data of the reference build.
const GameVersion kGameBuild = GameVersion::V122;
