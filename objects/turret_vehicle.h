#pragma once

#include <cstdint>

#include "objects/tracked_vehicle.h"

// Two thin levels above the tracked vehicle. TurretVehicle adds a turret that turns apart from the
// hull, its idle behaviour, the rule that a vehicle faces its target before firing, the muzzle point
// of each vehicle type and a reload countdown. TargetingVehicle is the fire control: each frame it
// aims at the target with the turret or the hull and fires when the combat level allows it.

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

// LookUpTarget as a vehicle's frame makes it: vehicles and aircraft read through their own pools
// (LookUpTargetIn).
AimedTarget LookUpTargetOfVehicle(Target target);

// The record bytes up to the turret level (TargetingVehicle adds none).
constexpr uint32_t kTurretVehicleRecordSize = kTrackedVehicleRecordSize + 10;
