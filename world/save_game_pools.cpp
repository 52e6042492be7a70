#include "world/save_game_pools.h"

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"

namespace {

// A pool that no class of this game keeps between frames (overlay, smudge and template objects live
// only while they are put into cells): written empty, and a file with elements of it is refused.
bool SaveEmptyPool(RecordStream& stream) { return stream.WriteU32(0); }
bool LoadEmptyPool(RecordStream& stream) {
    uint32_t count = 1;
    return stream.ReadU32(count) && count == 0;
}
// Nothing of such a pool holds a pointer.
void NoPointers() {}

// One of this library's pools, by its global object.
template <typename T, TypedPool<T>* P>
PoolSlot OwnPool() {
    return {[](RecordStream& s) { return P->SavePool(s); }, [](RecordStream& s) { return P->LoadPool(s); },
            [] { P->EncodePoolPointers(); }, [] { P->DecodePoolPointers(); }};
}

}  // namespace

void SavedObjectPools(PoolSlot out[kSavedPoolCount]) {
    const PoolSlot empty{SaveEmptyPool, LoadEmptyPool, NoPointers, NoPointers};
    out[0] = {};
    out[1] = OwnPool<TeamType, &TeamTypePool>();
    out[2] = OwnPool<Team, &TeamPool>();
    out[3] = OwnPool<Trigger, &TriggerPool>();
    out[4] = OwnPool<Aircraft, &AircraftPool>();
    out[5] = OwnPool<Anim, &AnimPool>();
    out[6] = OwnPool<Building, &BuildingPool>();
    out[7] = OwnPool<Bullet, &BulletPool>();
    out[8] = OwnPool<Infantry, &InfantryPool>();
    out[9] = empty;
    out[10] = empty;
    out[11] = empty;
    out[12] = OwnPool<Terrain, &TerrainPool>();
    out[13] = OwnPool<Unit, &UnitPool>();
    out[14] = OwnPool<Factory, &FactoryPool>();
}
