#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/object_kind.h"

class CombatType;
class GameObject;
struct House;

// What the sides and teams look up in the type tables of the concrete classes. The game fills it at
// start-up; the sides' and teams' tests fill it with types of their own. Left null, a type look-up
// finds no type.
struct HouseWorldHooks {
    // The type tables: the combat type of a kind (InfantryType, UnitType, AircraftType, BuildingType)
    // by id, null none.
    const CombatType* (*type_of)(ObjectKind kind, int32_t id) = nullptr;
};

extern HouseWorldHooks HouseHooks;
