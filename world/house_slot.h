#pragma once

#include <cstdint>

// A side's slot in the pool of the sides. The events name the side that gives them by its slot, the
// objects and the build rules name a side by its HouseType id (world/house_type.h); the two numbers
// need not agree, so the slot has a type of its own. kNone names no side.
enum class HouseSlot : int32_t { kNone = -1 };

// The slot's number, for a table indexed by slot and for the events' own checks of range.
constexpr int32_t SlotNumber(HouseSlot slot) { return static_cast<int32_t>(slot); }
