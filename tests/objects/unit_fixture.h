#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/objects/test_sides.h"
#include "tests/support/object_lists.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/overlay.h"

// Vehicles in their own pool on a real cell map whose playable area is cells (1, 1) to (62, 62), with
// infantry and buildings in theirs. Side 0 is the human player, 1 a computer side allied with nobody.
class UnitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.Begin(map_);
        EmptyObjectLists();
        GameFrame = 1;
        ForcedPlacement = 0;
        SeedRandomNumbers(777);
        SeedUnitVoices(1);
        log.clear();
        ASSERT_TRUE(UnitPool.SetPoolCapacity(kUnitPoolCapacity));
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(32));
        ASSERT_TRUE(BuildingPool.SetPoolCapacity(16));
        // Sides 0 to 2, each allied with itself only; side 0 is the human player's.
        TestSides::Make({HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral});
        TestSides::SetHuman(HouseId::kGoodGuy);
        player_side_.Make(HouseId::kGoodGuy);
        RecordGameSounds([](const GameSoundCall& call) {
            if (call.kind == GameSoundKind::Effect) log.push_back("sound " + std::to_string(call.id));
            if (call.kind == GameSoundKind::Speech) log.push_back("speech " + std::to_string(call.id));
        });
    }
    void TearDown() override {
        RecordGameSounds(nullptr);
        EmptyObjectLists();
        player_side_.Release();
        RecordAttachedAnims(nullptr);
        ResetHouseState();
        GameRunning = false;
        world_.End();
    }

    Cell& CellOf(int32_t column, int32_t row) { return map_.CellAt(CellXY(column, row)); }

    // A vehicle of the type placed at the centre of the cell.
    Unit* Place(int32_t type, HouseId house, int32_t column, int32_t row, Facing facing = 0) {
        Unit* unit = CreateUnit(type, house);
        EXPECT_NE(unit, nullptr);
        if (unit == nullptr) return nullptr;
        ++ForcedPlacement;
        EXPECT_TRUE(unit->PlaceOnMap(CellToCoord(CellXY(column, row)), facing));
        --ForcedPlacement;
        return unit;
    }
    // Runs the vehicle's frame logic; stops early when it is gone. The frames run.
    static int32_t Run(Unit* unit, int32_t frames) {
        int32_t frame = 0;
        for (; frame < frames && UnitIsLive(unit); ++frame) {
            ++GameFrame;
            unit->AI();
        }
        return frame;
    }
    // Fills a rectangle of cells with a land type.
    void Land(int32_t left, int32_t top, int32_t right, int32_t bottom, LandType land) {
        for (int32_t row = top; row <= bottom; ++row)
            for (int32_t column = left; column <= right; ++column) CellOf(column, row).land = land;
    }

    // A mineral overlay of the stage in the cell (the land follows it).
    void Mineral(int32_t column, int32_t row, int32_t stage) {
        Cell& cell = CellOf(column, row);
        cell.overlay = kOverlayFirstMineral;
        cell.overlayData = static_cast<uint8_t>(stage);
        CellRecalcLand(cell);
    }

    CellMap map_;
    TestWorld world_;         // begun first in SetUp, ended last in TearDown
    PlayerSide player_side_;  // side 0 the local player's
    static inline std::vector<std::string> log;
};
