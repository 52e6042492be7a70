#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/random.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/scenario.h"

// The settings the multiplayer setup leaves for a network game of two players ("One" and "Two") on the
// multiplayer map with six sides, bases and computer players on, crates off; then the world installed
// and the game running, ready for the map to be read.
inline void StartTwoPlayerNetworkGame() {
    GameType = GameMode::Ipx;
    ScenarioNumber = 1;
    ScenarioSide = 3;
    BuildLevel = 7;
    MultiHouseCount = 6;
    MultiplayerUnitCount = 10;
    MultiplayerCredits = 3000;
    MultiplayerBases = true;
    MultiplayerAIPlayers = true;
    MultiplayerCrates = false;
    PlayerCount = 2;
    PlayerIds[0] = 0x00;
    PlayerIds[1] = 0x11;
    PlayerId = PlayerIds[0];
    std::snprintf(PlayerNames[0], kPlayerNameSize, "One");
    std::snprintf(PlayerNames[1], kPlayerNameSize, "Two");
    SeedRandomNumbers(0);
    InstallGameWorld();
    GameRunning = true;
}

// The settings StartTwoPlayerNetworkGame sets, as the guard found them, put back when it goes: a
// single-player scenario read by a later test then plays as it would in a fresh program.
class KeptMultiplayerStart {
  public:
    KeptMultiplayerStart()
        : game_type_(GameType),
          scenario_number_(ScenarioNumber),
          scenario_side_(ScenarioSide),
          build_level_(BuildLevel),
          house_count_(MultiHouseCount),
          unit_count_(MultiplayerUnitCount),
          credits_(MultiplayerCredits),
          bases_(MultiplayerBases),
          ai_players_(MultiplayerAIPlayers),
          crates_(MultiplayerCrates),
          player_count_(PlayerCount),
          player_id_(PlayerId) {
        std::memcpy(player_ids_, PlayerIds, sizeof player_ids_);
        std::memcpy(player_names_, PlayerNames, sizeof player_names_);
    }
    ~KeptMultiplayerStart() {
        GameType = game_type_;
        ScenarioNumber = scenario_number_;
        ScenarioSide = scenario_side_;
        BuildLevel = build_level_;
        MultiHouseCount = house_count_;
        MultiplayerUnitCount = unit_count_;
        MultiplayerCredits = credits_;
        MultiplayerBases = bases_;
        MultiplayerAIPlayers = ai_players_;
        MultiplayerCrates = crates_;
        PlayerCount = player_count_;
        PlayerId = player_id_;
        std::memcpy(PlayerIds, player_ids_, sizeof player_ids_);
        std::memcpy(PlayerNames, player_names_, sizeof player_names_);
    }
    KeptMultiplayerStart(const KeptMultiplayerStart&) = delete;
    KeptMultiplayerStart& operator=(const KeptMultiplayerStart&) = delete;

  private:
    GameMode game_type_;
    uint32_t scenario_number_;
    int8_t scenario_side_;
    int32_t build_level_;
    int32_t house_count_;
    int32_t unit_count_;
    int32_t credits_;
    bool bases_;
    bool ai_players_;
    bool crates_;
    int32_t player_count_;
    uint8_t player_id_;
    uint8_t player_ids_[kPlayerTableSize];
    char player_names_[kPlayerTableSize][kPlayerNameSize];
};
