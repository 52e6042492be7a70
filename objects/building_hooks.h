#pragma once

#include <cstdint>

#include "objects/coordinate.h"

class CombatObject;
class GameObject;
class Trigger;
struct Factory;

// What the buildings need of the sides, the factories, the other object classes and triggers
// beyond what the combat level's hooks give. The game fills these at start-up; tests fill them with
// recording fakes. Every entry may be null: the building then does without.
struct BuildingWorldHooks {
    // Objects of the other classes: a new, unplaced unit (kind 4), infantry (2) or aircraft (6) of a
    // type for a house; null when its pool is full.
    CombatObject* (*make_object)(int32_t kind, int32_t type, int32_t house) = nullptr;
    // A temporary team of a cargo plane carrying an object of the product's kind and type to unload
    // at the building; false when it could not be sent.
    bool (*send_air_delivery)(int32_t house, int32_t kind, int32_t type, Target building) = nullptr;
    // The aircraft is put down: its altitude becomes 0.
    void (*land_aircraft)(CombatObject& aircraft) = nullptr;
    // An animation by name at a coordinate (delay, loops), attached to the object when given.
    void (*anim)(const char* name, Coordinate coord, int32_t delay, int32_t loops, GameObject* to) = nullptr;
    // The obelisk's beam between two points.
    void (*laser_beam)(Coordinate from, Coordinate to) = nullptr;

    // Triggers by name, and one more object attached to a trigger.
    Trigger* (*find_trigger)(const char* name) = nullptr;
    void (*trigger_attached)(Trigger& trigger) = nullptr;

    // A harvester unloads one bale: the value to store, 0 when it carries nothing more.
    int32_t (*offload_bale)(CombatObject& harvester) = nullptr;
    bool (*carries_mineral)(const CombatObject& harvester) = nullptr;
    // A vehicle drives along a turn track toward the centre of a cell at a speed.
    void (*drive_track)(CombatObject& vehicle, int32_t track, CellNumber cell, int32_t speed) = nullptr;
    // The next node of the computer house's base plan for a building type: its cell; false when none.
    bool (*next_base_plan_node)(int32_t house, int32_t type, CellNumber& cell) = nullptr;
};

extern BuildingWorldHooks BuildingHooks;
