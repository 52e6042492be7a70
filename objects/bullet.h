#pragma once

#include <cstdint>

#include "objects/bullet_type.h"
#include "objects/flash_flight_fuse.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"

// Projectiles in flight: made by a firing object, launched toward a target by PlaceOnMap, moved each
// frame by AI until they detonate, and deleted after their explosion. They draw in the air layer,
// with a shadow while they fly high.

constexpr int32_t kBulletPoolCapacity = 40;

// The flag bits of a projectile object.
namespace BulletState {
constexpr uint8_t kInaccurate = 0x01;  // set by the firer
constexpr uint8_t kSmoke = 0x02;       // the smoke trail's toggle
}  // namespace BulletState

class Bullet final : public GameObject {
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

    // The record: the object levels' fields, then this class's (48 bytes in all; the rest of
    // kRecordSize is 0). A record of no known type is refused.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        GameObject::RecordFields(io, self);
        FlightPhysics::RecordFields(io, self.flight);
        Fuse::RecordFields(io, self.fuse);
        io.U8(self.type_, TypeIdField<BulletTypeAt, kBulletTypeCount>{});
        io.Coded(self.coded_firer_, self.firer);
        FacingFields(io, self.facing);
        io.U8(self.bullet_flags);
        io.U32(self.height);
        io.U8(self.vertical_speed);
        io.U16(self.target);
    }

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

inline TypedPool<Bullet>& BulletPool = TheObjects.bullets;

// A new projectile of the type from the pool, not yet placed; null when the pool is full or the type
// unknown.
Bullet* CreateBullet(int32_t type_id);
// A projectile of a type made without firer (strength 1), aimed at the target and placed at the
// coordinate with a facing; false when none was made or placing failed.
bool LaunchFreeProjectile(int32_t type_id, Target target, Coordinate at, Facing facing);
// What firing needs to know of a projectile type.
struct ProjectileTraits {
    bool homing = false;         // flag 4
    bool dropping = false;       // flag 8
    bool no_flash = false;       // flag 0x80: the shot does not show the firer's firing frame
    bool anti_aircraft = false;  // it can hit an airborne aircraft
    int32_t warhead = -1;
};
// The traits of a projectile type; false, and the traits left as they are, for an unknown type.
bool ProjectileTraitsOf(int32_t type_id, ProjectileTraits& traits);

// One shot: the projectile is made from its pool, given its target, firer and strength, and placed at
// the launch point facing the launch facing.
struct ProjectileLaunch {
    int32_t type;
    GameObject* firer;
    int32_t strength;
    Target target;
    Coordinate launch;
    Facing facing;
    bool on_the_move;  // the firer was driving while the game option for it is on
};
// The placed projectile; null when none was free or placing failed (then it has been deleted).
Bullet* LaunchProjectile(const ProjectileLaunch& launch);
