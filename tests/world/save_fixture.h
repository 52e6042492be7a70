#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_build.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/save_game.h"

// A world for the saved-game tests: a cell map, the game's own pools, no scenario read (no number,
// movies, waypoints or briefing), and every hook empty. The sides are made in a file of their own (the
// side and building headers name the side ids apart).

// Sides 0 and 1, `player` the player's; and what the tests read of them.
void MakeTestSides(int32_t player);
// The player's side made that of id `player` (of the sides made).
void SetPlayerSide(int32_t player);
int32_t LiveSideCount();
int32_t PlayerSideId();
int32_t SideCredits(int32_t id);
void SetSideCredits(int32_t id, int32_t credits);
void SetBuildLevelAndGrace(int32_t level, int32_t grace);

class SaveGameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Two sides, two buildings, three infantry (one selected), a cell trigger-free map with a smudge
    // and a mapped cell, the logic list and the draw layers filled the way placement fills them.
    void MakeBattle();
    // The saved game of the present world, as bytes, and a load, each as the build given does it.
    static std::vector<uint8_t> Save(const char* description = "Battle",
                                     GameVersion build = GameBuild::Version());
    static bool Load(const std::vector<uint8_t>& bytes, GameVersion build = GameBuild::Version());
    // What the load of `bytes` did (the world untouched, or reset, by a refusal).
    static LoadOutcome LoadWithOutcome(const std::vector<uint8_t>& bytes,
                                       GameVersion build = GameBuild::Version());
    // True when nothing is left: every pool empty, the lists empty, every cell clear.
    static bool WorldIsEmpty();

    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown
};
