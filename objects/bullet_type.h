#pragma once

#include <cstdint>

#include "objects/object_type.h"

// The static records of the projectiles weapons fire: bullets, shells, rockets, flames, bombs, the
// laser and the nuclear missile. Each decides whether the projectile flies straight, arcs, homes or
// drops, how fast, when its fuse fires and which warhead and explosion it carries.

constexpr int32_t kBulletTypeCount = 19;

// The flag bits of a projectile type.
namespace BulletFlag {
constexpr uint16_t kHigh = 0x0001;         // flies over walls
constexpr uint16_t kArcing = 0x0002;       //
constexpr uint16_t kHoming = 0x0004;       //
constexpr uint16_t kDropping = 0x0008;     //
constexpr uint16_t kInvisible = 0x0010;    // no shape, not drawn
constexpr uint16_t kSmokeTrail = 0x0040;   //
constexpr uint16_t kSpreads = 0x0080;      // the firer keeps firing frames; inaccurate at cells and infantry
constexpr uint16_t kSingleFrame = 0x0100;  // not drawn by facing
constexpr uint16_t kInaccurate = 0x0200;   //
constexpr uint16_t kTranslucent = 0x0400;  //
constexpr uint16_t kAntiAircraft = 0x0800;
}  // namespace BulletFlag

// The ids with a rule of their own.
namespace BulletId {
constexpr int32_t kFiftyCal = 0;
constexpr int32_t kFiftyCalFading = 1;  // loses damage on the way
constexpr int32_t kDragonHeavy = 7;     // its anti-aircraft bonus is a third
constexpr int32_t kFlame = 8;
constexpr int32_t kBomblet = 10;
constexpr int32_t kBomb = 11;
constexpr int32_t kAtomUp = 13;
constexpr int32_t kAtomDown = 14;
}  // namespace BulletId

struct BulletTypeRow {
    const char* name;
    uint16_t flags;
    uint8_t speed;  // 1/256 cell per tick; 255 arrives at once
    uint8_t warhead;
    int8_t explosion;  // AnimType id, -1 none
    uint8_t turn;
    int32_t arming;
    int32_t fuse;  // 0: worked out at launch
};

class BulletType : public ObjectType {
  public:
    BulletType(uint8_t id, const BulletTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::BulletType; }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }

    bool HasBulletFlag(uint16_t flag) const { return (bullet_flags & flag) != 0; }

    uint16_t bullet_flags;
    uint8_t id;
    uint8_t speed;
    uint8_t warhead;
    int8_t explosion;
    uint8_t turn;
    int32_t arming;
    int32_t fuse;
};

// The record of an id read as a signed byte; null outside 0 to 18.
const BulletType* BulletTypeAt(int32_t id);
// Gives every visible type its shape: a loose "<name>.SHP" when one exists, else the archives'.
void LoadBulletShapes();
