#pragma once

#include <cstdint>
#include <cstdio>

#include "core/random.h"
#include "tests/support/test_world.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/scenario.h"

// The settings the multiplayer setup leaves for a network game of two players ("One" and "Two") on the
// multiplayer map with six sides, bases and computer players on, crates off; then the world installed
// and the game running, ready for the map to be read. A test that starts one ends its session with
// EndTestSession (tests/support/test_world.h).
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
