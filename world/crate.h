#pragma once

#include <cstdint>

#include "objects/coordinate.h"

class GameObject;

// What a crate needs of the sides, the unit types, the special weapons, the sidebar, the logic pass
// and the display, by house (an owner's HouseType id). The game fills these; an empty entry answers
// no, zero or nothing.
struct UnitTypeFacts {
    bool exists;
    uint8_t ownFlags;    // bit 0: a tracked or wheeled vehicle
    uint32_t ownerMask;  // one bit per house type
    int32_t techLevel;
};

struct CrateServices {
    int32_t (*buildingCount)(int8_t house) = nullptr;
    bool (*ownsBuilding)(int8_t house, int32_t buildingType) = nullptr;
    bool (*ownsUnit)(int8_t house, int32_t unitType) = nullptr;
    int32_t (*credits)(int8_t house) = nullptr;
    void (*giveCredits)(int8_t house, int32_t amount) = nullptr;
    int32_t (*buildingCost)(int32_t buildingType) = nullptr;
    bool (*mapRevealed)(int8_t house) = nullptr;
    void (*setMapRevealed)(int8_t house) = nullptr;
    // Special weapons: 1 ion cannon, 2 nuclear missile, 3 airstrike.
    bool (*hasCharge)(int8_t house, int32_t weapon) = nullptr;
    bool (*enableOneShotCharge)(int8_t house, int32_t weapon) = nullptr;
    void (*addWeaponToSidebar)(int32_t weapon) = nullptr;
    void (*gainNukePiece)(int8_t house) = nullptr;  // the next missing piece
    bool (*multiplayerBases)() = nullptr;
    int32_t (*buildLevel)() = nullptr;
    UnitTypeFacts (*unitType)(int32_t id) = nullptr;
    // A new unit of the type for the house, not yet placed; null when none could be made.
    GameObject* (*createUnit)(int32_t unitType, int8_t house) = nullptr;
    void (*deleteObject)(GameObject* object) = nullptr;
    bool (*createInfantry)(int32_t infantryType, int8_t house, CellNumber cell) = nullptr;
    // Every object of the logic list owned by the house back to its type's full strength.
    void (*healHouse)(int8_t house) = nullptr;
    bool (*isCloakable)(const GameObject* object) = nullptr;
    // Every combat object of the ground layer within the distance of the coordinate becomes cloakable.
    void (*cloakNear)(Coordinate coord, int32_t distance) = nullptr;
    // Every combat object of the player in the ground layer looks around again.
    void (*playerLooksAround)() = nullptr;
    bool (*crateTimerRunning)() = nullptr;
    void (*startCrateTimer)() = nullptr;  // start this frame, duration 1
};

extern CrateServices CrateHooks;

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
CrateOutcome ChooseCrateOutcome(int8_t house, const GameObject* taker);
