#pragma once

#include <cstdint>

#include "world/game_state.h"
#include "world/house_id.h"

// The scenario's state by how long it lives (HACKING.md, "The lifetimes of the game's state"): the
// choice of scenario and the multiplayer rules, kept for the run, and what a scenario's file gives,
// reset as its reading begins. The resets are in world/world_state.h; the reading in world/scenario.h.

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
    HouseIdByte player_faction = HouseId::kGoodGuy;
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
    HouseIdByte player_house_ids[kPlayerTableSize] = {};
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
inline HouseIdByte& PlayerFaction = TheScenarioChoice.player_faction;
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
inline HouseIdByte (&PlayerHouseIds)[kPlayerTableSize] = TheScenarioChoice.player_house_ids;

inline ScenarioMovieNames& ScenarioMovies = TheScenario.movies;
inline int8_t& ScenarioTheme = TheScenario.theme;
inline char (&BriefingText)[kBriefingSize] = TheScenario.briefing;
inline char (&ScenarioText)[kScenarioTextSize] = TheScenario.text;
inline ScenarioFaultReport& LastScenarioFault = TheScenario.last_fault;
