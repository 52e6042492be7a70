#pragma once

#include "objects/coordinate.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/target_pools.h"

// Targets looked up for their place as well as their object, which needs the game object's interface;
// what names the objects alone stands in objects/target_pools.h.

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
