#pragma once

#include <array>
#include <cstdint>

#include "objects/combat_type.h"

// The static records of the twenty kinds of infantry: soldiers, the engineer, the commando and the
// civilians. Each adds to its combat type the behaviour flags and the frame table that maps an
// animation action, step and direction to a shape frame.

constexpr int32_t kInfantryTypeCount = 20;
constexpr int32_t kInfantryActionCount = 34;

// Behaviour flags of an infantry type.
namespace InfantryFlag {
constexpr uint32_t kFemale = 0x01;         // female civilian voices
constexpr uint32_t kCrawls = 0x02;         // goes prone and crawls at half speed
constexpr uint32_t kCaptures = 0x04;       // takes over enemy buildings and empty transport aircraft
constexpr uint32_t kFearful = 0x08;        // flees when afraid
constexpr uint32_t kCivilianVoice = 0x10;  //
}  // namespace InfantryFlag

// Type ids with rules of their own.
namespace InfantryId {
constexpr int32_t kE1 = 0;
constexpr int32_t kE2 = 1;  // grenadier: explodes when killed
constexpr int32_t kE4 = 3;  // flame thrower: extra damage, explodes when killed, fires from its feet
constexpr int32_t kE5 = 4;  // chemical warrior: explodes when killed, unhurt by mineral
constexpr int32_t kEngineer = 5;
constexpr int32_t kCommando = 6;
constexpr int32_t kC10 = 16;
constexpr int32_t kPeldrim = 17;
constexpr int32_t kOrvane = 18;
}  // namespace InfantryId

// One row of the frame table: the first frame, the frames of the action and the frames between two
// directions.
struct InfantryFrames {
    int32_t first;
    uint8_t count;
    uint8_t per_direction;
};
using InfantryFrameTable = std::array<InfantryFrames, kInfantryActionCount>;

struct InfantryTypeRow {
    const char* name;
    int32_t text;
    uint16_t strength;
    uint8_t speed;
    int32_t sight;
    int32_t cost;
    uint8_t campaign_level;
    uint8_t multiplayer_level;
    int32_t prerequisites;
    int32_t points;
    int32_t ammo;
    uint16_t owners;
    int8_t primary;
    uint16_t combat_flags;
    uint32_t flags;
    uint8_t fire_standing;
    uint8_t fire_prone;
    const InfantryFrameTable* frames;
};

class InfantryType : public CombatType {
  public:
    InfantryType(int8_t id, const InfantryTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::InfantryType; }
    int32_t FullName() const override;
    void Dimensions(int32_t& width, int32_t& height) const override {
        width = 12;
        height = 16;
    }
    GameObject* CreateObject(HouseId house) const override;
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    const int16_t* OccupyCellList(bool placement) const override;
    Building* FindFactory(HouseId house) const override { return FindFactory(house, false, false); }
    // The building that will train this type for the house: a live barracks of the house whose
    // designs the type belongs to, allowed to train it when `check_allowed`, without a radio contact
    // unless `even_if_busy`; the primary one at once, else the last in the live list. Null when none.
    Building* FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const;

    bool HasInfantryFlag(uint32_t flag) const { return (infantry_flags & flag) != 0; }
    bool IsCivilian() const { return HasCombatFlag(CombatTypeFlag::kGenericName); }
    // The shape frame of an action at an animation step facing one of the eight directions.
    int32_t FrameOf(int32_t action, int32_t step, int32_t direction) const;

    uint32_t infantry_flags;
    const InfantryFrameTable* frames;
    uint8_t fire_standing;
    uint8_t fire_prone;
};

// The type of an id read as a signed byte; null outside the table.
const InfantryType* InfantryTypeAt(int32_t id);
// The id of the first type whose name equals the text ignoring case; -1 for none or null.
int32_t InfantryTypeFromName(const char* name);
// Each type's shape "<name>.SHP" and icon "<first four letters>ICON.SHP" from the archives.
void LoadInfantryShapes();
