#pragma once

#include <cstdint>

#include "objects/combat_type.h"

class Building;

// The static records of the five flying types: the transport helicopter, the two attack craft, the
// bomber and the cargo plane. Each adds to its combat type a few own flags and a rate of turn.

constexpr int32_t kAircraftTypeCount = 5;

// Type ids with rules of their own.
namespace AircraftId {
constexpr int32_t kTransport = 0;   // TRAN
constexpr int32_t kBomber = 1;      // A10
constexpr int32_t kHelicopter = 2;  // HELI
constexpr int32_t kCargoPlane = 3;  // C17
constexpr int32_t kOrca = 4;        // ORCA
}  // namespace AircraftId

// The own flag bits of an aircraft type.
namespace AircraftFlag {
constexpr uint8_t kFixedWing = 0x01;  // always at full height; makes attack runs and never hovers
constexpr uint8_t kBit1 = 0x02;       // the transport's
constexpr uint8_t kRotor = 0x04;      // draws its rotor shapes
constexpr uint8_t kBit3 = 0x08;       // the transport's
}  // namespace AircraftFlag

struct AircraftTypeRow {
    const char* name;
    int32_t text;
    uint8_t tech_level;
    int32_t prerequisites;
    uint16_t strength;
    int32_t sight;
    int32_t cost;
    uint16_t owners;
    int8_t primary;
    int8_t secondary;
    uint8_t armour;
    uint8_t speed;
    uint8_t rate_of_turn;
    int32_t ammo;
    uint8_t own_flags;
    uint8_t scenario_level;
    int32_t target_value;
    uint8_t object_flags;
    uint16_t combat_flags;
};

class AircraftType : public CombatType {
  public:
    AircraftType(int8_t id, const AircraftTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::AircraftType; }
    // A transport shows its passengers, an armed type five pips of ammunition, others none.
    int32_t MaxPips() const override;
    void Dimensions(int32_t& width, int32_t& height) const override {
        width = 21;
        height = 20;
    }
    // Aircraft are never placed from a type: always false.
    bool CreateAndPlace(HouseId /*house*/, CellNumber /*cell*/) const override { return false; }
    GameObject* CreateObject(HouseId house) const override;
    const int16_t* OccupyCellList(bool placement) const override;
    const int16_t* OverlapCellList() const override;
    Building* FindFactory(HouseId house) const override { return FindFactory(house, true); }
    // The house's live aircraft factory on the map, not being sold, of a design side in the owner
    // mask (and allowed to build this type when `check_allowed`): the primary one at once, else the
    // last found; null when none.
    Building* FindFactory(HouseId house, bool check_allowed) const;
    int32_t RepairCost() const override;
    int32_t RepairStep() const override { return 2; }

    bool HasAircraftFlag(uint8_t flag) const { return (own_flags & flag) != 0; }
    bool IsFixedWing() const { return HasAircraftFlag(AircraftFlag::kFixedWing); }
    bool IsTransporter() const { return HasCombatFlag(CombatTypeFlag::kTransporter); }

    uint8_t own_flags;
    uint8_t rate_of_turn;
};

// The type of an id read as a signed byte; null outside the table.
const AircraftType* AircraftTypeAt(int32_t id);
// The id of the type whose INI name equals the text ignoring case; -1 for none or null.
int32_t AircraftTypeFromName(const char* name);
// Each type's sidebar icon "<name>ICON.SHP" and body "<name>.SHP", then the two rotor shapes, from
// the archives; a missing file leaves its field null.
void LoadAircraftShapes();
// The rotor shapes once loaded: the left and right rotor.
extern const void* LeftRotorShape;
extern const void* RightRotorShape;
