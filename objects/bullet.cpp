/*
 * Carries a projectile from launch to explosion. CreateBullet takes a pool slot, the caller fills
 * in firer, strength and target, and PlaceOnMap turns these into heading, aim point, speed, fuse
 * and height. AI then moves the shot once per call until the ground, a tall overlay, a nearby
 * aircraft or the fuse ends the flight, and Detonate deals the damage, shows the explosion and
 * frees the slot. Redraw marking runs alongside: the old place is marked before the coordinate
 * changes and the new one after, through a cell buffer shared by the projectiles.
 */
#include "objects/bullet.h"

#include <algorithm>
#include <array>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/overlay.h"

namespace {

// Half a cell, in 1/256 cell. AI uses it to trigger an anti-aircraft shot and Detonate to decide
// whether the aircraft is hurt.
constexpr int32_t kAircraftReach = 128;

bool IsAircraftTarget(Target target) { return TargetKindOf(target) == TargetKind::Aircraft; }

// The list of cells that projectiles share; built anew on each request.
std::array<int16_t, 64> CellBuffer;

// Appends a list (ended by kCellListEnd) to the buffer, each offset moved by `shift`.
size_t Append(size_t n, const int16_t* list, int32_t shift) {
    // A null list adds nothing. The n + 1 test keeps one slot free, so the end mark written by
    // BulletCellList still fits when the lists are too long.
    for (; list != nullptr && *list != kCellListEnd && n + 1 < CellBuffer.size(); ++list) {
        CellBuffer[n++] = static_cast<int16_t>(*list + shift);
    }
    return n;
}

}  // namespace

Bullet* CreateBullet(int32_t type_id) {
    // Checked before a slot is taken, because the constructor reads the type's strength without a
    // test.
    if (BulletTypeAt(type_id) == nullptr) return nullptr;
    void* slot = BulletPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Bullet(type_id);
}

Bullet::Bullet(int32_t type_id) : type_(BulletTypeAt(type_id)) {
    fuse.Clear();
    strength = type_->max_strength;
}

Bullet::~Bullet() {
    if (GameRunning && type_ != nullptr) RemoveFromMap();
}

void Bullet::Delete() {
    this->~Bullet();
    // The slot goes back to the pool here, so callers must not touch the projectile afterwards; AI
    // returns at once after such a call.
    active &= static_cast<uint8_t>(~1u);
    BulletPool.FreeToPool(this);
}

Target Bullet::AsTarget() const { return TargetOfPoolElement(TargetKind::Projectile, this); }

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void Bullet::DetachTarget(Target gone, bool all) {
    // The firer is dropped whatever `all` says, as the pointer would otherwise outlive its object.
    // The target is a code and is cleared only on a full detach.
    if (firer != nullptr && firer->AsTarget() == gone) firer = nullptr;
    if (all && target == gone) target = 0;
}

bool Bullet::PlaceOnMap(Coordinate place, Facing launch_facing) {
    if (!GameObject::PlaceOnMap(place, launch_facing)) return false;
    const BulletType& t = *type_;
    const bool homing = t.HasBulletFlag(BulletFlag::kHoming);
    const bool arcing = t.HasBulletFlag(BulletFlag::kArcing);
    const bool dropping = t.HasBulletFlag(BulletFlag::kDropping);
    // 1.
    Coordinate aim = TargetToCoord(target);
    Facing heading = launch_facing;
    // Homing shots keep the launch facing and steer later in AI; dropping ones keep it too. Others
    // have no later correction, so they must point at the aim from the start.
    if (!homing && !dropping) heading = CoordFacing(coord, aim);
    // 2.
    const TargetKind kind = TargetKindOf(target);
    const bool at_soft = (kind == TargetKind::Cell || kind == TargetKind::Infantry) &&
                         (t.HasBulletFlag(BulletFlag::kSpreads) || t.warhead == 2);
    if ((bullet_flags & BulletState::kInaccurate) || t.HasBulletFlag(BulletFlag::kInaccurate) || at_soft) {
        if (homing || arcing) {
            const int32_t distance = CoordDistance(aim, coord);
            // The possible miss grows with distance up to a cap. At distance 1200 a bomb scatters
            // by up to min(300, 128) = 128, another homing or arcing type by up to min(400, 512) =
            // 400.
            const int32_t spread =
                t.id == BulletId::kBomb ? std::min(distance / 4, 128) : std::min(distance / 3, 512);
            heading = static_cast<Facing>(heading + RandomBetween(0, 10) - 5);
            aim = ScatterCoord(false, RandomBetween(0, spread), aim);
        } else {
            // A straight shot errs only along its heading, by at most one cell, so it still passes
            // over the line it was fired along.
            aim = MoveCoord(RandomBetween(0, 256), heading, aim);
        }
        // Scatter may push the aim beyond both weapons' reach. It is then pulled back toward the
        // projectile by the excess: an aim at 1500 with a longest range of 1280 moves 220. Without
        // a firer there is no range to keep.
        if (firer != nullptr && !firer->InRangeOfCoord(aim, 0) && !firer->InRangeOfCoord(aim, 1)) {
            const int32_t longest = std::max(firer->WeaponRange(0), firer->WeaponRange(1));
            const int32_t pull = CoordDistance(aim, coord) - longest;
            if (pull > 0) aim = MoveCoord(pull, CoordFacing(aim, coord), aim);
        }
    }
    // 3.
    if (t.speed == 255 && t.HasBulletFlag(BulletFlag::kInvisible)) coord = aim;
    // 4.
    int32_t fuse_time = t.fuse;
    // Travel time plus 4 ticks of slack: distance 1000 at speed 40 gives 25 + 4 = 29. A type with
    // no fuse time of its own that does not drop needs a nonzero speed here.
    if (fuse_time == 0) fuse_time = dropping ? 255 : CoordDistance(coord, aim) / t.speed + 4;
    // 5.
    int32_t s = t.speed == 255 ? 0 : t.speed;
    // Longer lobs fly faster: speed 30 over distance 960 becomes 30 + 30 = 60. The distance share
    // also bounds the climb computed in step 8.
    if (arcing) s = std::max(25, s + CoordDistance(aim, coord) / 32);
    // 6.
    if (!dropping) flight.SetSpeed(s, 255);
    // 7.
    fuse.Arm(coord, aim, fuse_time, IsAircraftTarget(target) ? 0 : t.arming);
    // 8.
    height = 0;
    vertical_speed = 0;
    if (arcing) {
        height = 1;
        // Half the flight in ticks, times the 3 that AI takes off each tick, so the climb ends
        // about midway. Distance 960 at speed 60 gives 480 / 61 = 7, then 21. As s is at least
        // distance / 32, the result stays at or below 45 and fits the signed byte.
        const int32_t rise = ((CoordDistance(aim, coord) / 2) / (s + 1)) * 3;
        vertical_speed = static_cast<int8_t>(std::max<int32_t>(static_cast<int8_t>(rise), 10));
    } else if (dropping) {
        // One cell up with no vertical speed. AI takes off 0, 1, 2 and so on, leaving height 3
        // after 23 ticks and reaching the ground on the 24th.
        height = 256;
    }
    // 9.
    facing.current = heading;
    facing.desired = heading;
    return true;
}

bool Bullet::AimsAtAircraftWithin(int32_t reach) const {
    if (!IsAircraftTarget(target)) return false;
    const GameObject* aircraft = TargetToObject(target);
    return aircraft != nullptr && CoordDistance(coord, aircraft->CenterCoord()) < reach;
}

void Bullet::AI() {
    const BulletType& t = *type_;
    bool detonate = false;
    // 1.
    if (t.HasBulletFlag(BulletFlag::kArcing) || t.HasBulletFlag(BulletFlag::kDropping)) {
        const int32_t fall = t.HasBulletFlag(BulletFlag::kArcing) ? 3 : 1;
        height += vertical_speed;
        if (height <= 0) detonate = true;
        // Falling speed stops growing at -100 or just past it; the lowest value is -102, which
        // keeps the signed byte from wrapping.
        if (vertical_speed > -100) vertical_speed = static_cast<int8_t>(vertical_speed - fall);
    }
    // 2.
    if (t.HasBulletFlag(BulletFlag::kHoming) && (GameFrame & 1) && TargetIsSet(target)) {
        SetDesiredFacing(facing, CoordFacing(coord, TargetToCoord(target)));
    }
    // 3.
    if (t.HasBulletFlag(BulletFlag::kSmokeTrail)) {
        // The bit flips on each call, so a puff appears on every second one, starting with the
        // second.
        if (bullet_flags & BulletState::kSmoke) CreateAnim(AnimId::kSmokey, coord, 1, 1);
        bullet_flags ^= BulletState::kSmoke;
    }
    // 4.
    if (facing.current != facing.desired) RotateFacing(facing, t.turn);
    // 5.
    Coordinate next = coord;
    // The move goes into `next` while `coord` keeps the old place, which still has to be marked
    // for redraw. A refused move removes the projectile without damage or explosion.
    if (flight.Move(next, facing.current) == FlightResult::Refused) {
        MarkOnMap(MarkMode::Changed);
        Delete();
        return;
    }
    // 6.
    MarkOnMap(MarkMode::Changed);
    if (!t.HasBulletFlag(BulletFlag::kHigh) && GameMap != nullptr) {
        const CellNumber cell = CoordToCell(next);
        if (CellOnMap(cell)) {
            const OverlayTypeRow* overlay = OverlayRowOf(GameMap->CellAt(cell).overlay);
            if (overlay != nullptr && (overlay->flags & kOverlayHigh)) {
                detonate = true;
                // The blast is placed on the blocking cell. Because fuse_fired stays false,
                // Detonate does not move it on to the fuse's target.
                coord = CellToCoord(cell);
            }
        }
    }
    // 7.
    if (t.HasBulletFlag(BulletFlag::kAntiAircraft) && AimsAtAircraftWithin(kAircraftReach)) {
        detonate = true;
        // A close pass strengthens the hit: 30 becomes 45, or 40 for kDragonHeavy.
        strength =
            static_cast<uint16_t>(strength + (t.id == BulletId::kDragonHeavy ? strength / 3 : strength / 2));
    }
    // 8.
    bool fuse_fired = false;
    if (!detonate) {
        // Dropping types ignore the fuse here and fall until another step detonates them. For the
        // rest, a fired fuse leaves `coord` at the place before this move.
        if (t.HasBulletFlag(BulletFlag::kDropping) || !fuse.Check(next)) {
            coord = next;
            MarkOnMap(MarkMode::Changed);
            // The shot loses one point per tick of flight and stops fading at 5.
            if (t.id == BulletId::kFiftyCalFading && strength > 5) --strength;
            return;
        }
        fuse_fired = true;
    }
    Detonate(fuse_fired);
}

void Bullet::Detonate(bool fuse_fired) {
    const BulletType& t = *type_;
    // 9.
    MarkOnMap(MarkMode::Changed);
    // A straight shot can pass or stop short of its aim within one tick, so it is set exactly on
    // the fuse's target. Arcing and homing shots explode where they are.
    if (fuse_fired && !t.HasBulletFlag(BulletFlag::kArcing) && !t.HasBulletFlag(BulletFlag::kHoming)) {
        coord = fuse.target;
    }
    int32_t damage = strength;
    // A shot aimed at an aircraft hurts only that aircraft, and only when it is outside layer 0
    // and within half a cell. Otherwise it does no damage, not even to the ground below, though
    // the explosion still shows.
    if (IsAircraftTarget(target)) {
        GameObject* aircraft = TargetToObject(target);
        if (aircraft != nullptr && aircraft->Layer() != 0 && AimsAtAircraftWithin(kAircraftReach)) {
            aircraft->TakeDamage(damage, 0, t.warhead, firer);
        }
    } else {
        ExplosionDamage(coord, damage, firer, t.warhead);
    }
    // Done after the damage, so the scatter shifts only the explosion picture.
    if (t.HasBulletFlag(BulletFlag::kInvisible)) coord = ScatterCoord(false, RandomBetween(0, 32), coord);
    if (t.explosion != -1) CreateAnim(t.explosion, coord, 0, 1);
    Delete();
}

// The result lives in the shared buffer and holds only until the next call for any projectile, so
// it must be used at once.
const int16_t* Bullet::BulletCellList() const {
    size_t n = 0;
    if (type_->id == BulletId::kFlame) {
        n = Append(n, OverlapList(25, coord), 0);
    } else if (type_->id == BulletId::kAtomUp || type_->id == BulletId::kAtomDown) {
        n = Append(n, OverlapList(48, coord), 0);
    } else if (height == 0) {
        n = Append(n, OverlapList(10, coord), 0);
    } else {
        n = Append(n, OverlapList(5, coord), 0);
        // A flying projectile covers two places, its shadow on the ground and its body drawn
        // higher up. The second list is relative to the raised cell, so its offsets are shifted to
        // count from the projectile's own cell.
        const Coordinate raised = MakeCoord(CoordX(coord), static_cast<uint16_t>(CoordY(coord) - height));
        n = Append(n, OverlapList(5, raised), CoordToCell(raised) - CoordToCell(coord));
    }
    CellBuffer[n] = kCellListEnd;
    return CellBuffer.data();
}

bool Bullet::MarkOnMap(MarkMode mode) {
    // The cells are flagged whatever the object level answers: a projectile asks for its redraw at its
    // old place and again at its new one in the same tick, and the second request finds the object
    // marked for redrawing already.
    const bool marked = GameObject::MarkOnMap(mode);
    if (IsOffMap() || !IsActive()) return marked;
    if (!type_->HasBulletFlag(BulletFlag::kInvisible) && GameMap != nullptr) {
        const CellNumber cell = CoordToCell(coord);
        if (CellOnMap(cell)) GameMap->RefreshCells(cell, BulletCellList());
    }
    return marked;
}

void Bullet::Draw(int32_t x, int32_t y, int32_t window) {
    const BulletType& t = *type_;
    if (t.HasBulletFlag(BulletFlag::kInvisible) || t.shape_data == nullptr) return;
    const auto* shape = static_cast<const uint8_t*>(t.shape_data);
    int32_t frame = 0;
    // Frames run opposite to the facing steps: step 8 gives frame 24, and the remainder turns 32
    // back into 0 for step 0.
    if (!t.HasBulletFlag(BulletFlag::kSingleFrame)) frame = (32 - FacingToFrame32[facing.current]) % 32;
    if (t.id == BulletId::kBomblet) frame += static_cast<int32_t>(GameFrame % 6);
    if (t.id == BulletId::kBomb) frame += static_cast<int32_t>(GameFrame % 8);
    const FrontEndServices& front_end = FrontEnd();
    // The shadow goes first, at the ground position, so that the body is drawn over it.
    if (height != 0)
        front_end.draw_shape(shape, frame, x, y, window, 0x330, nullptr, front_end.fade_table("SHADE"));
    // Height to pixels at 24 per cell, rounded to nearest: 256 gives 24, 100 gives 9.
    const int32_t raise = (height * 24 + 128) / 256;
    const uint32_t flags = 0x30 | (t.HasBulletFlag(BulletFlag::kTranslucent) ? 0x1000 : 0);
    front_end.draw_shape(shape, frame, x, y - raise, window, flags, nullptr, front_end.fade_table("UNITS"));
}

void Bullet::EncodePointers() {
    GameObject::EncodePointers();
    // The firer is a raw pointer and is recorded as a target code, which DecodePointers turns back
    // into an object. `target` is a code already and needs no such step.
    coded_firer_ = firer != nullptr ? firer->AsTarget() : kNoTarget;
}

void Bullet::DecodePointers() {
    GameObject::DecodePointers();
    firer = TargetToObject(coded_firer_);
}

bool ProjectileTraitsOf(int32_t type_id, ProjectileTraits& traits) {
    const BulletType* type = BulletTypeAt(type_id);
    if (type == nullptr) return false;
    traits.homing = type->HasBulletFlag(BulletFlag::kHoming);
    traits.dropping = type->HasBulletFlag(BulletFlag::kDropping);
    traits.no_flash = type->HasBulletFlag(BulletFlag::kSpreads);
    traits.anti_aircraft = type->HasBulletFlag(BulletFlag::kAntiAircraft);
    traits.warhead = type->warhead;
    return true;
}

Bullet* LaunchProjectile(const ProjectileLaunch& launch) {
    Bullet* bullet = CreateBullet(launch.type);
    if (bullet == nullptr) return nullptr;
    // These fields must be set before PlaceOnMap, which reads the firer for the range limit, the
    // flag for scatter and the target for the aim. The strength replaces the type's maximum set by
    // the constructor.
    bullet->firer = launch.firer;
    bullet->strength = static_cast<uint16_t>(launch.strength);
    if (launch.on_the_move) bullet->bullet_flags |= BulletState::kInaccurate;
    bullet->AssignBulletTarget(launch.target);
    if (!bullet->PlaceOnMap(launch.launch, launch.facing)) {
        bullet->Delete();
        return nullptr;
    }
    return bullet;
}

bool LaunchFreeProjectile(int32_t type_id, Target target, Coordinate at, Facing facing) {
    Bullet* bullet = CreateBullet(type_id);
    if (bullet == nullptr) return false;
    bullet->strength = 1;
    bullet->AssignBulletTarget(target);
    if (bullet->PlaceOnMap(at, facing)) return true;
    // A projectile that could not be placed still holds its pool slot, so it is given back here.
    bullet->Delete();
    return false;
}
