#pragma once

#include <cstdint>

#include "objects/object_pool.h"

// Walks over every live object of a class that run each frame (the census, a dying object's detach)
// visit the game's own typed pool directly, with no virtual call to reach an element. A test may
// register a pool of its own for a kind; the walk then goes through whatever pool answers for it.

// Visits, in live-list order, each live element of `pool` as a T. The count is read again before each
// visit, as the untyped walks do, so a visit may free or take elements. False (nothing visited) when
// `pool` is not the pool that targets of `kind` resolve through.
template <typename T, typename Visit>
bool ForEachInGamePool(const TypedPool<T>& pool, TargetKind kind, Visit visit) {
    if (PoolOfKind(kind) != &pool) return false;
    for (int32_t i = 0; i < pool.LiveCount(); ++i) {
        if (T* object = pool.LiveObjectAt(i)) visit(*object);
    }
    return true;
}

// The same walk for a visit made only to the elements that `wanted` (which changes nothing) picks:
// the live list is read again only after a visit, so the elements passed over cost only the test.
template <typename T, typename Wanted, typename Visit, typename Passed>
bool ForEachWantedInGamePool(const TypedPool<T>& pool, TargetKind kind, Wanted wanted, Visit visit,
                             Passed passed) {
    if (PoolOfKind(kind) != &pool) return false;
    T* const* objects = pool.LiveObjects();
    int32_t count = pool.LiveCount();
    for (int32_t i = 0; i < count; ++i) {
        T& object = *objects[i];
        if (!wanted(object)) {
            passed(object);
            continue;
        }
        visit(object);
        objects = pool.LiveObjects();
        count = pool.LiveCount();
    }
    return true;
}

// The same walk for a visit that takes and frees no element of the pool: the live list is read once.
template <typename T, typename Visit>
bool ForEachInSteadyGamePool(const TypedPool<T>& pool, TargetKind kind, Visit visit) {
    if (PoolOfKind(kind) != &pool) return false;
    T* const* const objects = pool.LiveObjects();
    const int32_t count = pool.LiveCount();
    for (int32_t i = 0; i < count; ++i) visit(*objects[i]);
    return true;
}
