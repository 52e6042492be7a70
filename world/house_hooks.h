#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/object_kind.h"

class CombatType;
class GameObject;
struct House;

// What the sides need of the parts of the game built beside and above them: the type tables of the
// concrete classes, the teams and triggers, the reinforcements, the sidebar, radar, message list and
// speech. The game fills these at start-up; tests fill them with recording fakes. A hook left null
// does nothing (a type look-up then finds no type, a team pick finds none).
struct HouseWorldHooks {
    // The type tables: the combat type of a kind (InfantryType, UnitType, AircraftType, BuildingType)
    // by id, null none.
    const CombatType* (*type_of)(ObjectKind kind, int32_t id) = nullptr;

    // A formatted text of the strings file added to the on-screen message list, in a side's colour.
    void (*add_message)(int32_t text, const char* first, const char* second, int32_t color, int32_t style,
                        int32_t ticks) = nullptr;
    void (*request_redraw)(bool complete) = nullptr;

    // The radar: its state (0 off, 1 on, 2 absent) and the Activate call (0 off, 1 on, 4 reset).
    int32_t (*radar_state)() = nullptr;
    void (*radar_activate)(int32_t control) = nullptr;
    // The tactical map: sell mode on; switch it off; the placement cursor and the pending placement
    // cleared; the special-targeting cursor bits cleared.
    bool (*sell_mode_on)() = nullptr;
    void (*sell_mode_off)() = nullptr;
    void (*clear_placement)() = nullptr;
    void (*clear_special_targeting)() = nullptr;
    // The local player enters the observer state of a defeated multiplayer side.
    void (*enter_observer)() = nullptr;
    // The game's end with the multiplayer score rows (the game flow's).
    void (*end_multiplayer_game)(bool player_won) = nullptr;

    // Teams and triggers. The TeamType a side should create (null none); a team made from it.
    void* (*pick_team_type)(House& house, uint32_t unit_census, uint32_t infantry_census,
                            bool alerted) = nullptr;
    void (*create_team)(void* team_type) = nullptr;
    // The side's triggers and team types deleted (with their teams) before the side goes.
    void (*delete_house_triggers_and_teams)(House& house) = nullptr;
    // Adds to `weights` (one per type id of the kind) what the side's live teams and its autocreate
    // team types need, for PickAiProduction.
    void (*team_needs)(const House& house, ObjectKind kind, int32_t* weights, int32_t count) = nullptr;
    // The first base-plan building that is not standing, -1 none.
    int32_t (*next_base_plan_building)() = nullptr;

    // Reinforcements and special-weapon deliveries.
    void (*create_airstrike)(House& house, int32_t count, CellNumber cell) = nullptr;
    void (*ion_blast)(House& house, CellNumber cell) = nullptr;
    // The side's first live temple starts its missile at the cell; false when it has none.
    bool (*launch_from_temple)(House& house, CellNumber cell) = nullptr;
};

extern HouseWorldHooks HouseHooks;

// Fills the hooks of the logic pass, the combat level and the object roots that the sides provide.
void InstallHouseHooks();
