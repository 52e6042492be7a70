#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "world/game_session.h"
#include "world/scenario_state.h"

// A scenario: the INI file "SC" + side letter + number + direction + variant (".INI"), with its cell
// map (".BIN") beside it. Reading one fills the whole world through the section readers of every
// class; a multiplayer game then gives each player a side and every side its starting forces
// (world/scenario_forces.h).

// ---- Scenario files ----

// Builds "SC%c%02d%c%c" into `out` (at least kScenarioNameSize bytes).
void ScenarioFileName(char* out, uint32_t number, int32_t side, int32_t direction, int32_t variant);
// The mission goes on under the letters it was started with: the start and the territory choice may
// leave the direction or the variant to chance, and the letters drawn then stand in the name. For a
// campaign name of the current scenario number, ScenarioDirection and ScenarioVariant take its
// direction (E 0, W 1) and variant (A to D, 0 to 3) letters, so that the name a saved game builds again
// is the mission that was played, and a load draws nothing for it; other names change nothing.
void KeepScenarioLetters(const char* name);

// Reads "<name>.INI" from the game files; with `full_read` the world is reset first and the cell map
// read as well. False when the file is missing or names no player side (single play), or when the
// multiplayer sides cannot be set up; false too for a file that cannot be read whole (below).
bool ReadScenarioIni(const char* name, bool full_read);

constexpr int32_t kCellMapFileSize = 8192;

// The carried-over credits: money × fraction (of 256), rounded, capped at 0xFFFFFF × 256 before the
// shift, and at most the limit when it is not -1.
int32_t CarryOverAmount(int32_t money, uint32_t fraction, int32_t limit);
// The build level a scenario reads: single play takes the scenario number below 16, else the
// [Basic] BuildLevel (build 1.07: always the number); bonus missions use 98.
int32_t ScenarioBuildLevel(const char* text, GameVersion build);
// The longest briefing a build keeps: 511 characters, 255 before build 1.20.
int32_t BriefingLimit(GameVersion build);
// Fills BriefingText from the section's keys 1, 2, 3, ... up to the first empty one, each value
// followed by a blank, at most `limit` characters in all.
void ReadBriefing(const char* text, const char* section, int32_t limit);
// The data disc a scenario needs (-1 any).
int32_t ScenarioDisc(uint32_t number, int32_t side, bool multiplayer, GameVersion build);
// The data disc a saved game of the scenario `number`, saved by the side of HouseType id `side`, needs
// (-1 any).
int32_t SavedGameDisc(uint32_t number, int32_t side, bool multiplayer, GameVersion build);
// Unless disc checks are off, makes `disc` the disc the game needs and asks for it; false when the
// player refused it, and the program is then ended with exit code 255.
bool RequireGameDisc(int32_t disc);
