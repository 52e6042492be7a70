#pragma once

#include <cstdint>

#include "objects/combat_type.h"
#include "objects/object_kind.h"
#include "world/cell_map.h"

// What the sources of the reinforcements share among themselves: the entry cells and the temporary
// team types (world/reinforce.cpp) and the delivery (world/reinforce_delivery.cpp).

inline bool IsKind(const CombatType* type, ObjectKind kind, int32_t id) {
    return type != nullptr && type->Kind() == kind && type->id == id;
}

// The playable map's edges and size; all 0 without a map.
inline int32_t MapLeft() { return GameMap != nullptr ? GameMap->MapX() : 0; }
inline int32_t MapTop() { return GameMap != nullptr ? GameMap->MapY() : 0; }
inline int32_t MapWidth() { return GameMap != nullptr ? GameMap->MapWidth() : 0; }
inline int32_t MapHeight() { return GameMap != nullptr ? GameMap->MapHeight() : 0; }
