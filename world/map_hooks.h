#pragma once

#include <cstdint>
#include <vector>

#include "objects/coordinate.h"

class GameObject;
class Trigger;

// What the map needs of the parts of the game built above or beside it: the display (shape drawing,
// radar icons, fade tables, the pending placement), the sides, animations, explosions and triggers.
// The game fills these at start-up; tests fill them with recording fakes. Every entry may be null:
// the map then does without (no drawing, no house, no animation).
struct MapServices {
    // Display.
    void (*drawShape)(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window,
                      uint32_t flags, const uint8_t* fade, const uint8_t* ghost) = nullptr;
    std::vector<uint8_t> (*buildRadarIcons)(const uint8_t* shape, int32_t first, int32_t count) = nullptr;
    const uint8_t* (*fadeTable)(const char* name) = nullptr;  // "LIGHT", "UNITS"
    bool (*placementPending)() = nullptr;
    const uint8_t* (*placementIcons)() = nullptr;
    const uint8_t* (*flagShape)() = nullptr;  // FLAGFLY.SHP
    int32_t (*speedScaledDelay)(int32_t delay) = nullptr;

    // Sides, by house id (0-9 the houses of a scenario).
    const uint8_t* (*houseRemap)(int8_t house) = nullptr;

    // Objects beyond the map's own.
    void (*playAnim)(int32_t anim, Coordinate coord) = nullptr;
    void (*explosionDamage)(Coordinate coord, int32_t damage, GameObject* source, int32_t warhead) = nullptr;
    Trigger* (*findTrigger)(const char* name) = nullptr;
    void (*raiseTriggerHolders)(Trigger* trigger) = nullptr;  // one more object carries it
};

extern MapServices MapHooks;

// The text window of the tactical view, which cell and object drawing clip to.
constexpr int32_t kTacticalWindow = 2;
