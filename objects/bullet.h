#pragma once

#include <cstdint>

#include "objects/bullet_type.h"
#include "objects/flash_flight_fuse.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"

// Projectiles in flight: made by a firing object, launched toward a target by PlaceOnMap, moved each
// frame by AI until they detonate, and deleted after their explosion. They draw in the air layer,
// with a shadow while they fly high.

constexpr int32_t kBulletPoolCapacity = 40;

// The flag bits of a projectile object.
namespace BulletState {
constexpr uint8_t kInaccurate = 0x01;  // set by the firer
constexpr uint8_t kSmoke = 0x02;       // the smoke trail's toggle
}  // namespace BulletState

class Bullet : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 60;

    explicit Bullet(int32_t type_id);
    explicit Bullet(NoInit tag) : GameObject(tag) {}
    ~Bullet() override;

    void AI() override;
    ObjectKind Kind() const override { return ObjectKind::Bullet; }
    int32_t Layer() const override { return 2; }
    const ObjectType* TypeOf() const override { return type_; }
    // The launch toward the target.
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    void DetachTarget(Target target, bool all) override;
    const int16_t* OverlapCellList() const override { return BulletCellList(); }
    void Draw(int32_t x, int32_t y, int32_t window) override;
    bool MarkOnMap(MarkMode mode) override;
    Target AsTarget() const override;
    void EncodePointers() override;
    void DecodePointers() override;
    virtual void AssignBulletTarget(Target aim) { target = aim; }
    // The cells the projectile covers, relative to its cell, in a static buffer.
    virtual const int16_t* BulletCellList() const;

    void WriteRecord(RecordWriter& writer) const;
    bool ReadRecord(RecordReader& reader);

    // Destroys the projectile and gives its slot back.
    void Delete();
    const BulletType& Type() const { return *type_; }

    FlightPhysics flight{};
    Fuse fuse{};
    GameObject* firer = nullptr;
    FacingPair facing{};
    uint8_t bullet_flags = 0;
    int32_t height = 0;
    int8_t vertical_speed = 0;
    Target target = 0;

  private:
    void Detonate(bool fuse_fired);
    bool AimsAtAircraftWithin(int32_t reach) const;

    const BulletType* type_ = nullptr;
    Target coded_firer_ = 0;
};

extern TypedPool<Bullet> BulletPool;

// A new projectile of the type from the pool, not yet placed; null when the pool is full or the type
// unknown.
Bullet* CreateBullet(int32_t type_id);
// A projectile of a type made without firer (strength 1), aimed at the target and placed at the
// coordinate with a facing; false when none was made or placing failed.
bool LaunchFreeProjectile(int32_t type_id, Target target, Coordinate at, Facing facing);
void ResetBulletPool();
// Fills the combat level's projectile hooks: the traits of a type and the launch of a shot.
void InstallBulletHooks();
