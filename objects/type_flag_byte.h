#pragma once

#include <cstdint>

#include "objects/object_type.h"

// The traits of an object flag byte as the type tables store it, laid out as ObjectType::flags.
inline ObjectTypeTraits TraitsOfFlagByte(uint8_t bits) {
    return {.crushable = (bits & ObjectTypeFlag::kCrushable) != 0,
            .stored_bit1 = (bits & ObjectTypeFlag::kStoredBit1) != 0,
            .selectable = (bits & ObjectTypeFlag::kSelectable) != 0,
            .targetable = (bits & ObjectTypeFlag::kTargetable) != 0,
            .stored_bit4 = (bits & ObjectTypeFlag::kStoredBit4) != 0,
            .indestructible = (bits & ObjectTypeFlag::kIndestructible) != 0,
            .flammable = (bits & ObjectTypeFlag::kFlammable) != 0,
            .runs_ai = (bits & ObjectTypeFlag::kRunsAI) != 0};
}
