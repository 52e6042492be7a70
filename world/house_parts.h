#pragma once

#include <cstdint>

#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "objects/target.h"

// What the sources of the sides that act on their objects share among themselves.

// Visits every live object of a pool kind that a side owns.
template <typename Visit>
void ForEachOwned(TargetKind kind, HouseId owner, Visit visit) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* object = pool->LiveMapObjectAt(i);
        if (object != nullptr && object->IsActive() && object->Owner() == owner) visit(*object);
    }
}

// The census asks this of every object each frame: a combat object's type is always a combat type,
// so only other objects need the checked cast.
inline const CombatType* CombatTypeOf(const GameObject& object) {
    if (object.IsCombatObject()) return static_cast<const CombatObject&>(object).CombatTypeOf();
    return dynamic_cast<const CombatType*>(object.TypeOf());
}
