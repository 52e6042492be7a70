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

// What firing needs to know of a projectile type.
struct ProjectileTraits {
    bool homing = false;         // flag 4
    bool dropping = false;       // flag 8
    bool no_flash = false;       // flag 0x80: the shot does not show the firer's firing frame
    bool anti_aircraft = false;  // it can hit an airborne aircraft
    int32_t warhead = -1;
};

// One shot: the projectile is made from its pool, given its target, firer and strength, and placed at
// the launch point facing the launch facing. The result is the placed projectile, null when none was
// free or placing failed (then it has been deleted).
struct ProjectileLaunch {
    int32_t type;
    CombatObject* firer;
    int32_t strength;
    Target target;
    Coordinate launch;
    Facing facing;
    bool on_the_move;  // the firer was driving while the game option for it is on
};

// Trigger events the combat level springs.
enum class TriggerEvent : int32_t { Captured = 0, Discovered = 1, Attacked = 2, Destroyed = 3 };

struct CombatWorldHooks {
    // Sides, by house id.
    bool (*houses_allied)(int32_t a, int32_t b) = nullptr;
    bool (*house_is_human)(int32_t house) = nullptr;
    // The side type that the house acts as (2 the neutral side), -1 none.
    int32_t (*house_side)(int32_t house) = nullptr;
    bool (*house_defeated)(int32_t house) = nullptr;
    int32_t (*house_money)(int32_t house) = nullptr;
    void (*house_spend)(int32_t house, int32_t credits) = nullptr;
    bool (*house_owns_building_type)(int32_t house, int32_t building_type) = nullptr;
    // The owner was discovered by the player.
    void (*house_discovered_by_player)(int32_t house) = nullptr;
    // A loss: the victim's house counts a lost unit (vehicle, infantry, aircraft) or building (when
    // `counts`), and the killer's house, when there is one, a destroyed one of the victim's house.
    void (*house_record_loss)(int32_t victim_house, int32_t killer_house, bool building,
                              bool counts) = nullptr;
    // A capture: the new owner counts the object among those it destroyed of the old owner.
    void (*house_record_capture)(int32_t new_house, int32_t old_house, bool building) = nullptr;
    void (*house_set_last_killer)(int32_t house, int32_t killer_house) = nullptr;
    // The scenario's build level.
    int32_t (*build_level)() = nullptr;
    // Teams whose type's priority is below the given one free their members.
    void (*disband_teams_below_priority)(int32_t priority) = nullptr;

    // Projectiles and animations.
    bool (*projectile_traits)(int32_t type, ProjectileTraits& traits) = nullptr;
    GameObject* (*launch_projectile)(const ProjectileLaunch& launch) = nullptr;
    // An animation at a coordinate, attached to the object (delay 0, one loop).

    // The logic list: the objects whose AI runs each frame.
    int32_t (*logic_count)() = nullptr;
    GameObject* (*logic_at)(int32_t index) = nullptr;

    // The map as the player sees it.
    bool (*cell_visible_to_player)(CellNumber cell) = nullptr;
    bool (*cell_mapped_for_player)(CellNumber cell) = nullptr;
    void (*reveal_around_for_player)(CellNumber cell, int32_t radius) = nullptr;

    // A player's order as a MEGAMISSION event; false when the outgoing list is full.
    bool (*queue_mission_event)(Target object, Mission mission, Target target, Target destination) = nullptr;
    void (*trip_trigger)(Trigger& trigger, TriggerEvent event, GameObject& object) = nullptr;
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

// The hooks through their defaults.
bool HousesAllied(int32_t a, int32_t b);
bool HouseIsHuman(int32_t house);
