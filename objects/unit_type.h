#pragma once

#include <array>
#include <cstdint>

#include "objects/combat_type.h"

class Building;

// The static records of the ground vehicles (with the two water craft and the four creatures): the
// combat values of each, its own behaviour flags, how it moves and turns, the animation it leaves
// when it dies and the size of its picture.

constexpr int32_t kUnitTypeCount = 22;

// The unit type ids the code treats apart.
namespace UnitTypeId {
constexpr int32_t kHeavyTank = 0;
constexpr int32_t kMediumTank = 1;
constexpr int32_t kLightTank = 2;
constexpr int32_t kStealthTank = 3;
constexpr int32_t kFlameTank = 4;
constexpr int32_t kMineralVehicle = 5;  // the creature of the mineral fields; heals standing on them
constexpr int32_t kCarrier = 6;
constexpr int32_t kSamLauncher = 7;
constexpr int32_t kJeep = 8;
constexpr int32_t kBuggy = 9;
constexpr int32_t kHarvester = 10;
constexpr int32_t kArtillery = 11;
constexpr int32_t kRocketLauncher = 12;
constexpr int32_t kLandingCraft = 13;
constexpr int32_t kRadarVehicle = 14;
constexpr int32_t kGunboat = 15;
constexpr int32_t kBaseVehicle = 16;
constexpr int32_t kBike = 17;
constexpr int32_t kTriceratops = 18;
constexpr int32_t kTyrannosaur = 19;
constexpr int32_t kRaptor = 20;
constexpr int32_t kStegosaur = 21;
}  // namespace UnitTypeId

// The unit type's own flag bits (12 of them).
namespace UnitOwnFlag {
constexpr uint16_t kGround = 1u << 0;    // a tracked or wheeled vehicle
constexpr uint16_t kCreature = 1u << 1;  // shape only in the creature mode, eight walking directions
constexpr uint16_t kCrusher = 1u << 2;   // drives over crushable objects
constexpr uint16_t kHarvester = 1u << 3;
constexpr uint16_t kWaterCraft = 1u << 4;  // drawn without a turret
constexpr uint16_t kRadarDish = 1u << 5;
constexpr uint16_t kBiter = 1u << 6;
constexpr uint16_t kHullLauncher = 1u << 7;
constexpr uint16_t kBit8 = 1u << 8;
constexpr uint16_t kLarge = 1u << 9;  // a 48-pixel overlap box
constexpr uint16_t kCloakable = 1u << 10;
constexpr uint16_t kAnimated = 1u << 11;  // animates all the time
}  // namespace UnitOwnFlag

// Movement classes: the column of the land table.
namespace MoveClass {
constexpr uint8_t kTracked = 1;
constexpr uint8_t kWheeled = 3;
constexpr uint8_t kHover = 5;
constexpr uint8_t kWater = 6;
}  // namespace MoveClass

// The animation whose explosion also does damage where it plays.
constexpr uint8_t kExplodingDeathAnim = 10;

// One row of the table as written: the combat values, then those of the vehicle level.
struct UnitTypeRow {
    const char* name;
    int32_t text;
    uint8_t tech;
    int32_t prerequisites;
    uint16_t strength;
    int32_t sight;
    int32_t cost;
    uint16_t owners;
    int8_t primary;
    int8_t secondary;
    uint8_t armour;
    uint8_t movement;
    uint8_t speed;
    uint8_t turn;
    int32_t ammo;
    uint8_t death_anim;
    uint8_t scenario_level;
    int32_t target_value;
    uint8_t muzzle_index;
    uint8_t object_flags;
    uint16_t combat_flags;
};

class UnitType : public CombatType {
  public:
    UnitType(int8_t id, const UnitTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::UnitType; }
    int32_t MaxPips() const override;
    void Dimensions(int32_t& width, int32_t& height) const override;
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    GameObject* CreateObject(HouseId house) const override;
    const int16_t* OccupyCellList(bool placement) const override;
    Building* FindFactory(HouseId house) const override { return FindFactory(house, false, false); }
    int32_t RepairCost() const override;
    int32_t RepairStep() const override { return 4; }
    bool IsHarvester() const override { return HasOwnFlag(UnitOwnFlag::kHarvester); }

    // The live vehicle factory of the side that may build this type: the primary one at once, else
    // the last one found; null when none.
    Building* FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const;

    bool HasOwnFlag(uint16_t flag) const { return (own_flags & flag) != 0; }
    bool IsCreature() const { return HasOwnFlag(UnitOwnFlag::kCreature); }

    uint16_t own_flags;
    uint8_t movement;
    uint8_t rate_of_turn;
    uint8_t muzzle_index;
    uint8_t death_anim;
    int32_t shape_size = 8;
};

// The record of an id read as a signed byte; null outside the table.
const UnitType* UnitTypeAt(int32_t id);
UnitType* MutableUnitTypeAt(int32_t id);
// The id of the type whose name equals the text ignoring case; -1 for none or null.
int32_t UnitTypeFromName(const char* name);
// The wake of the water craft, once the shapes are loaded.
extern const uint8_t* WakeShape;
// Each type's sidebar icon (buildable types), its body shape (creatures only in the creature mode)
// and its shape size; then the wake.
void LoadUnitShapes();
// The larger of a shape's frame width and height, at least 8; null gives 8.
int32_t UnitShapeSize(const uint8_t* shape);
