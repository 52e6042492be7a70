#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/building.h"
#include "objects/building_hooks.h"
#include "tests/objects/combat_fixture.h"
#include "world/cell_map.h"

// Buildings on a real cell map (playable area cells (1, 1) to (62, 62)) with the sides, factories and
// other classes faked: each house keeps its books in the fixture, and every call up is recorded.
class BuildingTest : public ::testing::Test {
  protected:
    struct Books {
        int32_t power = 0;
        int32_t drain = 0;
        int32_t capacity = 0;
        int32_t stored = 0;
        int32_t credited = 0;
        int32_t ratio = 256;
    };

    void SetUp() override;
    void TearDown() override;

    // A building of the type for the house, placed with its top-left cell at (column, row) unless
    // column is -1; null when placing failed.
    Building* Place(int32_t type, int32_t house, int32_t column, int32_t row);
    // A building as the scenario puts it down: placed during set-up, idle at once.
    static Building* Standing(int32_t type, int32_t house, int32_t column, int32_t row);
    static CellNumber CellOf(int32_t column, int32_t row) {
        return static_cast<CellNumber>(row * 64 + column);
    }
    // Runs the building's frame logic `frames` times, one game frame each.
    static void Run(Building* building, int32_t frames);
    Combatant* MakeUnit(const FakeCombatType& type, int32_t house);
    // The calls recorded that start with the text.
    static int32_t Count(const std::string& prefix);

  public:
    static bool no_make_shapes;  // the loader finds no "...MAKE" shape

  protected:
    CellMap map_;
    TypedPool<Combatant> units_{TargetKind::Unit};
    // Stand-ins for infantry; infantry targets resolve through the game's own infantry pool, which
    // tests of real infantry among buildings use.
    TypedPool<Combatant> infantry_{TargetKind::None};
    TypedPool<Combatant> aircraft_{TargetKind::Aircraft};

    static std::vector<std::string> calls;
    static Books books[10];
    static int32_t player;
    static BuildingTest* current;

    static FakeCombatType harvester_type;
    static FakeCombatType soldier_type;
    static FakeCombatType orca_type;
    static FakeCombatType cargo_plane_type;
};
