#include "tests/world/save_fixture.h"

#include "core/game_file.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/building_hooks.h"
#include "objects/bullet.h"
#include "objects/combat_hooks.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/object_hooks.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/map_hooks.h"
#include "world/save_game.h"
#include "world/terrain.h"

void SaveGameTest::SetUp() {
    GameMap = &map_;
    map_.OneTimeInit();
    map_.Init();
    map_.SetMapBounds(1, 1, 62, 62);
    MapHooks = MapServices{};
    ObjectHooks = ObjectWorldHooks{};
    CombatHooks = CombatWorldHooks{};
    BuildingHooks = BuildingWorldHooks{};
    SaveGameHooks = SaveGameWorldHooks{};
    InstallCellMapObjectHooks();
    InstallDamageHook();
    InstallLayerHooks();
    GameFrame = 0;
    GameRunning = true;
    ScenarioSetupDepth = 0;
    CurrentTheater = Theater::None;
    RequiredDisc = -2;  // the data as on a hard disc: a load asks for no disc
    ResetSavedWorld();
}

void SaveGameTest::TearDown() {
    GameRunning = false;
    RequiredDisc = -1;
    ResetSavedWorld();
    SaveGameHooks = SaveGameWorldHooks{};
    ObjectHooks = ObjectWorldHooks{};
    CombatHooks = CombatWorldHooks{};
    BuildingHooks = BuildingWorldHooks{};
    MapHooks = MapServices{};
    GameMap = nullptr;
}

void SaveGameTest::MakeBattle() {
    MakeTestSides(0);
    ++ScenarioSetupDepth;
    auto* yard = new Building(BuildingId::kFact, 0);
    EXPECT_TRUE(yard->PlaceOnMap(MakeCoord(10 * 256 + 128, 10 * 256 + 128), 0));
    auto* tower = new Building(BuildingId::kGtwr, 1);
    EXPECT_TRUE(tower->PlaceOnMap(MakeCoord(30 * 256 + 128, 30 * 256 + 128), 0));
    --ScenarioSetupDepth;
    Infantry* first = CreateInfantry(0, 0);
    Infantry* second = CreateInfantry(1, 0);
    Infantry* enemy = CreateInfantry(0, 1);
    EXPECT_TRUE(first->PlaceOnMap(MakeCoord(20 * 256 + 128, 20 * 256 + 128), 64));
    EXPECT_TRUE(second->PlaceOnMap(MakeCoord(20 * 256 + 64, 20 * 256 + 64), 64));
    EXPECT_TRUE(enemy->PlaceOnMap(MakeCoord(25 * 256 + 128, 22 * 256 + 128), 192));
    first->target = enemy->AsTarget();
    first->contact = second;
    second->contact = first;
    tower->target = first->AsTarget();
    SelectedList.Add(second);
    map_.CellAt(5 * 64 + 5).flags |= kCellMapped;
    map_.CellAt(40 * 64 + 40).smudge = 3;
    GameFrame = 1234;
}

std::vector<uint8_t> SaveGameTest::Save(const char* description, GameVersion build) {
    MemoryRecordStream stream;
    EXPECT_TRUE(WriteGameTo(stream, description, build));
    return stream.Bytes();
}

bool SaveGameTest::Load(const std::vector<uint8_t>& bytes, GameVersion build) {
    MemoryRecordStream stream(bytes);
    return ReadGameFrom(stream, static_cast<uint32_t>(bytes.size()), build);
}

bool SaveGameTest::WorldIsEmpty() {
    if (LiveSideCount() != 0 || BuildingPool.LiveCount() != 0 || InfantryPool.LiveCount() != 0 ||
        AnimPool.LiveCount() != 0 || BulletPool.LiveCount() != 0 || TerrainPool.LiveCount() != 0 ||
        FactoryPool.LiveCount() != 0 || ObjectLogicList.Count() != 0 || SelectedList.Count() != 0) {
        return false;
    }
    for (const DisplayLayer& layer : DisplayLayers) {
        if (layer.Count() != 0) return false;
    }
    for (uint32_t i = 0; i < GameMap->Size(); ++i) {
        if (!((*GameMap)[i] == Cell{})) return false;
    }
    return true;
}
