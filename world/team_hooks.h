#pragma once

#include <cstdint>

#include "objects/coordinate.h"

class CombatType;
class GameObject;

// What the teams, triggers and reinforcements need of the parts of the game above them beyond the
// sides' hooks: the tactical map's arrival cells and view, the scenario's waypoints, and what the
// aircraft types say of themselves. The game fills these at start-up; tests fill them with fakes.
// Every entry may be null.
struct TeamWorldHooks {
    // The tactical map's arrival cell for a house and source; null: the search runs over the global
    // map with the view below.
    CellNumber (*find_edge_cell)(int32_t house, int32_t source) = nullptr;
    // The tactical view: its top-left cell and its size in 1/256 cell.
    void (*tactical_view)(CellNumber& cell, int32_t& width, int32_t& height) = nullptr;
    // The cell of a scenario waypoint, -1 when it is not set.
    int32_t (*waypoint_cell)(int32_t waypoint) = nullptr;
    // Whether an aircraft type hunts on its own when it arrives (the first bit of its own flags).
    bool (*aircraft_hunts)(const CombatType& type) = nullptr;
    // The number of type ids of a kind (InfantryType, UnitType, AircraftType) that the name look-up
    // walks; null: 32.
    int32_t (*type_count)(int32_t kind) = nullptr;
};

extern TeamWorldHooks TeamHooks;

// Fills every hook that the sides, the objects, the buildings, the map and the logic pass leave for
// the teams, the triggers, the base plan and the reinforcements. The game start-up calls both.
void InstallTeamHooks();
void InstallTriggerHooks();
