#pragma once

#include <cstdint>

#include "objects/object_type.h"
#include "objects/weapons.h"

// The level of the type tree shared by everything that fights: vehicle, aircraft, building and
// infantry types. It holds what every combatant needs: sight, price, build levels and prerequisites,
// owners, speed, ammunition, the two weapons, and the threat rating of the primary weapon.

// The combat flag bits.
namespace CombatTypeFlag {
constexpr uint16_t kSelectsFirst = 1u << 0;  // goes to the head of the selection list
constexpr uint16_t kDetector = 1u << 1;      // reveals cloaked objects that stand next to it
constexpr uint16_t kGenericName = 1u << 2;   // shows a generic display name
constexpr uint16_t kTheaterShape = 1u << 3;  // its shape is loaded again for each theater
constexpr uint16_t kTurret = 1u << 4;        //
constexpr uint16_t kDoubleShot = 1u << 5;    // fires twice with a short pause, then rearms fully
constexpr uint16_t kRepairable = 1u << 6;    //
constexpr uint16_t kBuildable = 1u << 7;     // offered for production
constexpr uint16_t kCrew = 1u << 8;          // a destroyed vehicle of the type leaves a survivor
constexpr uint16_t kTransporter = 1u << 9;   // carries passengers
}  // namespace CombatTypeFlag

// The table values of a combat type beyond those of the object level.
struct CombatTraits {
    int8_t id;  // the type's own id in its class's table
    uint16_t flags;
    int32_t sight;           // cells revealed around the object
    int32_t cost;            // credits
    uint8_t scenario_level;  // lowest single-player build level
    uint8_t tech_level;      // the same for multiplayer; 99 never
    int32_t prerequisites;   // one bit per building type the side must own
    int32_t target_value;    // added to the object's worth as a target
    uint8_t speed;
    int32_t max_ammo;  // -1 unlimited
    uint16_t owners;   // one bit per side type that may own it
    int8_t primary;    // weapon ids, kNoWeapon none
    int8_t secondary;
};

constexpr int32_t kTransporterPassengers = 5;
constexpr uint8_t kNeverBuilt = 99;

class CombatType : public ObjectType {
  public:
    // The object-level values (every combat type runs an AI step each frame, whatever `object_traits`
    // says of it), then the table values.
    CombatType(int32_t full_name, const char* ini_name, const ObjectTypeTraits& object_traits,
               uint16_t max_strength, uint8_t armour, const CombatTraits& traits);

    uint32_t OwnerMask() const override { return owners; }
    int32_t Cost() const override { return cost; }
    // Production time units for the factory; see BuildTimeFor.
    int32_t BuildTime(HouseId house) const override;
    const void* IconShape() const override { return icon; }
    bool SelectsFirst() const override { return HasCombatFlag(CombatTypeFlag::kSelectsFirst); }

    virtual int32_t OwnCost() const { return cost; }
    virtual int32_t MaxPassengers() const {
        return HasCombatFlag(CombatTypeFlag::kTransporter) ? kTransporterPassengers : 0;
    }
    virtual int32_t RepairCost() const { return 0; }
    virtual int32_t RepairStep() const { return 0; }

    // What target choice and range tests ask of the concrete types; the defaults fit a type that has
    // none of these.
    // A building type's footprint in cells.
    virtual void FootprintCells(int32_t& width, int32_t& height) const {
        width = 0;
        height = 0;
    }
    // A vehicle type that harvests.
    virtual bool IsHarvester() const { return false; }
    // A building type's storage value (mineral it holds).
    virtual int32_t Storage() const { return 0; }
    // A building type's own flag bits (1 and 5 are read by target choice).
    virtual uint8_t BuildingFlags() const { return 0; }

    bool HasCombatFlag(uint16_t flag) const { return (combat_flags & flag) != 0; }
    bool HasPrimaryWeapon() const { return primary != kNoWeapon; }
    const WeaponInfo* Weapon(int32_t slot) const { return WeaponAt(slot == 0 ? primary : secondary); }

    int8_t id;
    uint16_t combat_flags;
    int32_t sight;
    int32_t cost;
    uint8_t scenario_level;
    uint8_t tech_level;
    int32_t prerequisites;
    int32_t threat;  // from the primary weapon, at construction
    int32_t target_value;
    uint8_t speed;
    int32_t max_ammo;
    uint16_t owners;
    const void* icon = nullptr;  // the sidebar icon, once the shapes are loaded
    int8_t primary;
    int8_t secondary;
};

// Building type flag bits read by target choice.
constexpr uint8_t kBuildingFlagBit1 = 1u << 1;
constexpr uint8_t kBuildingFlagBit5 = 1u << 5;
