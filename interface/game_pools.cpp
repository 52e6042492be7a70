#include "interface/game_init.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/tile_template.h"
#include "world/trigger.h"

// Templates, smudges and overlays are written into the map cells when they are made and free their
// element at once, so one element each is enough.
const PoolCapacity kPoolCapacities[15] = {
    {"Unit", 300},    {"Factory", 20},   {"Terrain", 300}, {"Template", 1},   {"Smudge", 1},
    {"Overlay", 1},   {"Infantry", 300}, {"Bullet", 40},   {"Building", 300}, {"Anim", 50},
    {"Aircraft", 30}, {"Trigger", 40},   {"TeamType", 40}, {"Team", 60},      {"House", 12},
};

void SetPoolCapacities() {
    ObjectPool* const pools[15] = {&UnitPool,     &FactoryPool,  &TerrainPool,  &TemplatePool, &SmudgePool,
                                   &OverlayPool,  &InfantryPool, &BulletPool,   &BuildingPool, &AnimPool,
                                   &AircraftPool, &TriggerPool,  &TeamTypePool, &TeamPool,     &HousePool};
    for (int i = 0; i < 15; ++i) {
        if (pools[i]->Capacity() != kPoolCapacities[i].capacity)
            pools[i]->SetPoolCapacity(kPoolCapacities[i].capacity);
    }
}
