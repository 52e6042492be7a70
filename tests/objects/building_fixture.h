#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/building.h"
#include "tests/objects/combat_fixture.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/house.h"

// Buildings on a real cell map (playable area cells (1, 1) to (62, 62)). A test that looks at a side's
// power, storage or money asks for its real side with Side; sides 0 to 2 are real computer sides (0
// the human player's), and every call up is recorded.
class BuildingTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A building of the type for the house, placed with its top-left cell at (column, row) unless
    // column is -1; null when placing failed.
    Building* Place(int32_t type, HouseId house, int32_t column, int32_t row);
    // A building as the scenario puts it down: placed during set-up, idle at once.
    static Building* Standing(int32_t type, HouseId house, int32_t column, int32_t row);
    // Runs the building's frame logic `frames` times, one game frame each.
    static void Run(Building* building, int32_t frames);
    Combatant* MakeUnit(const FakeCombatType& type, HouseId house);
    // The real side of a house type id, made when first asked for; the sides go after each test.
    static House& Side(HouseId id);
    // The calls recorded that start with the text.
    static int32_t Count(const std::string& prefix);

  public:
    static bool no_make_shapes;  // the loader finds no "...MAKE" shape

  protected:
    CellMap map_;
    TestWorld world_;         // begun first in SetUp, ended last in TearDown
    PlayerSide player_side_;  // side 0 the local player's
    TypedPool<Combatant> units_{TargetKind::Unit};
    // Stand-ins for infantry; infantry targets resolve through the game's own infantry pool, which
    // tests of real infantry among buildings use.
    TypedPool<Combatant> infantry_{TargetKind::None};
    TypedPool<Combatant> aircraft_{TargetKind::Aircraft};

    static std::vector<std::string> calls;
    static HouseId player;
    static BuildingTest* current;

    static FakeCombatType harvester_type;
    static FakeCombatType soldier_type;
    static FakeCombatType orca_type;
    static FakeCombatType cargo_plane_type;
};
