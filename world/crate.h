#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "world/house_id.h"

class GameObject;

// Crate outcomes.
enum class CrateOutcome : int32_t {
    Money = 0,
    Unit = 1,
    NuclearBlast = 2,
    IonBlast = 3,
    NuclearMissile = 4,
    IonCannon = 5,
    Airstrike = 6,
    Heal = 7,
    Cloak = 8,
    Explosions = 9,
    Napalm = 10,
    Squad = 11,
    Visceroid = 12,
    Darkness = 13,
    Reveal = 14,
};

// The outcome a wooden crate gives the taker's house (the draws of the random generator included).
CrateOutcome ChooseCrateOutcome(HouseId house, const GameObject* taker);
// The unit type a free-unit crate gives the house (the draws of the random generator included); -1
// when no unit type fits it.
int32_t CrateUnitType(HouseId house);

// A mover heading into a cell takes the crate lying there. False when it must not drive on: what the
// crate gave stands in the cell, or the crate's explosions destroyed the mover. Taking a crate makes
// units and blasts, so it is defined above the object classes (world/crate_pickup.cpp).
bool ApplyCrateInCell(CellNumber cell, GameObject& object);
