/*
 * Starts a test on an empty world with a known theater and clean redraw map, and takes it down in
 * reverse order.
 */
#include "tests/world/map_fixture.h"

#include "tests/support/object_lists.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/theater.h"

void MapTest::SetUpOn(CellMap& map) {
    world_.Begin(map);
    EmptyObjectLists();
    player_side_.Make(HouseId::kGoodGuy);
    CurrentTheater = Theater::Temperate;
    CellRedrawMap.ResetAll();
}

void MapTest::TearDown() {
    EmptyObjectLists();
    player_side_.Release();
    world_.End();
}
