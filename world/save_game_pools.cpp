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

// This library's pool of a class (a pool may stand in its level's state, so it is named by its class).
template <typename T>
TypedPool<T>& PoolOf();
template <>
TypedPool<TeamType>& PoolOf() {
    return TeamTypePool;
}
template <>
TypedPool<Team>& PoolOf() {
    return TeamPool;
}
template <>
TypedPool<Trigger>& PoolOf() {
    return TriggerPool;
}
template <>
TypedPool<Aircraft>& PoolOf() {
    return AircraftPool;
}
template <>
TypedPool<Anim>& PoolOf() {
    return AnimPool;
}
template <>
TypedPool<Building>& PoolOf() {
    return BuildingPool;
}
template <>
TypedPool<Bullet>& PoolOf() {
    return BulletPool;
}
template <>
TypedPool<Infantry>& PoolOf() {
    return InfantryPool;
}
template <>
TypedPool<Terrain>& PoolOf() {
    return TerrainPool;
}
template <>
TypedPool<Unit>& PoolOf() {
    return UnitPool;
}
template <>
TypedPool<Factory>& PoolOf() {
    return FactoryPool;
}

// One of this library's pools.
template <typename T>
PoolSlot OwnPool() {
    return {[](RecordStream& s) { return PoolOf<T>().SavePool(s); },
            [](RecordStream& s) { return PoolOf<T>().LoadPool(s); }, [] { PoolOf<T>().EncodePoolPointers(); },
            [] { PoolOf<T>().DecodePoolPointers(); }};
}

}  // namespace

void SavedObjectPools(PoolSlot out[kSavedPoolCount]) {
    const PoolSlot empty{SaveEmptyPool, LoadEmptyPool, NoPointers, NoPointers};
    out[0] = {};
    out[1] = OwnPool<TeamType>();
    out[2] = OwnPool<Team>();
    out[3] = OwnPool<Trigger>();
    out[4] = OwnPool<Aircraft>();
    out[5] = OwnPool<Anim>();
    out[6] = OwnPool<Building>();
    out[7] = OwnPool<Bullet>();
    out[8] = OwnPool<Infantry>();
    out[9] = empty;
    out[10] = empty;
    out[11] = empty;
    out[12] = OwnPool<Terrain>();
    out[13] = OwnPool<Unit>();
    out[14] = OwnPool<Factory>();
}
