/*
 * Turns a target value back into the typed object or the place it names. The typed look-ups share
 * one helper, which matches the kind before it asks that kind's pool for the element, so each cast
 * agrees with the pool that was read.
 */
#include "objects/target.h"

#include "objects/game_object.h"
#include "objects/object_pool.h"

namespace {

void* ElementOfKind(Target target, TargetKind kind) {
    // Without this test the index of another kind would pick an unrelated element of this pool,
    // and the caller's cast would give it the wrong type.
    if (TargetKindOf(target) != kind) return nullptr;
    const ObjectPool* pool = PoolOfKind(kind);
    return pool != nullptr ? pool->InUseElementAt(TargetIndexOf(target)) : nullptr;
}

}  // namespace

Unit* TargetToUnit(Target target) { return static_cast<Unit*>(ElementOfKind(target, TargetKind::Unit)); }

Infantry* TargetToInfantry(Target target) {
    return static_cast<Infantry*>(ElementOfKind(target, TargetKind::Infantry));
}

Building* TargetToBuilding(Target target) {
    return static_cast<Building*>(ElementOfKind(target, TargetKind::Building));
}

Aircraft* TargetToAircraft(Target target) {
    return static_cast<Aircraft*>(ElementOfKind(target, TargetKind::Aircraft));
}

Trigger* TargetToTrigger(Target target) {
    return static_cast<Trigger*>(ElementOfKind(target, TargetKind::Trigger));
}

Team* TargetToTeam(Target target) { return static_cast<Team*>(ElementOfKind(target, TargetKind::Team)); }

TeamType* TargetToTeamType(Target target) {
    return static_cast<TeamType*>(ElementOfKind(target, TargetKind::TeamType));
}

GameObject* TargetToCombatGameObject(Target target) {
    GameObject* object = TargetToObject(target);
    return object != nullptr && object->IsCombatObject() ? object : nullptr;
}

Coordinate TargetToDockingCoord(Target target) {
    // A result of 0 covers both an unset target and one whose object is gone.
    if (!TargetIsSet(target)) return 0;
    if (TargetKindOf(target) == TargetKind::Cell)
        return CellToCoord(static_cast<CellNumber>(TargetIndexOf(target)));
    const GameObject* object = TargetToObject(target);
    return object != nullptr ? object->DockingCoord() : 0;
}

CellNumber TargetToCellNumber(Target target) { return CoordToCell(TargetToCoord(target)); }
