#include "tests/world/map_fixture.h"

#include "objects/object_hooks.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/theater.h"

void MapTest::SetUp() {
    GameMap = &map_;
    map_.OneTimeInit();
    map_.Init();
    map_.SetMapBounds(1, 1, 62, 62);
    ObjectHooks = ObjectWorldHooks{};
    InstallCellMapObjectHooks();
    ObjectHooks.player_house = [] { return 0; };
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    GameFrame = 0;
    GameRunning = true;
    CrateCount = 0;
    CurrentTheater = Theater::Temperate;
    CellRedrawMap.ResetAll();
}

void MapTest::TearDown() {
    GameRunning = false;
    GameMap = nullptr;
}
