#pragma once

#include "objects/coordinate.h"
#include "objects/object_pool.h"

class Aircraft;
class Building;
class GameObject;
class Infantry;
class Team;
class TeamType;
class Trigger;
class Unit;

// Targets back to what they name, through the pool registered for each kind. A target whose index
// lies past its pool's capacity, or names a free slot, gives null: a target from an event, a recording
// or a saved game may outlive its object.

// The map object of a unit, infantry, building, terrain, aircraft, projectile or animation target;
// null for every other kind (cells, templates, triggers, teams and team types among them).
inline GameObject* TargetToObject(Target target) {
    constexpr uint32_t kMapObjectKinds =
        1u << static_cast<uint32_t>(TargetKind::Unit) | 1u << static_cast<uint32_t>(TargetKind::Infantry) |
        1u << static_cast<uint32_t>(TargetKind::Building) | 1u << static_cast<uint32_t>(TargetKind::Terrain) |
        1u << static_cast<uint32_t>(TargetKind::Aircraft) |
        1u << static_cast<uint32_t>(TargetKind::Projectile) |
        1u << static_cast<uint32_t>(TargetKind::Animation);
    const TargetKind kind = TargetKindOf(target);
    if ((kMapObjectKinds >> static_cast<uint32_t>(kind) & 1) == 0) return nullptr;
    const ObjectPool* pool = PoolOfKind(kind);
    return pool != nullptr ? pool->MapObjectAt(TargetIndexOf(target)) : nullptr;
}
// The element of one pool when the kind matches exactly, else null.
Unit* TargetToUnit(Target target);
Infantry* TargetToInfantry(Target target);
Building* TargetToBuilding(Target target);
Aircraft* TargetToAircraft(Target target);
Trigger* TargetToTrigger(Target target);
Team* TargetToTeam(Target target);
TeamType* TargetToTeamType(Target target);
// The map object of the target when it is a combat object, else null.
GameObject* TargetToCombatGameObject(Target target);

// TargetToCoord (objects/target.h) with the object's DockingCoord in place of its TargetCoord.
Coordinate TargetToDockingCoord(Target target);
// The cell of TargetToCoord (an unset target gives cell 0).
CellNumber TargetToCellNumber(Target target);

// The Target of an element of the pool registered for `kind`; 0 for null or without a pool.
inline Target TargetOfPoolElement(TargetKind kind, const void* element) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (element == nullptr || pool == nullptr) return kNoTarget;
    return MakeTarget(kind, static_cast<uint32_t>(pool->PoolIndexOf(element)));
}
