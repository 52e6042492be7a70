#include "objects/turret_vehicle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <type_traits>

#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/target.h"

namespace {

// The projectile type whose shots only need the right eighth.
constexpr int32_t kEighthProjectile = 8;
// The step of the boat's muzzle along its hull.
constexpr int32_t kBoatMuzzleLift = 149;

int32_t ByteDifference(int32_t a, int32_t b) {
    return std::abs(static_cast<int8_t>(static_cast<uint8_t>(a - b)));
}

// The steps from a vehicle's centre to its muzzle, each in 1/256 cell and taken in this order: along
// the hull's facing, up the screen, to the side of the aim (left or right as the double shot
// alternates) and forward along the aim; the sideways and forward steps by weapon (primary,
// secondary). A type that does not move its muzzle fires from its centre.
struct MuzzleOffsets {
    int32_t along_hull = 0;
    int32_t lift = 0;
    int32_t sideways[2] = {0, 0};
    int32_t forward[2] = {0, 0};
};

constexpr MuzzleOffsets MuzzleOffsetsOf(int32_t type_id) {
    switch (type_id) {
        case UnitTypeId::kHeavyTank: return {0, 64, {40, 64}, {192, 8}};
        case UnitTypeId::kMediumTank: return {0, 48, {0, 0}, {192, 192}};
        case UnitTypeId::kLightTank: return {0, 32, {0, 0}, {192, 192}};
        case UnitTypeId::kFlameTank: return {0, 0, {32, 32}, {48, 48}};
        case UnitTypeId::kCarrier:
        case UnitTypeId::kJeep:
        case UnitTypeId::kBuggy: return {0, 48, {0, 0}, {48, 48}};
        case UnitTypeId::kArtillery: return {0, 64, {0, 0}, {96, 96}};
        case UnitTypeId::kGunboat: return {kBoatMuzzleLift, 0, {0, 0}, {96, 96}};
        default: return {};
    }
}

// The most the muzzle point of either weapon lies off the centre along each axis: the sum of its steps
// (each moves either half of the coordinate by at most its length).
constexpr int32_t MuzzleReachOf(int32_t type_id) {
    const MuzzleOffsets offsets = MuzzleOffsetsOf(type_id);
    return offsets.along_hull + offsets.lift + std::max(offsets.sideways[0], offsets.sideways[1]) +
           std::max(offsets.forward[0], offsets.forward[1]);
}

// How much farther than the range a target may lie from the centre and still be in range of the
// muzzle, by type id (as a byte): the muzzle lies within `reach` of the centre along each axis, so
// within 3/2 of it by the distance measure (the larger axis and half the smaller), and the measure's
// rounding loses less than 1.
constexpr std::array<int16_t, 256> MuzzleSlackTable() {
    std::array<int16_t, 256> slack{};
    for (int32_t id = 0; id < 256; ++id) {
        const int32_t reach = MuzzleReachOf(static_cast<int8_t>(static_cast<uint8_t>(id)));
        slack[static_cast<size_t>(id)] = static_cast<int16_t>((3 * reach + 1) / 2 + 1);
    }
    return slack;
}

}  // namespace

constexpr std::array<int16_t, 256> kMuzzleSlack = MuzzleSlackTable();

TurretVehicle::TurretVehicle(HouseId owner_house) : TrackedVehicle(owner_house) { reload.Set(0); }

bool TurretVehicle::TurnTurretTo(Facing wanted) {
    if (!IsHullLauncher()) return true;
    if (HasMobileFlag(MobileFlag::kRotating)) return false;
    if (turret.current == wanted) return true;
    turret.desired = wanted;
    return false;
}

bool TurretVehicle::PlaceOnMap(Coordinate where, Facing facing_value) {
    if (!TrackedVehicle::PlaceOnMap(where, facing_value)) return false;
    turret = {facing_value, facing_value};
    return true;
}

Facing TurretVehicle::FiringFacing() const {
    if (!HasTurret()) return facing.current;
    if (TypeId() != UnitTypeId::kRocketLauncher) return turret.current;
    const int32_t t = turret.current;
    const int32_t from_east = ByteDifference(64, t);
    const int32_t from_west = ByteDifference(192, t);
    const int32_t m = from_east < from_west ? from_east : from_west;
    const int8_t negated = static_cast<int8_t>(static_cast<uint8_t>(-t));
    int32_t k = ((64 - m) * std::abs(negated) + 128) / 256;
    if (k > 255) k = 255;
    return static_cast<Facing>(negated < 0 ? t - k : t + k);
}

Coordinate TurretVehicle::MuzzleCoord(bool secondary) const {
    Coordinate where = CenterCoord();
    const MuzzleOffsets offsets = MuzzleOffsetsOf(TypeId());
    const Facing e = AimingFacing();
    const bool left = (discovery & DiscoveryFlag::kDoubleShot) != 0;
    const Facing side = static_cast<Facing>(left ? e - 64 : e + 64);
    const int32_t sideways = offsets.sideways[secondary ? 1 : 0];
    const int32_t forward = offsets.forward[secondary ? 1 : 0];
    if (offsets.along_hull != 0) where = MoveCoord(offsets.along_hull, facing.current, where);
    if (offsets.lift != 0) where = MoveCoord(offsets.lift, 0, where);
    if (sideways != 0) where = MoveCoord(sideways, side, where);
    if (forward != 0) where = MoveCoord(forward, e, where);
    return where;
}

FireResult TurretVehicle::CanFireAt(Target aim, int32_t weapon) const {
    // The tracked level keeps the combat level's checks, which take the target as looked up here.
    static_assert(std::is_same_v<decltype(&TrackedVehicle::CanFireAt), decltype(&CombatObject::CanFireAt)>);
    const AimedTarget aimed = LookUpTarget(aim);
    const FireResult result = CanFireAtLookedUp(aimed, weapon);
    if (result != FireResult::Ok) return result;
    if ((!HasTurret() || IsHullLauncher()) && TargetIsSet(destination)) return FireResult::Moving;
    const WeaponInfo* w = CombatTypeOf()->Weapon(weapon == 0 ? 0 : 1);
    ProjectileTraits traits;
    if (w != nullptr) ProjectileTraitsOf(w->projectile, traits);
    if (HasMobileFlag(MobileFlag::kRotating) && !HasMobileFlag(MobileFlag::kBiting) && !traits.homing) {
        return FireResult::Rotating;
    }
    const int32_t direction = CoordFacing(CenterCoord(), aimed.coord);
    const int32_t aiming = AimingFacing();
    int32_t d = ByteDifference(direction, aiming);
    if (w != nullptr && w->projectile == kEighthProjectile && (direction >> 5) == (aiming >> 5)) d = 0;
    if (traits.homing) d /= 4;
    if (d >= 8) return FireResult::MustFace;
    return result;
}

GameObject* TurretVehicle::FireAt(Target aim, int32_t weapon) {
    if (CanFireAt(aim, weapon) != FireResult::Ok) return nullptr;
    firing_secondary_ = weapon != 0;
    GameObject* shot = TrackedVehicle::FireAt(aim, weapon);
    firing_secondary_ = false;
    if (shot != nullptr && TypeId() == UnitTypeId::kRocketLauncher && reload.RunOut())
        reload.Set(kLauncherReload);
    return shot;
}

void TurretVehicle::AI() { TurretFrame(*CombatTypeOf()); }

bool TurretVehicle::VehicleInRangeOfLookedUp(const AimedTarget& aim, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced) || !TargetIsSet(aim.target)) return false;
    return InRangeOfLookedUpFromCentre(aim, weapon, *CombatTypeOf(), CoordDistance(aim.coord, CenterCoord()));
}

FireResult TargetingVehicle::CanFireAtRangeFirst(const AimedTarget& aim, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced) || !TargetIsSet(aim.target)) return FireResult::OutOfRange;
    return CanFireAtRangeFirstFromCentre(aim, weapon, *CombatTypeOf(),
                                         CoordDistance(aim.coord, CenterCoord()));
}

bool TurretVehicle::FinishRecord(const RecordReader& reader) {
    const bool lower = TrackedVehicle::FinishRecord(reader);
    const bool good = lower && reader.Whole();
    if (!good) owner = HouseId::kNone;  // see MobileUnit::FinishRecord
    return good;
}
