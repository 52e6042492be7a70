#pragma once

#include <cstdint>

#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "objects/target.h"

// What the sources of the sides share among themselves.

class House;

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

// A text of the strings file with the side's name (and a second name) put in, added to the on-screen
// message list in the side's colour.
void SideMessage(int32_t text, const House& house, const char* second, int32_t ticks);
