#include "world/world_state.h"

#include <algorithm>

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "objects/unit.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/map_state.h"
#include "world/overlay.h"
#include "world/placement_cursor.h"
#include "world/plans_state.h"
#include "world/scenario_state.h"
#include "world/smudge.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/tile_template.h"
#include "world/trigger.h"

namespace {

// The pools in the rows of kPoolLayouts.
ObjectPool* PoolOfLayoutRow(int32_t row) {
    ObjectPool* const pools[] = {&UnitPool,     &FactoryPool,  &TerrainPool,  &TemplatePool, &SmudgePool,
                                 &OverlayPool,  &InfantryPool, &BulletPool,   &BuildingPool, &AnimPool,
                                 &AircraftPool, &TriggerPool,  &TeamTypePool, &TeamPool,     &HousePool};
    static_assert(std::size(pools) == std::size(kPoolLayouts));
    return pools[row];
}

constexpr int32_t kStartGraceFrames = 450;

}  // namespace

void SizeObjectPools() {
    for (int32_t row = 0; row < static_cast<int32_t>(std::size(kPoolLayouts)); ++row) {
        ObjectPool& pool = *PoolOfLayoutRow(row);
        if (pool.Capacity() == 0) pool.SetPoolCapacity(kPoolLayouts[row].capacity);
    }
}

void ResetSessionState() {
    TheSession = {};
    TheScenarioChoice = {};
}

void ResetScenarioState() { TheScenario = {}; }

void ResetGameState() {
    // A finished building still on the placement cursor goes with the pools.
    EndPendingPlacement();
    TheGame = {};
    TheGame.start_grace_frames = kStartGraceFrames;
    // The crate timer stops at this frame.
    StopCrateTimer();

    if (GameMap != nullptr) GameMap->Init();

    SizeObjectPools();
    // The pools are emptied in this order (a reset frees no element one by one, so the order only
    // keeps the sides first: ResetHouseState lets go of the player's side).
    ResetHouseState();
    ResetMapState();
    ResetObjectsState();
    ResetPlansState();
}
