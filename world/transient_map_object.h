#pragma once

#include <cstdint>
#include <new>

#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/record_stream.h"
#include "world/cell.h"

// What the map objects that live only while they write themselves into the cells (templates,
// overlays, smudges) share. Each class has a pool of a single element, sized when it is first used;
// an object put down writes its cells and deletes itself at once.

// Gives the pool its capacity the first time it is used.
template <typename T>
void SizePoolOnFirstUse(TypedPool<T>& pool, int32_t capacity) {
    if (pool.Capacity() == 0) pool.SetPoolCapacity(capacity);
}

// A new object in the pool's free element, null when it is taken.
template <typename T, typename... Args>
T* ConstructInPool(TypedPool<T>& pool, int32_t capacity, Args... args) {
    SizePoolOnFirstUse(pool, capacity);
    void* slot = pool.AllocateFromPool();
    return slot != nullptr ? ::new (slot) T(args...) : nullptr;
}

// Destroys the object and gives its element back.
template <typename T>
void DestroyInPool(TypedPool<T>& pool, T& object) {
    object.~T();
    object.active &= static_cast<uint8_t>(~1u);
    pool.FreeToPool(&object);
}

// Puts the object down at the coordinate, where it deletes itself. An object whose placement was
// refused before that (no game running, nothing to mark) is deleted here, so that it never keeps the
// pool's only element.
template <typename T>
void PutDownAndRelease(TypedPool<T>& pool, T& object, Coordinate coord) {
    const int32_t index = pool.PoolIndexOf(&object);
    object.PlaceOnMap(coord, 0);
    if (pool.SlotInUse(static_cast<uint32_t>(index))) DestroyInPool(pool, object);
}

// PutDownAndRelease with the owner that the object's placement hands on to its cells, kept in
// `placement_owner` for the placement's length and no side's again after it. False, placing nothing,
// for a null object (the pool gave no element).
template <typename T>
bool PutDownWithOwner(TypedPool<T>& pool, T* object, HouseIdByte& placement_owner, HouseId owner,
                      Coordinate coord) {
    if (object == nullptr) return false;
    placement_owner = owner;
    PutDownAndRelease(pool, *object, coord);
    placement_owner = HouseId::kNone;
    return true;
}
