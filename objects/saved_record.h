#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/object_pool.h"

// Range checks that the readers of saved-game records share. A file is outside input: every value
// that later indexes a table or a pool is checked when its record is read, and a record that fails is
// refused as a whole.

// True for no target, a cell, or an object kind whose pool is registered with the index below its
// capacity. Kinds past the last one, and a kind 0 with an index, are refused.
inline bool RecordTargetInRange(Target target) {
    if (target == kNoTarget) return true;
    const TargetKind kind = TargetKindOf(target);
    if (kind == TargetKind::None || kind > TargetKind::TeamType) return false;
    if (kind == TargetKind::Cell) return true;
    const ObjectPool* pool = PoolOfKind(kind);
    return pool != nullptr && TargetIndexOf(target) < static_cast<uint32_t>(pool->Capacity());
}

// True for no target or a target of the given kind that is in range.
inline bool RecordTargetOfKind(Target target, TargetKind kind) {
    return target == kNoTarget || (TargetKindOf(target) == kind && RecordTargetInRange(target));
}

// The house ids a record may name: -1 (none) and the slots of the House pool.
inline bool RecordHouseInRange(int32_t house) { return house >= -1 && house < kPoolLayouts[14].capacity; }
