#include "world/save_game_pools.h"

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/objects_state.h"
#include "objects/unit.h"
#include "world/map_state.h"
#include "world/plans_state.h"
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
bool NoReferences() { return true; }

// One of this library's pools: a member of its level's state for the game.
template <auto& State, auto Member>
PoolSlot OwnPool() {
    return {[](RecordStream& s) { return (State.*Member).SavePool(s); },
            [](RecordStream& s) { return (State.*Member).LoadPool(s); },
            [] { (State.*Member).EncodePoolPointers(); }, [] { (State.*Member).DecodePoolPointers(); },
            [] { return (State.*Member).ReferencesSound(); }};
}

}  // namespace

void SavedObjectPools(PoolSlot out[kSavedPoolCount]) {
    const PoolSlot empty{SaveEmptyPool, LoadEmptyPool, NoPointers, NoPointers, NoReferences};
    out[0] = {};
    out[1] = OwnPool<ThePlans, &PlansState::team_types>();
    out[2] = OwnPool<ThePlans, &PlansState::teams>();
    out[3] = OwnPool<ThePlans, &PlansState::triggers>();
    out[4] = OwnPool<TheObjects, &ObjectsState::aircraft>();
    out[5] = OwnPool<TheObjects, &ObjectsState::anims>();
    out[6] = OwnPool<TheObjects, &ObjectsState::buildings>();
    out[7] = OwnPool<TheObjects, &ObjectsState::bullets>();
    out[8] = OwnPool<TheObjects, &ObjectsState::infantry>();
    out[9] = empty;
    out[10] = empty;
    out[11] = empty;
    out[12] = OwnPool<TheMap, &MapState::terrain>();
    out[13] = OwnPool<TheObjects, &ObjectsState::units>();
    out[14] = OwnPool<TheObjects, &ObjectsState::factories>();
}
