#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "world/game_session.h"

// A scenario: the INI file "SC" + side letter + number + direction + variant (".INI"), with its cell
// map (".BIN") beside it. Reading one fills the whole world through the section readers of every
// class; a multiplayer game then gives each player a side and every side its starting forces.

// ---- The scenario state ----

constexpr int32_t kScenarioNameSize = 16;
constexpr int32_t kMovieNameSize = 14;
constexpr int32_t kBriefingSize = 512;
// The shared text buffer the scenario is read into (and MISSION.INI for the briefing fallback).
constexpr int32_t kScenarioTextSize = 65536;
constexpr int32_t kPlayerNameSize = 12;

struct ScenarioMovieNames {
    char intro[kMovieNameSize];
    char brief[kMovieNameSize];
    char win[kMovieNameSize];
    char lose[kMovieNameSize];
    char action[kMovieNameSize];
};

// Why the last scenario could not be read whole, where it was not the missing file or a side: a name
// longer than the name field, a text larger than its buffer or holding a NUL byte, or a cell map that
// is there but not 8,192 bytes. Played, any of them would be half a scenario.
enum class ScenarioFault : uint8_t { kNone, kNameTooLong, kTextTooLarge, kTextHoldsNul, kCellMapSize };
struct ScenarioFaultReport {
    ScenarioFault fault = ScenarioFault::kNone;
    int64_t value = 0;  // the file's size, or the offset of the NUL byte
};

// Kept for the whole run (ResetSessionState, world/world_state.h): the scenario the game flow chose
// and what carries from one mission to the next, and the rules of a multiplayer game (set by the
// multiplayer setup).
struct ScenarioChoice {
    uint32_t number = 1;
    // 0 the first faction (G), 1 the second (B), 2 J, 3 and above M; it also chooses the data disc.
    int8_t side = 0;
    // 0 east, 1 west, other random.
    int8_t direction = 0;
    // 0-3 variants A-D, -1 one of the existing ones at random, other L.
    int8_t variant = 0;
    char name[kScenarioNameSize] = {};
    // The faction chosen on the side-selection screen (HouseType id 0 or 1).
    int8_t player_faction = 0;
    // The player's credits at the end of the previous mission, the share of them carried over (of
    // 256) and its cap (-1 none); a single-player scenario's file sets the share and the cap.
    int32_t carried_money = 0;
    uint32_t carry_over_fraction = 256;
    int32_t carry_over_limit = -1;

    char player_names[kPlayerTableSize][kPlayerNameSize] = {};
    int32_t multiplayer_credits = 3000;
    bool multiplayer_bases = true;
    bool multiplayer_crates = false;
    bool multiplayer_ai_players = false;
    // 1 makes computer sides start hunting on their hunt countdown.
    int32_t hunt_timer_mode = 0;
    // 4, or 6 when the settings unlock six multiplayer sides.
    int32_t multi_house_count = 4;
    // The HouseType id given to each player, in player order.
    uint8_t player_house_ids[kPlayerTableSize] = {};
};
extern ScenarioChoice TheScenarioChoice;

// What a scenario's file gives, reset as its reading begins (ResetScenarioState).
struct ScenarioState {
    ScenarioMovieNames movies = {"x", "x", "x", "x", "x"};
    // The music theme of the scenario, -1 none.
    int8_t theme = -1;
    char briefing[kBriefingSize] = {};
    char text[kScenarioTextSize] = {};
    ScenarioFaultReport last_fault;
};
extern ScenarioState TheScenario;

inline uint32_t& ScenarioNumber = TheScenarioChoice.number;
inline int8_t& ScenarioSide = TheScenarioChoice.side;
inline int8_t& ScenarioDirection = TheScenarioChoice.direction;
inline int8_t& ScenarioVariant = TheScenarioChoice.variant;
inline char (&ScenarioName)[kScenarioNameSize] = TheScenarioChoice.name;
inline int8_t& PlayerFaction = TheScenarioChoice.player_faction;
inline int32_t& CarriedMoney = TheScenarioChoice.carried_money;
inline uint32_t& CarryOverFraction = TheScenarioChoice.carry_over_fraction;
inline int32_t& CarryOverLimit = TheScenarioChoice.carry_over_limit;
inline char (&PlayerNames)[kPlayerTableSize][kPlayerNameSize] = TheScenarioChoice.player_names;
inline int32_t& MultiplayerCredits = TheScenarioChoice.multiplayer_credits;
inline bool& MultiplayerBases = TheScenarioChoice.multiplayer_bases;
inline bool& MultiplayerCrates = TheScenarioChoice.multiplayer_crates;
inline bool& MultiplayerAIPlayers = TheScenarioChoice.multiplayer_ai_players;
inline int32_t& HuntTimerMode = TheScenarioChoice.hunt_timer_mode;
inline int32_t& MultiHouseCount = TheScenarioChoice.multi_house_count;
inline uint8_t (&PlayerHouseIds)[kPlayerTableSize] = TheScenarioChoice.player_house_ids;

inline ScenarioMovieNames& ScenarioMovies = TheScenario.movies;
inline int8_t& ScenarioTheme = TheScenario.theme;
inline char (&BriefingText)[kBriefingSize] = TheScenario.briefing;
inline char (&ScenarioText)[kScenarioTextSize] = TheScenario.text;
inline ScenarioFaultReport& LastScenarioFault = TheScenario.last_fault;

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

// ---- Multiplayer sides and starting forces ----

// False when the sides cannot be handed out (more players than sides, a colour outside 0-5).
bool AssignMultiplayerHouses();
void DropUnusedMultiHouses();
void DrawHuntTimers();
// False when no playable cell is left for a start (empty bounds, or bounds off the grid).
bool CreateStartingForces();

class GameObject;
bool PlaceNearCell(GameObject* object, int32_t cell);
void SpreadStartPositions(const int16_t* cells, int32_t n, int16_t* out);
int32_t FarthestStartCell(const int16_t* chosen, int32_t chosen_count, const int16_t* candidates,
                          int32_t candidate_count);
int32_t JitterCell(int32_t cell, int32_t distance);
int32_t CellInDirection(int32_t cell, int32_t direction, int32_t distance);

// The starting-force rows: a build level and, for each of the two sides, a count and a type id.
struct StartingForceRow {
    uint32_t level;
    int32_t count[2];
    uint8_t type[2];
};
extern const StartingForceRow kStartingUnitRows[8];
extern const StartingForceRow kStartingInfantryRows[5];
// The repeat count of each row from 0 to `last` when `share` is dealt out one at a time.
void DealStartingShares(int32_t share, int32_t last, int32_t* repeats);
// The last row whose level is at most the build level.
int32_t LastRowForLevel(const StartingForceRow* rows, int32_t count, int32_t level);
// The multiplier of a side's forces.
int32_t StartingForceMultiplier(bool computer, bool bases, int32_t house_count, int32_t player_count);
