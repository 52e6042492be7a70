#pragma once

#include <cstdint>

#include "objects/object_kind.h"

class CombatType;

// The combat type of a kind (an object kind or its type kind: infantry, vehicles, aircraft,
// buildings) and id; null for any other kind or an id outside the kind's table.
const CombatType* CombatTypeOfKind(ObjectKind kind, int32_t id);
