#pragma once

#include "objects/coordinate.h"
#include "objects/game_object.h"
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

// A target looked up once for the checks that read both its object and its place: the object
// TargetToObject gives (null for a cell) and the coordinate TargetToCoord gives.
struct AimedTarget {
    Target target = kNoTarget;
    GameObject* object = nullptr;
    Coordinate coord = 0;
};
inline AimedTarget LookUpTarget(Target target) {
    AimedTarget aimed;
    aimed.target = target;
    if (!TargetIsSet(target)) return aimed;
    if (TargetKindOf(target) == TargetKind::Cell) {
        aimed.coord = CellToCoord(static_cast<CellNumber>(TargetIndexOf(target)));
        return aimed;
    }
    aimed.object = TargetToObject(target);
    if (aimed.object != nullptr) aimed.coord = aimed.object->TargetCoord();
    return aimed;
}

// LookUpTarget for a target of `kind` while `pool` is the pool that kind resolves through: the same
// object and place, read through the pool's own class, so that a final class's target coordinate is a
// direct call and the pool's cast is no call at all. False, with `aimed` untouched, for any other
// target or pool.
template <typename T>
[[gnu::always_inline]] inline bool LookUpTargetIn(TypedPool<T>& pool, TargetKind kind, Target target,
                                                  AimedTarget& aimed) {
    if (TargetKindOf(target) != kind || PoolOfKind(kind) != &pool) return false;
    aimed = AimedTarget{};
    aimed.target = target;
    if (T* object = pool.ObjectAtIndex(TargetIndexOf(target))) {
        aimed.object = object;
        aimed.coord = object->TargetCoord();
    }
    return true;
}

// A pool with the kind of target that resolves through it, for LookUpTargetThrough.
template <typename T>
struct KindPool {
    TypedPool<T>& pool;
    TargetKind kind;
};

// LookUpTarget for a frame whose targets are nearly all of a few classes: read through those classes'
// own pools first (LookUpTargetIn), in the order given, and through the general look-up otherwise.
template <typename... T>
[[gnu::always_inline]] inline AimedTarget LookUpTargetThrough(Target target, const KindPool<T>&... pools) {
    AimedTarget aimed;
    if ((LookUpTargetIn(pools.pool, pools.kind, target, aimed) || ...)) return aimed;
    return LookUpTarget(target);
}

// 0 when the target is not set; a cell's centre; otherwise the object's TargetCoord (or DockingCoord),
// 0 when there is no object.
inline Coordinate TargetToCoord(Target target) { return LookUpTarget(target).coord; }
Coordinate TargetToDockingCoord(Target target);
// The cell of TargetToCoord (an unset target gives cell 0).
CellNumber TargetToCellNumber(Target target);

// The Target of an element of the pool registered for `kind`; 0 for null or without a pool.
inline Target TargetOfPoolElement(TargetKind kind, const void* element) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (element == nullptr || pool == nullptr) return kNoTarget;
    return MakeTarget(kind, static_cast<uint32_t>(pool->PoolIndexOf(element)));
}
