/*
 * Walks a side's four kinds of forces and drops every target that now counts as allied. Only this
 * side's objects are touched, so the other side needs a call of its own.
 */
#include "world/house.h"

#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "world/house_parts.h"

// What an alliance does to the sides' forces.

void ReleaseAlliedTargets(const House& house) {
    for (TargetKind kind :
         {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft, TargetKind::Building}) {
        ForEachOwned(kind, house.Id(), [&](GameObject& object) {
            auto* combat = dynamic_cast<CombatObject*>(&object);
            if (combat == nullptr || object.IsOffMap()) return;
            GameObject* target = TargetToObject(combat->target);
            // Targets that resolve to no object, or to one that is not a combat object, stay
            // assigned.
            if (target != nullptr && target->IsCombatObject() && IsAlliedWithObject(house, target)) {
                combat->AssignTarget(kNoTarget);
            }
        });
    }
}
