/*
 * Translates between mission ids and their names through one table, in both directions.
 */
#include "objects/mission_id.h"

namespace {

// Indexed by mission id, so the order must match the enum from Sleep, 0, to Missile, 21.
constexpr const char* kMissionNames[kMissionCount] = {
    "Sleep",    "Attack",       "Move",    "Retreat", "Guard",  "Sticky",  "Enter",      "Capture",
    "Harvest",  "Area Guard",   "Return",  "Stop",    "Ambush", "Hunt",    "Timed Hunt", "Unload",
    "Sabotage", "Construction", "Selling", "Repair",  "Rescue", "Missile",
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    // Equal only if both texts ended together, so "Guard" does not match "Guard Duty".
    return *a == *b;
}

}  // namespace

const char* MissionName(Mission mission) {
    const int32_t id = static_cast<int32_t>(mission);
    // The lower bound catches None, which is -1.
    return id >= 0 && id < kMissionCount ? kMissionNames[id] : nullptr;
}

Mission MissionFromName(const char* name) {
    if (name == nullptr) return Mission::None;
    for (int32_t id = 0; id < kMissionCount; ++id) {
        if (EqualIgnoringCase(name, kMissionNames[id])) return static_cast<Mission>(id);
    }
    return Mission::None;
}
