#pragma once

#include <cstdint>

#include "objects/coordinate.h"

class GameObject;
class Trigger;

// What the object roots need of the cell map, the draw layers, the sides, the triggers, the combat
// tables and the display. Those parts fill the hooks at start-up; a hook left empty does nothing
// (damage stays unchanged, there is no local player, no pixel position).
struct ObjectWorldHooks {
    // The cell map: the object's overlap marks in the cells of its overlap list around a cell, and the
    // threat value spread into the other houses' threat maps.
    void (*put_overlap_footprint)(GameObject& object, CellNumber cell) = nullptr;
    void (*lift_overlap_footprint)(GameObject& object, CellNumber cell) = nullptr;
    void (*adjust_threat_near_cell)(CellNumber cell, int32_t threat, int32_t house) = nullptr;

    // The draw layers (0 ground, kept sorted; 1 surface; 2 air) and the logic list.
    void (*submit_to_layer)(int32_t layer, GameObject& object) = nullptr;
    void (*remove_from_layer)(int32_t layer, GameObject& object) = nullptr;
    void (*add_to_logic_list)(GameObject& object) = nullptr;
    void (*remove_from_logic_list)(GameObject& object) = nullptr;

    // The houses and teams: the local player's house id (-1 none), and the teams' own detach routine.
    int32_t (*player_house)() = nullptr;
    void (*teams_detach)(Target target, bool all) = nullptr;
    // Trips the trigger with its "Attacked" event for the object.
    void (*trigger_attacked)(Trigger& trigger, GameObject& object) = nullptr;

    // The damage a warhead does to an armour class at a distance.
    int32_t (*modify_damage)(int32_t damage, int32_t warhead, int32_t armour, int32_t distance) = nullptr;

    // The display: a redraw at the next render (not a complete one); the pixel position of a
    // coordinate in the tactical view (false when it lies too far outside); whether the local player
    // has been defeated in a multiplayer game (then every object is drawn every time); the planned
    // path of a selected object.
    void (*request_redraw)() = nullptr;
    bool (*coord_to_pixel)(Coordinate coord, int32_t& x, int32_t& y) = nullptr;
    bool (*player_defeated_in_multiplayer)() = nullptr;
    void (*draw_planned_path)(GameObject& object) = nullptr;
};

extern ObjectWorldHooks ObjectHooks;

// The local player's house id through the hook, -1 without one.
int32_t LocalPlayerHouse();
