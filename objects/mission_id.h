#pragma once

#include <cstdint>

// The standing orders of objects. Stored as a signed byte; 255 reads as -1, none.
enum class Mission : int8_t {
    None = -1,
    Sleep = 0,
    Attack = 1,
    Move = 2,
    Retreat = 3,
    Guard = 4,
    Sticky = 5,
    Enter = 6,
    Capture = 7,
    Harvest = 8,
    AreaGuard = 9,
    Return = 10,
    Stop = 11,
    Ambush = 12,
    Hunt = 13,
    TimedHunt = 14,
    Unload = 15,
    Sabotage = 16,
    Construction = 17,
    Selling = 18,
    Repair = 19,
    Rescue = 20,
    Missile = 21,
};
constexpr int32_t kMissionCount = 22;

// The name of a mission as scenario files write it, null for none or an id above 21.
const char* MissionName(Mission mission);
// The mission whose name equals the text, without regard to the case of ASCII letters; None for
// null or no match (a text that only begins like a name matches nothing).
Mission MissionFromName(const char* name);
