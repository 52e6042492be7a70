#include "tests/world/map_fixture.h"

#include "tests/support/object_lists.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/theater.h"

void MapTest::SetUp() {
    world_.Begin(map_);
    EmptyObjectLists();
    player_side_.Make(0);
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
    EmptyObjectLists();
    player_side_.Release();
    GameRunning = false;
    world_.End();
}
