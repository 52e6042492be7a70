#pragma once

// The five builds of the game program share one set of libraries. Each executable defines the
// constant `kGameBuild` in its own small main file; code that differs between builds asks
// `GameBuild` rather than testing the version itself.

enum class GameVersion : int { V122 = 122, V120 = 120, V119 = 119, V118 = 118, V107 = 107 };

// Defined once per executable (game images, tools, test programs).
extern const GameVersion kGameBuild;

struct GameBuild {
    static GameVersion Version() { return kGameBuild; }
    static int Number() { return static_cast<int>(kGameBuild); }
    static bool Is122() { return kGameBuild == GameVersion::V122; }
    static bool Is120() { return kGameBuild == GameVersion::V120; }
    static bool Is119() { return kGameBuild == GameVersion::V119; }
    static bool Is118() { return kGameBuild == GameVersion::V118; }
    static bool Is107() { return kGameBuild == GameVersion::V107; }
    // True for this build and every later one: a rule that changed in one build and stayed so after
    // asks AtLeast(the build that changed it).
    static bool AtLeast(GameVersion version) { return Number() >= static_cast<int>(version); }
};

// The version text shown by the program, e.g. "1.22".
const char* GameBuildText();
