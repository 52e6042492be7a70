#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/mission_id.h"

class GameObject;
class CombatObject;
class Trigger;

// What the combat level needs of the parts of the game built beside or above it: the sides, the
// projectiles and animations, the event queue, triggers, the radar and the shape drawer. The
// game fills these at start-up; tests fill them with recording fakes. Every entry may be null: the
// combat level then does without (no side is allied or human, no projectile is made).

struct CombatWorldHooks {
    // The radar redraws its multiplayer player list when it shows it.
    void (*radar_kills_changed)() = nullptr;

    // The shape drawer: one frame at (x, y) of a text window, with the frame blitter's flags.
    void (*draw_shape)(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window,
                       uint32_t flags, const uint8_t* fade, const uint8_t* ghost) = nullptr;
    // The theater's fade tables by name ("SHADE", "UNITS") and the house colour remap.
    const uint8_t* (*fade_table)(const char* name) = nullptr;
    const uint8_t* (*house_remap)(int32_t house, bool flash) = nullptr;
    // The modifier keys held (Ctrl, Alt, Shift); the keyboard's state when null.
    bool (*key_held)(int32_t key) = nullptr;
};

extern CombatWorldHooks CombatHooks;
