/*
 * Deletes the first match of a value from a plain array in place, keeping the others' order.
 */
#include "core/vector.h"

void RemoveFromArray(uint32_t* array, uint32_t& count, uint32_t value) {
    if (!array || (count & 0xFFFF) == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (array[i] != value) continue;
        for (uint32_t j = i + 1; j < count; ++j) array[j - 1] = array[j];
        --count;
        return;
    }
}
