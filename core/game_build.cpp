/*
 * Gives the version text of the running executable's build constant, or a question mark for an
 * unlisted value.
 */
#include "core/game_build.h"

const char* GameBuildText() {
    switch (kGameBuild) {
        case GameVersion::V122: return "1.22";
        case GameVersion::V120: return "1.20";
        case GameVersion::V119: return "1.19";
        case GameVersion::V118: return "1.18";
        case GameVersion::V107: return "1.07";
    }
    return "?";
}
