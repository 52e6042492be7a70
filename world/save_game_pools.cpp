#include "world/save_game_pools.h"

#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "world/terrain.h"

namespace {

// A pool that no class of this game keeps between frames (overlay, smudge and template objects live
// only while they are put into cells): written empty, and a file with elements of it is refused.
bool SaveEmptyPool(RecordStream& stream) { return stream.WriteU32(0); }
bool LoadEmptyPool(RecordStream& stream) {
    uint32_t count = 1;
    return stream.ReadU32(count) && count == 0;
}

// One of this library's pools, by its global object.
template <typename T, TypedPool<T>* P>
PoolSlot OwnPool() {
    return {[](RecordStream& s) { return P->SavePool(s); }, [](RecordStream& s) { return P->LoadPool(s); },
            [] { P->EncodePoolPointers(); }, [] { P->DecodePoolPointers(); }};
}

PoolSlot HookedPool(const SavedPoolHooks& hooks) {
    return {hooks.save != nullptr ? hooks.save : SaveEmptyPool,
            hooks.load != nullptr ? hooks.load : LoadEmptyPool, hooks.encode, hooks.decode};
}

// A pool of this library gets the capacity of its row before it is reset.
template <typename T>
void ResetOwnPool(TypedPool<T>& pool, const char* name) {
    if (pool.Capacity() == 0) {
        if (const PoolLayout* layout = PoolLayoutOf(name)) pool.SetPoolCapacity(layout->capacity);
    }
    pool.ResetPool();
}

}  // namespace

void SavedObjectPools(PoolSlot out[kSavedPoolCount]) {
    const PoolSlot empty{SaveEmptyPool, LoadEmptyPool, nullptr, nullptr};
    out[0] = {};
    out[1] = HookedPool(SaveGameHooks.team_types);
    out[2] = HookedPool(SaveGameHooks.teams);
    out[3] = HookedPool(SaveGameHooks.triggers);
    out[4] = HookedPool(SaveGameHooks.aircraft);
    out[5] = OwnPool<Anim, &AnimPool>();
    out[6] = OwnPool<Building, &BuildingPool>();
    out[7] = OwnPool<Bullet, &BulletPool>();
    out[8] = OwnPool<Infantry, &InfantryPool>();
    out[9] = empty;
    out[10] = empty;
    out[11] = empty;
    out[12] = OwnPool<Terrain, &TerrainPool>();
    out[13] = HookedPool(SaveGameHooks.units);
    out[14] = OwnPool<Factory, &FactoryPool>();
}

void ResetObjectPools() {
    ResetOwnPool(AnimPool, "Anim");
    ResetOwnPool(BuildingPool, "Building");
    ResetOwnPool(BulletPool, "Bullet");
    ResetOwnPool(InfantryPool, "Infantry");
    ResetOwnPool(TerrainPool, "Terrain");
    ResetFactoryPool();
    for (const SavedPoolHooks* hooks :
         {&SaveGameHooks.team_types, &SaveGameHooks.teams, &SaveGameHooks.triggers, &SaveGameHooks.aircraft,
          &SaveGameHooks.units}) {
        if (hooks->reset != nullptr) hooks->reset();
    }
}
