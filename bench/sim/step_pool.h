#pragma once

#include <cstdint>

#include "objects/object_pool.h"

// One frame of AI for every live element of a pool, in the pool's order, as the logic pass gives it
// to the objects it lists. An element that removes itself (killed, deleted) shifts the rest down, so
// the index moves on only when the count did not drop.
template <typename T>
void StepPool(TypedPool<T>& pool) {
    for (int32_t i = 0; i < pool.LiveCount();) {
        T* object = pool.LiveObjectAt(i);
        const int32_t before = pool.LiveCount();
        object->AI();
        if (pool.LiveCount() >= before) ++i;
    }
}
