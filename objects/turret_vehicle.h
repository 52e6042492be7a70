#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "objects/target.h"
#include "objects/tracked_vehicle.h"

// Two thin levels above the tracked vehicle. TurretVehicle adds a turret that turns apart from the
// hull, its idle behaviour, the rule that a vehicle faces its target before firing, the muzzle point
// of each vehicle type and a reload countdown. TargetingVehicle is the fire control: each frame it
// aims at the target with the turret or the hull and fires when the combat level allows it. That frame
// looks its target up through the vehicles' and aircraft's own pools, so it is defined with the
// vehicles (objects/unit.cpp), and the pieces of the lower levels it takes in stand at the end here.

// Bits of the unit type's own flag byte that these levels read.
namespace UnitTypeFlag {
constexpr uint8_t kRadarDish = 0x20;     // the turret spins all the time
constexpr uint8_t kBiter = 0x40;         // its bite stays in progress while it fires
constexpr uint8_t kHullLauncher = 0x80;  // turns its whole hull to aim
}  // namespace UnitTypeFlag

// The frames a rocket launcher reloads after a salvo.
constexpr int32_t kLauncherReload = 450;

class TurretVehicle : public TrackedVehicle {
  public:
    explicit TurretVehicle(HouseId owner_house);
    explicit TurretVehicle(NoInit tag) : TrackedVehicle(tag), turret{0, 0} {}

    // True when aimed: at once for every type but the hull-turning launchers, which turn first.
    virtual bool TurnTurretTo(Facing wanted);

    void AI() override;
    GameObject* FireAt(Target aim, int32_t weapon) override;
    FireResult CanFireAt(Target aim, int32_t weapon) const override;
    Coordinate FiringCoord() const override { return MuzzleCoord(firing_secondary_); }
    bool PlaceOnMap(Coordinate where, Facing facing_value) override;
    Facing FiringFacing() const override;

    // The muzzle point of the type's primary or secondary weapon.
    Coordinate MuzzleCoord(bool secondary) const;
    // InRangeOfLookedUp, with the muzzle point worked out only where the centre leaves it open.
    bool VehicleInRangeOfLookedUp(const AimedTarget& aim, int32_t weapon) const;
    bool HasTurret() const { return CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kTurret); }
    bool IsHullLauncher() const { return (UnitFlags() & UnitTypeFlag::kHullLauncher) != 0; }
    // The facing shots leave by: the turret's, or the hull's without a turret.
    Facing AimingFacing() const { return HasTurret() ? turret.current : facing.current; }

    // The record through this level: the tracked levels' fields, then this level's
    // (kTurretVehicleRecordSize bytes in all). TargetingVehicle adds none.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        TrackedVehicle::RecordFields(io, self);
        CountdownFields(io, self.reload);
        FacingFields(io, self.turret);
    }
    bool FinishRecord(const RecordReader& reader);

    FrameCountdown reload{0, 0};
    FacingPair turret{0, 0};

  protected:
    // The frame of this level and the ones below (AI) for the vehicle's type, inlined into the
    // targeting level's frame.
    inline void TurretFrame(const CombatType& type);
    // VehicleInRangeOfLookedUp of a placed vehicle at a set target, for the vehicle's type and its centre's
    // distance from the target (inlined into this level's range test and the frame's fire checks).
    inline bool InRangeOfLookedUpFromCentre(const AimedTarget& aim, int32_t weapon, const CombatType& type,
                                            int32_t centre_distance) const;

  private:
    bool firing_secondary_ = false;
};

class TargetingVehicle : public TurretVehicle {
  public:
    explicit TargetingVehicle(HouseId owner_house) : TurretVehicle(owner_house) {}
    explicit TargetingVehicle(NoInit tag) : TurretVehicle(tag) {}

    void AI() override;
    // The answer of CanFireAt where the frame acts on it (Ok, MustFace, Cloaked); OutOfRange, without
    // the rest of the checks, for a target out of range.
    FireResult CanFireAtRangeFirst(const AimedTarget& aim, int32_t weapon) const;

  private:
    // CanFireAtRangeFirst of a placed vehicle at a set target, for the vehicle's type and its centre's
    // distance from the target (inlined into CanFireAtRangeFirst and the frame).
    inline FireResult CanFireAtRangeFirstFromCentre(const AimedTarget& aim, int32_t weapon,
                                                    const CombatType& type, int32_t centre_distance) const;
};

// How much farther than its weapon's range a target may lie from a vehicle's centre and still be in
// range of its muzzle, by the type id as a byte (worked out from the types' muzzle points).
extern const std::array<int16_t, 256> kMuzzleSlack;
inline int32_t MuzzleSlackOf(int32_t type_id) { return kMuzzleSlack[static_cast<uint8_t>(type_id)]; }

// The pieces of the frame that TargetingVehicle::AI takes in.
[[gnu::always_inline]] inline void TurretVehicle::TurretFrame(const CombatType& type) {
    TrackedVehicle::AI();
    if (!IsActive()) return;
    if (UnitFlags() & UnitTypeFlag::kRadarDish) {
        turret.current = static_cast<Facing>(turret.current + 8);
        turret.desired = turret.current;
        MarkChanged();
        return;
    }
    SetMobileFlag(MobileFlag::kRotating, false);
    if (!type.HasCombatFlag(CombatTypeFlag::kTurret)) return;
    const bool follows_hull = HasTrackedFlag(TrackedFlag::kHeadingHome);
    if (follows_hull) turret.desired = facing.current;
    if (turret.current == turret.desired) {
        if (follows_hull || TargetIsSet(target)) return;
        if (!TargetIsSet(destination)) {
            turret.desired = facing.current;
        } else {
            turret.desired = CoordFacing(coord, TargetToCoord(destination));
        }
        return;
    }
    if (RotateFacing(turret, RateOfTurn() + 1)) MarkChanged();
    if (turret.current != turret.desired) SetMobileFlag(MobileFlag::kRotating, true);
}

inline bool TurretVehicle::InRangeOfLookedUpFromCentre(const AimedTarget& aim, int32_t weapon,
                                                       const CombatType& type,
                                                       int32_t centre_distance) const {
    const int32_t range = WeaponRangeOfType(type, weapon) + RangeBonusOf(aim.target, aim.object);
    // A target farther than the muzzle's slack beyond the range from the centre is out of range of the
    // muzzle too.
    if (centre_distance > range + MuzzleSlackOf(type.id)) return false;
    return range >= CoordDistance(aim.coord, FiringCoord());
}

inline FireResult TargetingVehicle::CanFireAtRangeFirstFromCentre(const AimedTarget& aim, int32_t weapon,
                                                                  const CombatType& type,
                                                                  int32_t centre_distance) const {
    // CanFireAt refuses a target out of range before it could answer Ok, MustFace or Cloaked, and
    // before the biting vehicles' check changes anything.
    if (!InRangeOfLookedUpFromCentre(aim, weapon, type, centre_distance)) return FireResult::OutOfRange;
    return CanFireAt(aim.target, weapon);
}

// The record bytes up to the turret level (TargetingVehicle adds none).
constexpr uint32_t kTurretVehicleRecordSize = kTrackedVehicleRecordSize + 10;
