/*
 * Runs the soldiers on foot, from their pool slot and the INFANTRY section of a scenario to their
 * death. AI drives each frame: fear, firing, animation, then one step of movement.
 * StepTowardDestination plans and calls StartDrive, AI walks the step, and OnCellEntered handles
 * capture, boarding and sabotage on arrival. A soldier's occupancy bit lies at head_to while it
 * walks and at coord otherwise, and the drive and placement methods keep it so. The current action
 * gates new orders through CanBeInterrupted. Some of these calls delete the soldier, so IsActive
 * is asked before its members are used again.
 */
#include "objects/infantry.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "core/debug_check.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/cargo_hold.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "objects/weapons.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/scenario_state.h"
#include "world/section_keys.h"
#include "world/trigger.h"

#include <cstdlib>
#include <string>

// clang-format off
const InfantryActionRow InfantryActionControl[kInfantryActionCount] = {
    {true, 0}, {true, 0}, {true, 0}, {true, 2}, {true, 1}, {false, 2}, {true, 2}, {false, 3},
    {true, 1}, {true, 2}, {true, 2}, {false, 2}, {true, 2}, {false, 2}, {false, 2}, {false, 2},
    {false, 2}, {false, 1}, {false, 2}, {false, 2}, {false, 1}, {false, 2}, {false, 2}, {false, 2},
    {false, 2}, {false, 2}, {false, 2}, {false, 2}, {false, 2}, {false, 2}, {false, 2}, {true, 2},
    {true, 2}, {true, 2},
};
// clang-format on

namespace {

// The text FullName gives for a soldier marked as survivor, in place of its type's own name.
constexpr int32_t kSurvivorText = 650;
// CanEnterCell compares a projectile's warhead with this to learn whether the soldier can burn
// down flammable terrain, and OnCellEntered uses it for the harm done by mineral ground.
constexpr int32_t kFireWarhead = 3;
constexpr int32_t kSoundSabotage = 0;      // BOMBIT1
constexpr int32_t kSoundComeOn = 1;        // CMON1
constexpr int32_t kSoundRockAndRoll = 9;   // ROKROLL1
constexpr int32_t kSoundScold = 61;        // SCOLD2
constexpr int32_t kSoundPlan = 97;         // MPLAN3
constexpr int32_t kSoundCrystal = 100;     // MKRYST1
constexpr int32_t kSoundCommandoYell = 8;  // RAMYELL1
constexpr int32_t kSoundFirstScream = 83;  // NUYELL1
constexpr int32_t kSoundLastScream = 86;
constexpr int32_t kSoundBurnCry = 92;  // YELL1
// A soldier whose primary weapon has this number makes the objects in the target's cell scatter
// with each shot (see AI).
constexpr int32_t kFlameWeapon = 8;
// The building type that single play keeps from capture in its later scenarios, and the first such
// scenario.
constexpr int32_t kGuardedBuildingType = 21;
constexpr int32_t kFirstGuardedScenario = 13;
// The aircraft type an engineer may take over while it carries nobody.
constexpr int32_t kCapturableAircraftType = 0;

// The eight shape directions of the 32 facing steps.
constexpr uint8_t kShapeDirection[32] = {0, 0, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 5, 4,
                                         4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0};

int32_t PlayedScenario() { return static_cast<int32_t>(ScenarioNumber); }

// The cast is not checked, so the object must be of a kind whose type is a CombatType; the callers
// here have tested for an aircraft or a building first.
int32_t TypeIdOf(const GameObject& object) { return static_cast<const CombatType*>(object.TypeOf())->id; }

bool IsCapturableBuilding(const GameObject& object) {
    return object.Kind() == ObjectKind::Building &&
           (static_cast<const CombatType*>(object.TypeOf())->BuildingFlags() &
            BuildingTypeFlag::kCapturable) != 0;
}

void SoundAt(int32_t effect, Coordinate coord) { PlaySoundAt(effect, coord); }

// The punch and kick deaths are named singly, the others are the run from kGunDeath to kFireDeath,
// so the numbering of the actions matters here. AI deletes a soldier once an action of this set
// has played out.
bool IsDeathAction(int32_t action) {
    return action == InfantryAction::kPunchDeath || action == InfantryAction::kKickDeath ||
           (action >= InfantryAction::kGunDeath && action <= InfantryAction::kFireDeath);
}

// Gives the animation rate DoAction starts an action with. The two idle actions are scaled by the
// front end's speed setting; the rest use the table as it stands. The index is not checked here:
// DoAction has already refused numbers outside the table.
uint8_t ActionDelay(int32_t action) {
    const uint8_t delay = InfantryActionControl[action].delay;
    if (action == InfantryAction::kIdle1 || action == InfantryAction::kIdle2) {
        return static_cast<uint8_t>(FrontEnd().speed_scaled_delay(delay));
    }
    return delay;
}

}  // namespace

// Null means an unknown type or a full pool, and callers must test for both. The soldier is built
// in place in its pool slot and stands nowhere until PlaceOnMap succeeds; whoever fails to place
// it has to call Delete, or the slot stays taken.
Infantry* CreateInfantry(int32_t type_id, HouseId house) {
    if (InfantryTypeAt(type_id) == nullptr) return nullptr;
    void* slot = InfantryPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Infantry(type_id, house);
}

// The targets a soldier's frame looks up are nearly all vehicles and aircraft.
[[gnu::always_inline]] inline AimedTarget LookUpTargetInline(Target target) {
    return LookUpTargetThrough(target, KindPool<Unit>{UnitPool, TargetKind::Unit},
                               KindPool<Aircraft>{AircraftPool, TargetKind::Aircraft},
                               KindPool<Infantry>{InfantryPool, TargetKind::Infantry});
}

AimedTarget LookUpTargetOfSoldier(Target target) { return LookUpTargetInline(target); }

// Puts a weakened soldier on the map and sends it off. Its strength is drawn between 5 and half of
// the type's maximum, so a type with 50 comes out with 5 to 25. It is selected only once it stands
// on the map, and if no spot takes it the soldier is deleted again, which returns its pool slot.
void LetOutCrewSoldier(int32_t type_id, HouseId house, bool survivor, Coordinate where, bool select) {
    Infantry* soldier = CreateInfantry(type_id, house);
    if (soldier == nullptr) return;
    if (survivor) soldier->infantry_flags |= InfantryState::kSurvivor;
    soldier->strength = static_cast<uint16_t>(RandomBetween(5, soldier->Type().max_strength / 2));
    if (soldier->PlaceOnMap(where, 0)) {
        // Scatter may itself ask for a Move to a neighbouring cell, so the house's own mission is
        // assigned afterwards and is the last one asked for.
        soldier->Scatter(0, true, ScatterScope::ByOptions);
        soldier->AssignMission(HouseIsHuman(house) ? Mission::Guard : Mission::Hunt);
        if (select) soldier->Select(VoiceReply::Spoken);
    } else {
        soldier->Delete();
    }
}

// The type is read without a test, so the id must be a known one; CreateInfantry checks it before
// it takes a slot.
Infantry::Infantry(int32_t type_id, HouseId house) : MobileUnit(house), type_(InfantryTypeAt(type_id)) {
    action_timer.Set(0);
    strength = type_->max_strength;
    ammo = type_->max_ammo;
}

// This body sets neither type, strength nor ammunition; of the soldier's own state it only starts
// the action timer at 0.
Infantry::Infantry(NoInit tag) : MobileUnit(tag) { action_timer.Set(0); }

// While the game runs, a dying object must give back its spot in the cell and its place in the
// team, or both would go on counting a soldier that is gone. With no game running, or without a
// type, neither is touched.
Infantry::~Infantry() {
    if (!GameRunning || type_ == nullptr) return;
    RemoveFromMap();
    LeaveTeam();
}

// Runs the destructor and then the operator delete below. A method that calls this must return
// without using its members, and its callers may only ask IsActive, which reads the bit left
// cleared in the slot.
void Infantry::Delete() { delete this; }

void Infantry::operator delete(void* element) {
    // The object's life has ended; its slot keeps the cleared active bit for those who look at it.
    Entity* entity = static_cast<Infantry*>(element);
    entity->active &= static_cast<uint8_t>(~1u);
    InfantryPool.FreeToPool(element);
}

int32_t Infantry::FullName() const {
    return (infantry_flags & InfantryState::kSurvivor) ? kSurvivorText : type_->FullName();
}

// The value is made from the pool slot, so a later soldier in the same slot has the same target
// number. References to a deleted soldier therefore cannot be told from references to its
// successor by the number alone.
Target Infantry::AsTarget() const { return TargetOfPoolElement(TargetKind::Infantry, this); }

// kNone is tested first, so that the table is read only for a real action.
bool Infantry::CanBeInterrupted() const {
    return action == InfantryAction::kNone || InfantryActionControl[action].interruptible;
}

// ---------------------------------------------------------------------------------------------------
// Spots

void Infantry::TakeSpot(Coordinate at) {
    // Coordinate 0 means no place, so a caller may pass an unset coordinate and nothing happens.
    if (GameMap == nullptr || at == 0) return;
    Cell& cell = GameMap->CellAt(CoordToCell(at));
    // Each spot of the cell has one bit: sub-cell 3 sets 1 << 3 = 0x08 and leaves its neighbours'
    // bits alone.
    cell.occupancy |= static_cast<uint8_t>(1u << SubCellOfCoord(at));
    // The cell keeps one house for all its spots, the one that took a spot last. CanEnterCell
    // relies on it to tell friend from foe, even for soldiers who have claimed a spot but are
    // still walking toward it.
    cell.infantryOwner = owner;
}

void Infantry::FreeSpot(Coordinate at) {
    if (GameMap == nullptr || at == 0) return;
    Cell& cell = GameMap->CellAt(CoordToCell(at));
    cell.occupancy &= static_cast<uint8_t>(~(1u << SubCellOfCoord(at)));
    // The house is dropped only with the last spot bit. Cleared earlier, the soldiers still there
    // would lose their owner; left standing, an empty cell would look held to CanEnterCell.
    if ((cell.occupancy & kOccupancySpots) == 0) cell.infantryOwner = HouseId::kNone;
}

// The given place is a wish: the soldier goes to the spot that CellFreeSpot picks for it in that
// cell. False means that the place is off the map, has no spot to give or was refused by the base
// class, and then no spot is claimed and the census is left alone.
bool Infantry::PlaceOnMap(Coordinate place, Facing facing_value) {
    if (GameMap == nullptr || !CellOnMap(CoordToCell(place))) return false;
    const Coordinate spot = CellFreeSpot(GameMap->CellAt(CoordToCell(place)), ScenarioSetupDepth > 0, place);
    if (spot == 0 || !MobileUnit::PlaceOnMap(spot, facing_value)) return false;
    facing.current = facing_value;
    facing.desired = facing_value;
    // The type joins both masks of the soldiers owned, the census being taken and its snapshot.
    if (House* house = HouseAt(owner)) {
        CensusMasks& census = house->Census(CensusClass::Infantry);
        census.acc_all |= CensusBit(type_->id);
        census.all |= CensusBit(type_->id);
    }
    if (type_->sight == 0) discovery &= static_cast<uint8_t>(~DiscoveryFlag::kByPlayer);
    // Claimed only after the base placement has succeeded, so a refused placement leaves no
    // occupancy bit behind.
    TakeSpot(coord);
    return true;
}

bool Infantry::RemoveFromMap() {
    if (!IsOffMap()) {
        // StopDrive must come first. It moves a walking soldier's claim from head_to back to
        // coord, where FreeSpot then clears it; in the other order StopDrive would claim coord
        // again and the bit would outlive the soldier.
        StopDrive();
        FreeSpot(coord);
    }
    return MobileUnit::RemoveFromMap();
}

bool Infantry::StartDrive(Coordinate where) {
    if (GameMap == nullptr || where == 0) return false;
    const CellNumber cell = CoordToCell(where);
    if (!CellOnMap(cell)) return false;
    // This facing points from the goal back to the soldier, so the wished point lies on the near
    // side of the new cell. With cells 256 units wide, 124 units from the centre is just short of
    // the edge.
    const Facing back = CoordFacing(where, coord);
    Coordinate spot = CellFreeSpot(GameMap->CellAt(cell), false, MoveCoord(124, back, where));
    // The second search passes true, as scenario setup does, and is made only where CanEnterCell
    // calls the cell free.
    if (spot == 0 && CanEnterCell(cell, -1) == PassResult::Free) {
        spot = CellFreeSpot(GameMap->CellAt(cell), true, MoveCoord(128, back, where));
    }
    if (spot == 0 || !MobileUnit::StartDrive(spot)) return false;
    // From here the claim lies at the goal, so others see the spot as taken before the soldier
    // arrives. The old spot is freed first: if both were the same, freeing last would wipe out the
    // new claim.
    FreeSpot(coord);
    TakeSpot(spot);
    return true;
}

// Ends a step early or on arrival. A walking soldier's claim goes back from head_to to coord; on
// arrival AI has already set coord to head_to, so the same spot is freed and taken again. The
// stance is asked for without force, which lets an uninterruptible action play on.
bool Infantry::StopDrive() {
    if (head_to != 0) {
        FreeSpot(head_to);
        TakeSpot(coord);
        DoAction(IsProne() ? InfantryAction::kProne : InfantryAction::kStand, false);
    }
    return MobileUnit::StopDrive();
}

// ---------------------------------------------------------------------------------------------------
// Cells

PassResult Infantry::CanEnterCell(CellNumber cell, int32_t /*facing*/) const {
    // Occupants are weighed as numbers of the PassResult scale and the largest one is kept: 1 for
    // a hidden stranger, 2 for an allied vehicle on the move, 3 for what the soldier can shoot out
    // of the way, 4 for an allied vehicle standing still. A moving ally (2) beside a visible enemy
    // (3) thus gives an armed soldier 3.
    constexpr int32_t kBlocked = static_cast<int32_t>(PassResult::Blocked);
    // 1.
    if (!CellOnMap(cell) || GameMap == nullptr) return PassResult::Blocked;
    // The map's bounds bind a soldier only when it is already placed and no scenario is being set
    // up, so one may be brought in from outside them.
    if (HasCombatFlag(CombatFlag::kPlaced) && ScenarioSetupDepth == 0 && !GameMap->InMapBounds(cell)) {
        return PassResult::Blocked;
    }
    const Cell& at = GameMap->CellAt(cell);
    // 2. Walls stand in the way until they are broken down.
    if (IsWallOverlay(at.overlay)) return PassResult::Blocked;
    // 3.
    const bool armed = type_->HasPrimaryWeapon();
    const WeaponInfo* weapon = type_->Weapon(0);
    const BulletType* bullet = weapon != nullptr ? BulletTypeAt(weapon->projectile) : nullptr;
    // Only the projectile of the primary weapon counts here; a missing weapon or projectile simply
    // means that the soldier cannot burn anything.
    const bool burns = bullet != nullptr && bullet->warhead == kFireWarhead;
    const Mission mission = GetMission();
    int32_t count = 0;
    for (const GameObject* other = at.occupiers; other != nullptr; other = other->next) {
        if (other == this || !other->IsActive()) continue;
        const ObjectKind kind = other->Kind();
        const Target as_target = other->AsTarget();
        // A soldier sent to capture or sabotage must be able to walk into its goal. Finding the
        // goal answers Free at once, whatever earlier occupants weighed. An aircraft in radio
        // contact is passed over entirely, even when it is the goal.
        if (mission == Mission::Capture || mission == Mission::Sabotage) {
            if (kind == ObjectKind::Aircraft && static_cast<const RadioObject*>(other)->contact != nullptr)
                continue;
            if ((kind == ObjectKind::Building || kind == ObjectKind::Aircraft) &&
                (as_target == destination || as_target == target)) {
                return PassResult::Free;
            }
        }
        if (mission == Mission::Enter && IsLeavingTransport() && as_target == destination)
            return PassResult::Free;
        int32_t value = 0;
        // Allied soldiers add nothing at this point, since they share the cell spot by spot;
        // whether a spot is left is settled from the occupancy bits further down.
        if (HousesAllied(owner, other->Owner())) {
            if (kind == ObjectKind::Unit) {
                value = static_cast<const CombatObject*>(other)->IsDriving() ? 2 : 4;
            } else if (kind == ObjectKind::Aircraft || kind == ObjectKind::Building ||
                       kind == ObjectKind::Terrain) {
                value = kBlocked;
            }
        } else if (other->IsCombatObject() &&
                   static_cast<const CombatObject*>(other)->cloak != CloakState::Visible) {
            // Tested before the weapon, so a hidden enemy gives 1 to an unarmed soldier as well,
            // where a visible one would block it.
            value = 1;
        } else if (!armed) {
            value = kBlocked;
        } else if (kind == ObjectKind::Terrain) {
            value = (other->TypeOf()->HasFlag(ObjectTypeFlag::kFlammable) && burns) ? 3 : kBlocked;
        } else {
            value = 3;
        }
        count = std::max(count, value);
    }
    // 4.
    if (count == 0 && !IsLeavingTransport() && LandRowOf(at.land).speed[0] == 0) return PassResult::Blocked;
    // The vehicle mark decides only where the occupier list gave no obstacle of its own; otherwise
    // the value found there already stands.
    if (count == 0 && (at.occupancy & kOccupiedByVehicle)) return PassResult::Blocked;
    // 5.
    const bool all_spots = (at.occupancy & kOccupancySpots) == kOccupancySpots;
    // Soldiers of another house hold or have claimed a spot here. Allies matter only when every
    // spot is gone. Enemies make the cell breakable at least for an armed soldier and closed to an
    // unarmed one, even with spots free. A cell filled by the soldier's own house is refused by
    // the last test.
    if (at.infantryOwner != HouseId::kNone && at.infantryOwner != HouseIdByte(owner)) {
        if (HousesAllied(owner, at.infantryOwner)) {
            if (all_spots) count = std::max(count, 2);
        } else {
            count = armed ? std::max(count, 3) : kBlocked;
        }
    }
    // 6.
    if (count == 0 && all_spots) return PassResult::Blocked;
    return static_cast<PassResult>(count);
}

const int16_t* Infantry::OverlapCellList() const {
    // The wider list goes to selected soldiers and to actions numbered kFire or higher, so where
    // an action stands in the numbering decides how large an area around the soldier is marked.
    return IsSelected() || action >= InfantryAction::kFire ? OverlapList(36, coord)
                                                           : SmallOverlapList(24, coord);
}

void Infantry::LookAround() {
    // Only the player's own soldiers uncover the map, and a type with sight 0 uncovers nothing.
    if (!IsOwnedByPlayer() || IsOffMap() || type_->sight == 0) return;
    RevealAroundForPlayer(CoordToCell(coord), type_->sight);
}

Coordinate Infantry::FiringCoord() const {
    // This type fires from its own coordinate. The others fire from 53 units further up the map,
    // about a fifth of a 256-unit cell. The range test measures from the same point, so a change
    // here shifts both the shot's origin and the reach.
    if (type_->id == InfantryId::kE4) return coord;
    return MakeCoord(CoordX(coord), static_cast<uint16_t>(CoordY(coord) - 53));
}

// Every soldier's frame asks this of its target: inline in the frame's fire check.
inline bool Infantry::SoldierInRangeOfLookedUp(const AimedTarget& aim) const {
    // A soldier that is not on the map, or has no target, is in range of nothing.
    if (!HasCombatFlag(CombatFlag::kPlaced) || !TargetIsSet(aim.target)) return false;
    return WeaponRangeOfType(*type_, 0) + RangeBonusOf(aim.target, aim.object) >=
           CoordDistance(aim.coord, Infantry::FiringCoord());
}

// CanFireAt gives Ok or Cloaked only for a target in range, so the range test alone refuses the rest
// (nearly every check of a soldier still walking toward its target), before the facing the full check
// works out while the soldier walks.
// The target is copied for the full check only in range, so that the frame keeps the looked-up target
// in registers and out of memory while it is out of range.
inline FireResult Infantry::SoldierCanFireAtRangeFirst(const AimedTarget& aim) const {
    // Out of range is answered before rearming, moving or a missing target are looked at, so a
    // refusal may carry another reason here than CanFireAt would give. Callers should act only on
    // Ok and Cloaked.
    if (!SoldierInRangeOfLookedUp(aim)) return FireResult::OutOfRange;
    const AimedTarget in_range{aim.target, aim.object, aim.coord};
    return SoldierCanFireAtLookedUp(in_range, 0);
}

FireResult Infantry::CanFireAtRangeFirst(const AimedTarget& aim) const {
    return SoldierCanFireAtRangeFirst(aim);
}

// ---------------------------------------------------------------------------------------------------
// Actions

bool Infantry::DoAction(int32_t next, bool forced) {
    // True means that the action has really changed. Force gets past an action that may not be
    // interrupted, but neither past the range check nor past the refusal of the action already
    // running, which would otherwise restart its animation.
    if (next < 0 || next >= kInfantryActionCount) return false;
    // 1.
    if (next == action) return false;
    if (action != InfantryAction::kNone && !forced && !CanBeInterrupted()) return false;
    // 2.
    MarkChanged();
    // The old picture is marked before the action changes, and the animation then starts over at
    // stage 0. An action whose table delay is 0 gets rate 0, which AI takes as the sign that
    // firing has ended.
    action = static_cast<int8_t>(next);
    anim_stage.Set(0, ActionDelay(next));
    // 3.
    if (strength == 0) StopDrive();
    // 4.
    switch (next) {
        // The prone flag turns as the movement starts, not when it is finished.
        case InfantryAction::kLieDown: infantry_flags |= InfantryState::kProne; break;
        case InfantryAction::kGetUp: infantry_flags &= ~InfantryState::kProne; break;
        case InfantryAction::kAcceptFight:
            // The flag lasts until kFightOver or until any mission is assigned, which clears it
            // too. The soldier turns to its opponent at once, so the target must be set before
            // this action is asked for.
            infantry_flags |= InfantryState::kFistFight;
            if (TargetIsSet(target)) {
                const Facing toward = CoordFacing(coord, TargetToCoord(target));
                facing.current = toward;
                facing.desired = toward;
            }
            ClearPath();
            break;
        case InfantryAction::kFightOver: infantry_flags &= ~InfantryState::kFistFight; break;
        default: break;
    }
    return true;
}

void Infantry::Scream(bool burning) {
    // This type has one yell for every death; the others cry out with 92 when burning and with one
    // of 83 to 86 otherwise.
    if (type_->id == InfantryId::kCommando) {
        SoundAt(kSoundCommandoYell, coord);
    } else {
        SoundAt(burning ? kSoundBurnCry : TableRandomPick(kSoundFirstScream, kSoundLastScream), coord);
    }
}

DamageResult Infantry::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // 1.
    SetFiring(false);
    // Lying down halves the damage, rounded down: 7 becomes 3 and 1 becomes 0. The caller's
    // variable is changed along with it.
    if (IsProne() && damage != 0) damage >>= 1;
    // 2.
    DamageResult result = MobileUnit::TakeDamage(damage, distance, warhead, source);
    // A hit that left some damage and did not kill costs this type 5 points more, from the same
    // warhead. The larger of the two results is kept, so a death caused by the second blow is not
    // lost.
    if (damage > 0 && type_->id == InfantryId::kE4 && result != DamageResult::Destroyed) {
        int32_t more = 5;
        const DamageResult again = MobileUnit::TakeDamage(more, distance, warhead, source);
        result = std::max(result, again);
    }
    // 3.
    if (result == DamageResult::None) return result;
    // 4.
    if (result == DamageResult::Destroyed) {
        // The attacker is answered while the soldier still has its orders; the calls after this
        // one take them away.
        RespondToAttack(source);
        StopDrive();
        StopEverything();
        // Guard is made the current mission at once, so the dying soldier keeps no order while its
        // death plays. The object itself stays: AI deletes it when the death animation has run
        // out.
        SetMission(Mission::None);
        AssignMission(Mission::Guard);
        CommenceMission();
        // These three types go off as they fall, and the blast starts from the spot where they
        // stood, with no source named for it.
        switch (type_->id) {
            case InfantryId::kE4:
                CreateAnim(AnimId::kNapalm1, coord);
                ExplosionDamage(coord, 80, nullptr, 3);
                break;
            case InfantryId::kE2:
                CreateAnim(AnimId::kArtilleryExplosion, coord);
                ExplosionDamage(coord, 30, nullptr, 1);
                break;
            case InfantryId::kE5:
                CreateAnim(AnimId::kChemBall, coord);
                ExplosionDamage(coord, 80, nullptr, 1);
                break;
            default: break;
        }
        int32_t death = InfantryAction::kNone;
        bool burning = false;
        // The warhead picks the way of dying. Numbers 6 and 7 are the ones ReceiveRadio passes for
        // a punch and a kick. A number not listed leaves kNone, and then there is neither scream
        // nor death action.
        switch (warhead) {
            case 0:
            case 8:
            case 9:
            case 10: death = InfantryAction::kGunDeath; break;
            case 1: death = InfantryAction::kExplosionDeath; break;
            case 2: death = InfantryAction::kShellDeath; break;
            case 3:
            case 4:
            case 5:
                death = InfantryAction::kFireDeath;
                burning = true;
                break;
            case 6: death = InfantryAction::kPunchDeath; break;
            case 7: death = InfantryAction::kKickDeath; break;
            case 11:
                // This warhead feeds its source 30 points, held at the maximum of the source's
                // type: 50 of 60 becomes 60, not 80. The sum is made in 32 bits, so it cannot wrap
                // before it is capped.
                if (source != nullptr) {
                    const uint32_t maximum = source->TypeOf()->max_strength;
                    source->strength =
                        static_cast<uint16_t>(std::min<uint32_t>(source->strength + 30u, maximum));
                }
                death = InfantryAction::kGunDeath;
                break;
            default: break;
        }
        if (death != InfantryAction::kNone) {
            Scream(burning);
            // Forced, since the soldier may be in the middle of an action that would refuse to
            // give way.
            DoAction(death, true);
        }
        return result;
    }
    // 5.
    if (source != nullptr) Scatter(source->CenterCoord(), false, ScatterScope::ByOptions);
    // A first hit from a known source lifts fear straight to 100, or 200 for a fearful soldier.
    // Otherwise it grows by 2 above half health (128 of 256) and by 10 at or below it, and stops
    // at 255, so 250 + 10 does not wrap to 4. AI takes one off per frame and keeps the soldier
    // down until fear is under 10, so 100 holds it for about ninety frames.
    if (source != nullptr && fear < 100) {
        fear = IsFearful() ? 200 : 100;
    } else {
        fear = static_cast<uint8_t>(std::min(255, fear + (HealthRatio() > 128 ? 2 : 10)));
    }
    return result;
}

// Only gives orders: a Move mission and a neighbouring cell as destination. The walking is done
// later by AI. Threat 0 means that no place of danger is known.
void Infantry::Scatter(Coordinate threat, bool forced, ScatterScope scope) {
    if (GameMap == nullptr || IsOffMap()) return;
    // 1.
    if (IsDriving() || TargetIsSet(destination)) forced = false;
    // A soldier already under way has just lost its force, so from here on only fear can move it.
    // One that stands still with a target stays to fight unless it is fearful or forced.
    if (!IsFearful() && TargetIsSet(target) && !forced) return;
    if (!CanBeInterrupted()) return;
    // 2.
    if (OwnerIsHuman() && !forced && team == nullptr && !EveryoneScatters(scope)) return;
    // What gets past this is either fearful or still forced; for a human house the test above must
    // have let it through as well.
    if (!IsFearful() && !forced) return;
    // 3.
    int32_t start = 0;
    // The start direction comes from the threat's side when there is one. Without a threat it is
    // the soldier's facing if it stands exactly at the centre, or else the way from the centre to
    // where it stands. A facing has 256 steps, so division by 32 gives one of eight directions: 64
    // gives 2.
    const Coordinate centre = CellToCoord(CoordToCell(coord));
    if (threat != 0) {
        start = CoordFacing(threat, coord) / 32;
    } else if (coord == centre) {
        start = facing.current / 32;
    } else {
        start = CoordFacing(centre, coord) / 32;
    }
    // Shifts the start by -2 to +2, so soldiers in one place do not all begin alike. The result
    // may be negative; the mask in the loop brings -1 round to 7.
    start += RandomBetween(0, 4) - 2;
    // 4.
    const CellNumber here = CoordToCell(coord);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t direction = (start + i) & 7;
        static constexpr int32_t kColumnStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        // A cell number alone hides the map's side edges: from cell 63 one step east is 64, the
        // first cell of the next row. The column worked out separately becomes 64 and is refused.
        const int32_t column = here % 64 + kColumnStep[direction];
        const CellNumber next = static_cast<CellNumber>(here + AdjacentCellOffset[direction]);
        if (column < 0 || column >= 64 || !CellOnMap(next) || !GameMap->InMapBounds(next)) continue;
        if (CanEnterCell(next, direction) != PassResult::Free) continue;
        AssignMission(Mission::Move);
        AssignDestination(CellToTarget(next));
    }
}

RadioMessage Infantry::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    switch (message) {
        case RadioMessage::TakeThisKick:
        case RadioMessage::TakeThisPunch: {
            // The roll takes one of three strengths for the blow, and TakeDamage halves it for a
            // soldier lying down, so a kick of 15 costs 7. The warhead numbers 7 and 6 lead to the
            // matching death there.
            static constexpr int32_t kKicks[3] = {10, 15, 4};
            static constexpr int32_t kPunches[3] = {4, 7, 1};
            const bool kick = message == RadioMessage::TakeThisKick;
            const int32_t roll = RandomBetween(0, 2);
            int32_t damage = kick ? kKicks[roll] : kPunches[roll];
            const DamageResult result = TakeDamage(damage, 0, kick ? 7 : 6, this);
            // Static tells the opponent that the soldier is dead, Roger that it still stands.
            return result == DamageResult::Destroyed ? RadioMessage::Static : RadioMessage::Roger;
        }
        case RadioMessage::FancyFisticuffs:
            // Only the partner already in radio contact can start a fist fight.
            if (from == nullptr || from != contact) return RadioMessage::UnableToComply;
            // Set before the action, because kAcceptFight turns the soldier toward its target.
            target = from->AsTarget();
            DoAction(InfantryAction::kAcceptFight, true);
            return RadioMessage::Roger;
        default: break;
    }
    return MobileUnit::ReceiveRadio(from, message, parameter);
}

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void Infantry::DetachTarget(Target which, bool all) {
    // Compared before the base class drops the target. Without this the firing animation could run
    // on to the frame of the shot with nothing left to shoot at.
    if (which == target) SetFiring(false);
    MobileUnit::DetachTarget(which, all);
}

void Infantry::AssignMission(Mission next) {
    if (next == Mission::Sabotage) SoundAt(kSoundSabotage, coord);
    // Any new mission ends a fist fight, whether or not kFightOver was reached.
    infantry_flags &= ~InfantryState::kFistFight;
    MobileUnit::AssignMission(next);
}

void Infantry::AssignTarget(Target aim) {
    // A path planned before the new target was given no longer counts.
    ClearPath();
    CombatObject::AssignTarget(aim);
    // An unarmed engineer has no use for a target but to walk into it.
    if (TargetIsSet(destination) || type_->HasPrimaryWeapon() ||
        !type_->HasInfantryFlag(InfantryFlag::kCaptures))
        return;
    // TargetToObject may give null, and this is tested before the building is looked at.
    const GameObject* building = TargetToObject(aim);
    if (building != nullptr && IsCapturableBuilding(*building) && MayHeadForCapture(*building)) {
        AssignDestination(aim);
    }
}

bool Infantry::MayHeadForCapture(const GameObject& building) const {
    return GameType != GameMode::Single ||
           (TypeIdOf(building) != kGuardedBuildingType && PlayedScenario() < kFirstGuardedScenario);
}

// Starts from the general answer and narrows it for soldiers. The order of the tests matters:
// sabotage comes first, then boarding, then capture, and the first that fits is returned.
MouseAction::Code Infantry::ActionOnObject(GameObject* object) const {
    MouseAction::Code action = CombatObject::ActionOnObject(object);
    if (action == MouseAction::kSelf) action = MouseAction::kNone;
    if (object == nullptr) return action;
    if (type_->id == InfantryId::kCommando && action == MouseAction::kAttack &&
        object->Kind() == ObjectKind::Building) {
        return MouseAction::kSabotage;
    }
    if (IsOwnedByPlayer() && object != this && object->IsCombatObject() &&
        HousesAllied(owner, object->Owner())) {
        // The only way to learn whether an ally takes passengers is to ask it by radio, and that
        // call wants a sender it may change, hence the cast in a const method.
        auto* self = const_cast<Infantry*>(this);
        auto* host = static_cast<RadioObject*>(object);
        if (host->ReceiveRadio(self, RadioMessage::MayIBecomePassenger, &RadioScratch) == RadioMessage::Roger)
            return MouseAction::kEnter;
    }
    if (type_->HasInfantryFlag(InfantryFlag::kCaptures) && action == MouseAction::kAttack &&
        object->Owner() != owner) {
        bool capturable = false;
        if (object->Kind() == ObjectKind::Aircraft) {
            capturable = TypeIdOf(*object) == kCapturableAircraftType &&
                         static_cast<const CombatObject*>(object)->PipCount() == 0;
        } else if (IsCapturableBuilding(*object)) {
            capturable = GameType != GameMode::Single || TypeIdOf(*object) != kGuardedBuildingType ||
                         PlayedScenario() < kFirstGuardedScenario;
        }
        if (capturable) return MouseAction::kCapture;
        // Without a weapon there is nothing to fall back on, so the answer is no action instead of
        // an attack the soldier could not make.
        if (!type_->HasPrimaryWeapon()) return MouseAction::kNone;
    }
    return action;
}

void Infantry::CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) {
    // The order was chosen under other circumstances: it falls back to what it is made of.
    if (action != ActionOnObject(object)) {
        switch (action) {
            case MouseAction::kEnter: action = MouseAction::kMove; break;
            case MouseAction::kCapture:
            case MouseAction::kSabotage: action = MouseAction::kAttack; break;
            // Any other order that no longer fits is dropped rather than replaced.
            default: action = MouseAction::kNone; break;
        }
    }
    MobileUnit::CommandOnObject(action, object, reply);
}

void Infantry::AssignDestination(Target where) {
    // A new goal ends the step being walked, which also takes the claim on the next spot back to
    // where the soldier is.
    if (TargetIsSet(where)) StopDrive();
    // Ordering a human player's prone soldier to the goal it already has makes it stand up, unless
    // it is fearful.
    if (OwnerIsHuman() && IsProne() && where == destination && !IsFearful())
        DoAction(InfantryAction::kGetUp, false);
    // The Enter mission may still be waiting to begin, so the queued mission counts as well.
    const bool entering = GetMission() == Mission::Enter || queued_mission == Mission::Enter;
    GameObject* object = TargetToObject(where);
    RadioObject* host =
        object != nullptr && object->IsCombatObject() ? static_cast<RadioObject*>(object) : nullptr;
    if (entering && contact == nullptr && host != nullptr) {
        if (host->contact != nullptr) {
            // Another passenger is boarding: wait for the transport.
            home_target = where;
        } else if (SendRadio(RadioMessage::ComeIn, host) == RadioMessage::Roger) {
            // The transport has answered but must also agree to the loading. If it does not, the
            // contact is closed and the soldier merely walks there, so the transport's radio does
            // not stay taken.
            if (SendRadio(RadioMessage::TryingToLoad, nullptr) != RadioMessage::Roger) {
                SendRadio(RadioMessage::OverAndOut, nullptr);
                AssignMission(Mission::Move);
            }
        } else {
            AssignMission(Mission::Move);
        }
    } else {
        // Any destination that does not start a boarding voids the path planned so far.
        ClearPath();
    }
    MobileUnit::AssignDestination(where);
}

Target Infantry::FindTarget(uint32_t flags_value) {
    const int8_t primary = type_->primary;
    // A soldier that has no weapon but can capture widens the search to chosen buildings.
    if (primary == kNoWeapon && type_->HasInfantryFlag(InfantryFlag::kCaptures))
        flags_value |= ScanFlag::kChosenBuildings;
    // Weapon number 0 is a real weapon, not the lack of one. Its bearer looks for infantry and
    // buildings too, but under a human player it picks no target of its own on Guard or AreaGuard.
    if (primary == 0) {
        if (OwnerIsHuman() && (GetMission() == Mission::Guard || GetMission() == Mission::AreaGuard))
            return kNoTarget;
        return CombatObject::FindTarget(flags_value | ScanFlag::kInfantry | ScanFlag::kBuildings);
    }
    if (primary == kNoWeapon) {
        // Of the unarmed types only the engineer searches at all; the rest get no target.
        return type_->id == InfantryId::kEngineer ? MobileUnit::FindTarget(flags_value) : kNoTarget;
    }
    const WeaponInfo* weapon = WeaponAt(primary);
    const BulletType* bullet = weapon != nullptr ? BulletTypeAt(weapon->projectile) : nullptr;
    // A dropping projectile adds aircraft to what is searched.
    if (bullet != nullptr && bullet->HasBulletFlag(BulletFlag::kDropping)) flags_value |= ScanFlag::kAircraft;
    return MobileUnit::FindTarget(flags_value);
}

FireResult Infantry::CanFireAt(Target aim, int32_t weapon) const {
    return SoldierCanFireAtLookedUp(LookUpTarget(aim), weapon);
}

FireResult Infantry::SoldierCanFireAtLookedUp(const AimedTarget& aimed, int32_t weapon) const {
    // The soldier's own reasons to hold fire come first; only when none applies are the general
    // combat checks made.
    if (FiringNow()) return FireResult::Rearming;
    if (!TargetIsSet(aimed.target)) return FireResult::NoTarget;
    const bool driving = IsDriving();
    if (driving && SpecialOptionOn(kSpecialFireOnTheMove)) return FireResult::Moving;
    if (!CanBeInterrupted()) return FireResult::Moving;
    if (driving) {
        // The cast to eight bits takes the short way round the circle: facing 250 and a target at
        // 10 give -240, which becomes 16. A walking soldier may fire only within 32 steps, an
        // eighth of a turn, to either side.
        const int32_t off = static_cast<int8_t>(CoordFacing(coord, aimed.coord) - facing.current);
        if (off > 32 || off < -32) return FireResult::Moving;
    }
    // The mobile level keeps the combat level's checks, which take the target as looked up here.
    static_assert(std::is_same_v<decltype(&MobileUnit::CanFireAt), decltype(&CombatObject::CanFireAt)>);
    return CanFireAtLookedUp(aimed, weapon);
}

GameObject* Infantry::FireAt(Target aim, int32_t weapon) {
    GameObject* shot = CombatObject::FireAt(aim, weapon);
    // With no shot made, neither fear nor mission changes and no sound is heard.
    if (shot == nullptr) return nullptr;
    // A fearful soldier that has spent its last round panics and gives up attacking or hunting. AI
    // refills its ammunition once that fear has worn off.
    if (IsFearful() && ammo == 0) {
        fear = 255;
        if (GetMission() == Mission::Attack || GetMission() == Mission::Hunt) AssignMission(Mission::Guard);
    }
    const WeaponInfo* info = type_->Weapon(weapon);
    if (info != nullptr && info->sound >= 0) SoundAt(info->sound, coord);
    return shot;
}

void Infantry::LetGoOfFactory() {
    // Only a building is told; a contact with a transport is left as it is.
    if (contact == nullptr || contact->Kind() != ObjectKind::Building) return;
    TransmitRadio(RadioMessage::ImClear, nullptr, nullptr);
}

// Takes the first reason that applies: a target means Attack, a destination means Move. With
// neither, the soldier guards in single play or under a human player, while a computer's soldier
// in other games goes hunting.
void Infantry::EnterIdleMode(bool /*initial*/) {
    LetGoOfFactory();
    if (TargetIsSet(target)) {
        AssignMission(Mission::Attack);
    } else if (TargetIsSet(destination)) {
        AssignMission(Mission::Move);
    } else if (GameType == GameMode::Single || OwnerIsHuman()) {
        AssignMission(Mission::Guard);
    } else {
        AssignMission(Mission::Hunt);
    }
}

// The voice effects by sound id: the commando's, the civilians' and the soldiers'.
namespace {
constexpr int8_t kCommandoSelect[] = {11, 12, 13};  // YEAH1, YES1, YO1
constexpr int8_t kCommandoMove[] = {2, 7, 6};       // GOTIT1, ONIT1, NOPRBLM1
constexpr int8_t kCommandoAttack[] = {6, 2, 6, 7};  // NOPRBLM1, GOTIT1, NOPRBLM1, ONIT1
// Repeated entries make a reply likelier: 26 and 32 stand here twice among seven, so each is
// chosen two times in seven.
constexpr int8_t kSoldierSelect[] = {19, 26, 26, 32,
                                     32, 25, 21};  // ACKNO, REPORT1 ×2, YESSIR1 ×2, READY, AWAIT1
constexpr int8_t kSoldierMove[] = {22, 22, 22, 28,
                                   27, 29, 20, 20};  // MOVOUT1 ×3, ROGER, RITAWAY, UGOTIT, AFFIRM1 ×2
constexpr int8_t kSoldierAttack[] = {27, 20, 20, 29,
                                     24, 32, 32, 32};  // RITAWAY, AFFIRM1 ×2, UGOTIT, NOPROB, YESSIR1 ×3
constexpr int32_t kGirlYeah = 15;
constexpr int32_t kGuyYeah = 17;
constexpr int32_t kGirlOkay = 14;
constexpr int32_t kGuyOkay = 16;
// One of these follows a kill by the commando, when AI plays the taunt that CreditKill prepared.
constexpr int8_t kTaunts[] = {5, 4, 3, 10};            // LEFTY1, LAUGH1, KEEPEM1, TUFFGUY1
constexpr int8_t kPeldrimSelect[] = {93, 94, 95, 96};  // MYES1, MCOMND1, MHELLO1, MHMMM1
constexpr int8_t kPeldrimMove[] = {98, 99};            // MCOURSE1, MYESYES1
}  // namespace

void Infantry::Speak(const int8_t* commando, int32_t commando_count, const int8_t* soldier,
                     int32_t soldier_count, bool attack) {
    int32_t effect = 0;
    if (type_->id == InfantryId::kCommando) {
        effect = commando[TableRandomPick(0, commando_count - 1)];
    } else if (type_->HasInfantryFlag(InfantryFlag::kCivilianVoice)) {
        const bool female = type_->HasInfantryFlag(InfantryFlag::kFemale);
        // The selection is recognised by the address of its table, so VoiceSelect must pass
        // kSoldierSelect itself and not a copy.
        const bool select = !attack && soldier == kSoldierSelect;
        effect = select ? (female ? kGirlYeah : kGuyYeah) : (female ? kGirlOkay : kGuyOkay);
    } else {
        effect = soldier[TableRandomPick(0, soldier_count - 1)];
    }
    Reply(effect);
}

// The speaker is named by its pool index plus one, so the first slot gives 1 and no soldier speaks
// as 0.
void Infantry::Reply(int32_t effect) { PlayVoice(effect, InfantryPool.PoolIndexOf(this) + 1); }

// Leaves the acknowledged flag alone, unlike the two replies below: being selected is no order, so
// SayScold has nothing to answer for.
void Infantry::VoiceSelect() {
    if (type_->id == InfantryId::kPeldrim) {
        Reply(kPeldrimSelect[TableRandomPick(0, 3)]);
        return;
    }
    Speak(kCommandoSelect, 3, kSoldierSelect, 7, false);
}

void Infantry::VoiceMove() {
    // Marks that an order was just given, which lets SayScold complain if the way turns out to be
    // closed. AI takes the mark away at the end of a full frame.
    infantry_flags |= InfantryState::kAcknowledged;
    if (type_->id == InfantryId::kPeldrim) {
        Reply(kPeldrimMove[TableRandomPick(0, 1)]);
        return;
    }
    Speak(kCommandoMove, 3, kSoldierMove, 8, false);
}

void Infantry::VoiceAttack() {
    infantry_flags |= InfantryState::kAcknowledged;
    Speak(kCommandoAttack, 4, kSoldierAttack, 8, true);
}

void Infantry::CreditKill() {
    // The chance grows with the kills made before this one: with none the roll of 0 to 5 cannot
    // pass, with 3 it passes half of the time, and from 6 on it does every time. The commando
    // needs no roll. The taunt waits for the timer and is played in AI.
    if (type_->id == InfantryId::kCommando || RandomBetween(0, 5) < kill_count) {
        infantry_flags |= InfantryState::kTaunt;
        action_timer.Set(30);
    }
    ++kill_count;
}

int32_t Infantry::MissionAttack() {
    // An engineer does not fight a building but walks in: the target becomes its destination and
    // the mission turns to Capture, which OnCellEntered completes.
    if (type_->id == InfantryId::kEngineer && TargetKindOf(target) == TargetKind::Building) {
        destination = target;
        AssignMission(Mission::Capture);
        return 1;
    }
    return MobileUnit::MissionAttack();
}

void Infantry::RandomIdleAction() {
    // Only a soldier with no action or one of the first two, upright, standing still and not
    // firing, may fidget.
    if (action > 1 || IsProne() || IsDriving() || FiringNow()) return;
    const bool computer = !OwnerIsHuman();
    // 1.
    if (IsFearful() && computer && fear > 10) {
        Scatter(0, true, ScatterScope::ByOptions);
        return;
    }
    // 2.
    if (type_->id == InfantryId::kC10 && RandomBetween(0, 3) == 0) DoAction(InfantryAction::kIdle2, false);
    // 3.
    const int32_t r = RandomBetween(0, 55);
    // Of the 56 values rolled, 0 to 13 have a case below and the others leave the soldier as it
    // is. The turn picks one of eight facings, 32 steps apart, and sets both current and desired
    // so that no turning motion follows.
    auto turn = [this] {
        const Facing toward = static_cast<Facing>(RandomBetween(0, 7) * 32);
        facing.current = toward;
        facing.desired = toward;
    };
    switch (r) {
        case 0:
        case 3:
        case 4: turn(); break;
        case 1:
            DoAction(InfantryAction::kIdle1, false);
            turn();
            // The remark needs a soldier that the player has discovered but not selected, and then
            // comes in one case out of twenty.
            if (type_->id == InfantryId::kPeldrim && !IsSelected() && IsDiscoveredByPlayer() &&
                RandomBetween(0, 19) == 0) {
                SoundAt(RandomBetween(0, 1) ? kSoundCrystal : kSoundPlan, coord);
            }
            break;
        case 2:
            DoAction(InfantryAction::kIdle2, false);
            turn();
            if (type_->id == InfantryId::kCommando && IsOwnedByPlayer() && !IsSelected() &&
                RandomBetween(0, 2) == 0)
                SoundAt(kSoundComeOn, coord);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            if (IsFearful() && computer) Scatter(0, true, ScatterScope::ByOptions);
            break;
        case 10: DoAction(InfantryAction::kGesture2, false); break;
        case 11: DoAction(InfantryAction::kGesture4, false); break;
        case 12: DoAction(InfantryAction::kGesture1, false); break;
        case 13: DoAction(InfantryAction::kGesture3, false); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------------
// The frame

void Infantry::OnCellEntered(bool arrived) {
    const Cell* cell = GameMap != nullptr ? &GameMap->CellAt(CoordToCell(coord)) : nullptr;
    // 1. An engineer at the building it was sent to takes it over and is gone.
    if (arrived && cell != nullptr && GetMission() == Mission::Capture) {
        GameObject* building = CellBuildingOccupier(*cell);
        if (building != nullptr && building->AsTarget() == destination && building->IsCombatObject()) {
            // The capture uses up the engineer. After Delete its members must not be read, so the
            // method returns at once, and AI asks IsActive after this call.
            static_cast<CombatObject*>(building)->CaptureBy(owner);
            Delete();
            return;
        }
        // The goal was lost on the way: the soldier takes up an idle mission, and if it stands
        // inside some building it is made to step out.
        if (!TargetIsSet(destination)) {
            EnterIdleMode(false);
            if (building != nullptr) Scatter(0, true, ScatterScope::ByOptions);
        }
    }
    // 2. At the transport it is boarding, standing in the same cell.
    if (arrived && cell != nullptr && GetMission() == Mission::Enter && contact != nullptr &&
        contact->AsTarget() == destination && CoordToCell(contact->coord) == CoordToCell(coord) &&
        contact->IsCombatObject()) {
        // Kept in a local, since the radio exchange and the removal from the map may change the
        // contact before the cargo is attached.
        RadioObject* transport = contact;
        if (TransmitRadio(RadioMessage::ImAPassenger, nullptr, transport) ==
            RadioMessage::AttachToTransport) {
            // Leaving the map first gives back the spot in the cell; the soldier lives on as cargo
            // and is not deleted.
            RemoveFromMap();
            CargoAttach(static_cast<CombatObject*>(transport)->cargo, this);
            return;
        }
    }
    // 3. A saboteur at its building sets the charge and runs.
    if (arrived && cell != nullptr && GetMission() == Mission::Sabotage) {
        GameObject* occupier = CellBuildingOccupier(*cell);
        if (occupier != nullptr && occupier->Kind() == ObjectKind::Building &&
            occupier->AsTarget() == destination) {
            SetDemolitionCharge(*occupier, AsTarget());
            // Must be cleared before the scatter below, because Scatter ignores its force for a
            // soldier that still has a destination, and the saboteur would stay beside its own
            // charge.
            destination = kNoTarget;
            Uncloak();
            rearm = static_cast<uint8_t>(RearmTime(false));
            Scatter(occupier->CenterCoord(), true, ScatterScope::Everyone);
        }
    }
    // 4. Put down by a transport: clear of it now.
    if (arrived && cell != nullptr && IsLeavingTransport()) {
        TransmitRadio(RadioMessage::ImClear, nullptr, nullptr);
        const bool first_side = HouseActsLike(owner) == HouseId::kGoodGuy;
        DoAction(first_side ? InfantryAction::kGesture1 : InfantryAction::kGesture3, false);
        if (type_->id == InfantryId::kCommando) SoundAt(kSoundRockAndRoll, coord);
        // When all the spots are taken, those in the cell are asked to move on and make room.
        if ((cell->occupancy & kOccupancySpots) == kOccupancySpots)
            ScatterCellObjects(GameMap->CellAt(CoordToCell(coord)), 0, true, ScatterScope::ByOptions);
    }
    // Out of the barracks it came from.
    if (arrived && cell != nullptr && contact != nullptr && CellBuildingOccupier(*cell) != contact)
        LetGoOfFactory();
    // 5.
    if (arrived) CommenceMission();
    // Done on every call, not only on arrival.
    LookAround();
    MobileUnit::OnCellEntered(arrived);
    // The base class may have removed the soldier, so it is asked again whether it is alive and on
    // the map. Arriving on mineral ground then costs 2 points, or 1 when prone, and the fire
    // warhead makes a death here a burning one.
    if (arrived && IsActive() && !IsOffMap() && GameMap != nullptr &&
        GameMap->CellAt(CoordToCell(coord)).land == LandType::Mineral && type_->id != InfantryId::kE5) {
        int32_t damage = 2;
        TakeDamage(damage, 0, kFireWarhead, nullptr);
    }
}

void Infantry::AI() {
    // 1. A soldier that died during the step is no longer active (its target number is fixed by its
    // pool slot, so it cannot tell).
    CombatFrame(true);
    // Every later step reads the members, so a soldier deleted in the combat frame must stop here.
    if (!IsActive()) return;
    // Rate 0 belongs to actions that do not animate, so the firing action is over and the firing
    // state goes with it.
    if (FiringNow() && anim_stage.rate == 0) SetFiring(false);
    // 2.
    if (GetMission() == Mission::Guard && team == nullptr && GameMap != nullptr && !IsOffMap() &&
        !GameMap->InMapBounds(CoordToCell(coord))) {
        // A soldier on guard outside the map's bounds and in no team is taken out of the game.
        StopEverything();
        Delete();
        return;
    }
    // 3.
    if (!IsDriving() && CanBeInterrupted()) CommenceMission();
    // 4.
    if (fear != 0 && type_->id != InfantryId::kC10) {
        // Fear falls by one each frame. When it reaches 0, a soldier without ammunition is filled
        // up again, which ends the panic that FireAt began.
        --fear;
        if (fear == 0 && ammo == 0 && type_->HasPrimaryWeapon()) ammo = type_->max_ammo;
    }
    if (IsProne()) {
        // The same limit of 10 serves both ways: under it the soldier gets up, at 10 or more it
        // lies down, so it does not flicker between the two.
        if (fear < 10) DoAction(InfantryAction::kGetUp, false);
    } else if (fear >= 10 &&
               !((IsDriving() || TargetIsSet(destination)) && SpecialOptionOn(kSpecialFireOnTheMove))) {
        DoAction(InfantryAction::kLieDown, false);
    }
    if (IsFearful() && fear > 10 && !IsDriving() && !TargetIsSet(destination))
        Scatter(1, false, ScatterScope::ByOptions);
    // 5.
    if (!TargetIsSet(destination) && !IsProne() && (infantry_flags & InfantryState::kTaunt) &&
        action_timer.Remaining() == 0) {
        infantry_flags &= ~InfantryState::kTaunt;
        DoAction(RandomBetween(0, 1) ? InfantryAction::kGesture1 : InfantryAction::kGesture3, false);
        if (type_->id == InfantryId::kCommando) SoundAt(kTaunts[TableRandomPick(0, 3)], coord);
    }
    // 6.
    if (TargetIsSet(target) && type_->HasPrimaryWeapon()) {
        const FireResult can = SoldierCanFireAtRangeFirst(LookUpTargetInline(target));
        // This only begins the firing action; the shot itself leaves further down, when the
        // animation reaches the type's firing frame. A soldier walking to its target has come
        // close enough, so its destination and path are dropped.
        if (can == FireResult::Ok) {
            DoAction(IsProne() ? InfantryAction::kFireProne : InfantryAction::kFire, false);
            SetFiring(true);
            const Facing toward = CoordFacing(coord, TargetToCoord(target));
            facing.desired = toward;
            facing.current = toward;
            if (target == destination) {
                destination = kNoTarget;
                ClearPath();
            }
        } else if (can == FireResult::Cloaked) {
            // The target could be hit but for the soldier's own cloak, so it shows itself now and
            // can fire in a later frame.
            Uncloak();
        }
    }
    if (FiringNow() && anim_stage.stage == (IsProne() ? type_->fire_prone : type_->fire_standing)) {
        // Copied before the shot, so that the scatter below uses the place that was fired at even
        // if the shot changes the target.
        const Target aim = target;
        FireAt(aim, 0);
        if (type_->primary == kFlameWeapon && GameMap != nullptr && TargetIsSet(aim)) {
            ScatterCellObjects(GameMap->CellAt(TargetToCellNumber(aim)), coord, true,
                               ScatterScope::ByOptions);
        }
    }
    // 7.
    if (action != InfantryAction::kNone) {
        const InfantryFrames& row = (*type_->frames)[static_cast<size_t>(action)];
        // The action has shown its last frame. A soldier then returns to walking or crawling if it
        // is on its way, and otherwise to standing or lying.
        if (anim_stage.stage >= row.count) {
            const bool prone = IsProne();
            const int32_t next = IsDriving() ? (prone ? InfantryAction::kCrawl : InfantryAction::kWalk)
                                             : (prone ? InfantryAction::kProne : InfantryAction::kStand);
            // The same action again is refused at once (a walk goes on walking); a death is never the
            // next action, so it is asked for only after that.
            if (next != action) {
                if (IsDeathAction(action)) {
                    Delete();
                    return;
                }
                // Forced, because the finished action may still be listed as one that cannot be
                // interrupted.
                DoAction(next, true);
            }
        }
    }
    // 8.
    if (FiringNow()) return;
    // 9.
    if (IsDriving()) {
        // A step that sends no word to anyone between lifting and putting reads no threat and no cell
        // there, so a step within a region leaves the threat tables untouched, and one within a cell
        // that keeps its overlap marks leaves the cells as they were: it moves the soldier with no lift
        // and put at all. A footprint hold would find nothing more to keep.
        // The goal's differences as CoordFacing takes them (each half a signed 16-bit number) serve the
        // distance too, which reads them modulo 2^16.
        const int32_t east = static_cast<int16_t>(CoordX(head_to)) - static_cast<int16_t>(CoordX(coord));
        const int32_t north = static_cast<int16_t>(CoordY(coord)) - static_cast<int16_t>(CoordY(head_to));
        // A goal 15 units away or less is reached in this frame by setting the coordinate, so the
        // soldier does not overshoot and turn back.
        const bool stepping = DistanceOfDifferences(east, north) > 15;
        const bool quiet = stepping && !IsLeavingTransport() &&
                           !(HasCombatFlag(CombatFlag::kTethered) && contact != nullptr);
        int32_t pace = speed;
        // Lying down halves the pace, but a fearful soldier whose type does not crawl runs at
        // double pace instead.
        if (IsProne())
            pace = (IsFearful() && !type_->HasInfantryFlag(InfantryFlag::kCrawls)) ? pace * 2 : pace / 2;
        // Scales by 256ths and rounds: pace 255 with type speed 8 gives (2040 + 128) / 256 = 8,
        // prone pace 127 gives 4 and the doubled 510 gives 16.
        const int32_t step = (pace * type_->speed + 128) / 256;
        // The step's end is worked out once, and again below only if the lift or a word to the
        // transport moved the soldier or its goal.
        const Coordinate from = coord;
        const Coordinate toward = head_to;
        const Coordinate next = stepping ? MoveCoord(step, FacingOfDifferences(east, north), from) : from;
        // StepWithinCell itself moves the soldier when it answers true. It is asked only for a
        // quiet step, as the right side is skipped otherwise.
        const bool kept = quiet && StepWithinCell(next);
        if (!kept) MarkOnMap(MarkMode::Lift);
        if (kept) {
            // Moved already.
        } else if (stepping) {
            if (IsLeavingTransport()) TransmitRadio(RadioMessage::WeBumped, nullptr, nullptr);
            coord = coord == from && head_to == toward ? next
                                                       : MoveCoord(step, CoordFacing(coord, head_to), coord);
            MarkOnMap(MarkMode::Put);
        } else {
            AdvancePath();
            // The coordinate is set before StopDrive, so the claim stays on the spot reached
            // instead of returning to the old one. OnCellEntered comes last and sees a soldier
            // that has arrived and stands still.
            coord = head_to;
            MarkOnMap(MarkMode::Put);
            StopDrive();
            OnCellEntered(true);
            // Arrival can end in a capture that deletes the engineer, and nothing below may then
            // be touched.
            if (!IsActive()) return;
            if (TargetIsSet(destination) && TargetToCellNumber(destination) == CoordToCell(coord)) {
                destination = kNoTarget;
                ClearPath();
                if (GetMission() == Mission::Move) EnterIdleMode(false);
            }
        }
    } else {
        // 10.
        if (GetMission() == Mission::Guard && queued_mission == Mission::None && TargetIsSet(destination)) {
            // On Guard with nothing queued, a leftover destination would have no order behind it.
            destination = kNoTarget;
        }
        // The strength test keeps a dying soldier from setting off again while its death plays.
        if (TargetIsSet(destination) && strength > 0 && GetMission() != Mission::Guard)
            StepTowardDestination();
    }
    // 11.
    infantry_flags &= ~InfantryState::kAcknowledged;
}

CellNumber Infantry::NextPathCell() const {
    // The mask keeps the index within the eight offsets whatever the path holds, so the result
    // means something only while HasPath is true. It may lie off the map; callers test that.
    return static_cast<CellNumber>(CoordToCell(coord) + AdjacentCellOffset[path[0] & 7]);
}

void Infantry::SayScold() {
    // Speaks only when an order has just been acknowledged, and then clears the mark, so one order
    // is scolded at most once.
    if ((infantry_flags & InfantryState::kAcknowledged) == 0) return;
    infantry_flags &= ~InfantryState::kAcknowledged;
    SoundAt(kSoundScold, coord);
}

// Checks or plans the path and, if the next cell is free, starts one step toward it. Each way out
// without a step leaves the soldier standing, and AI tries again as long as a destination remains.
void Infantry::StepTowardDestination() {
    const int32_t distance = CoordDistance(coord, TargetToCoord(destination));
    // A path planned earlier may run into a cell that has filled up since; near the goal only the steps
    // that lead there are kept.
    bool first_step_free = false;
    if (HasPath()) {
        if (!CellOnMap(NextPathCell()) || CanEnterCell(NextPathCell(), path[0]) != PassResult::Free) {
            ClearPath();
        } else {
            first_step_free = true;
            // Cuts the path to about the number of cells left, at least one: a distance of 700
            // gives 2, so path[2] becomes the end and steps 0 and 1 are kept.
            const int32_t cells = std::max(distance / 256, 1);
            if (cells < kMobilePathLength) path[cells] = kPathEnd;
        }
    }
    if (!HasPath()) {
        // The countdown spaces out the planning, so a soldier without a way does not search in
        // every frame.
        if (path_countdown.Remaining() > 0) return;
        if (!PlanPath()) {
            // Beyond 639 units, two and a half cells, or while leaving a transport, a failed plan
            // uses up one retry, and after a success ten failures in a row are needed to give up.
            // Nearer than that the soldier counts as close enough and drops the goal at once.
            if (distance > 639 || IsLeavingTransport()) {
                if (--retries <= 0) {
                    destination = kNoTarget;
                    SayScold();
                }
            } else {
                destination = kNoTarget;
            }
            StopDrive();
            return;
        }
        retries = 10;
    }
    const CellNumber next = NextPathCell();
    // A kept path's first step was found free just above, with the map and the path's first step as
    // they stand now (the shortening leaves the first step).
    const PassResult pass = first_step_free   ? PassResult::Free
                            : CellOnMap(next) ? CanEnterCell(next, path[0])
                                              : PassResult::Blocked;
    DebugCheck("a kept path's first step is no longer free",
               [&] { return !first_step_free || CanEnterCell(next, path[0]) == PassResult::Free; });
    if (pass != PassResult::Free) {
        const Mission now = GetMission();
        // A human player's soldier blocked within two cells (512 units) settles for where it is
        // instead of pushing on.
        if ((now == Mission::Move || now == Mission::Enter) && OwnerIsHuman() && !IsLeavingTransport() &&
            distance < 512) {
            destination = kNoTarget;
        }
        if (pass == PassResult::Breakable && GameMap != nullptr && CellOnMap(next)) {
            Cell& blocker = GameMap->CellAt(next);
            GameObject* occupier = CellFirstOccupier(blocker);
            if (occupier != nullptr) {
                // Whoever stands in the way is attacked only if it is no ally. The present
                // destination is handed over with the new mission.
                if (!AlliedWith(occupier))
                    OverrideMission(Mission::Attack, occupier->AsTarget(), destination);
            } else if (IsWallOverlay(blocker.overlay)) {
                OverrideMission(Mission::Attack, CellToTarget(next), destination);
            }
        }
        ClearPath();
        StopDrive();
        SayScold();
        return;
    }
    if (StartDrive(CellToCoord(next))) {
        // Taken after StartDrive, because head_to then holds the spot chosen in the next cell,
        // which need not be its centre.
        const Facing toward = CoordFacing(coord, head_to);
        facing.current = toward;
        facing.desired = toward;
        SetSpeed(255);
        DoAction(IsProne() ? InfantryAction::kCrawl : InfantryAction::kWalk, false);
    }
}

void Infantry::Draw(int32_t x, int32_t y, int32_t window) {
    if (type_->shape_data != nullptr) {
        // The facing is reduced in two tables, from 256 steps to 32 and from there to the eight
        // directions of the shapes, which run the other way round: step 8 gives 6, step 24 gives
        // 2.
        const int32_t direction = kShapeDirection[FacingToFrame32[facing.current]];
        // kNone is no row of the frame table, so a soldier without an action is drawn with action
        // 0.
        const int32_t frame =
            type_->FrameOf(action == InfantryAction::kNone ? 0 : action, anim_stage.stage, direction);
        DrawCloaked(*this, static_cast<const uint8_t*>(type_->shape_data), frame, x - 2, y + 4, window);
    }
    // Drawn after the shape, so whatever the base class adds lies on top; it runs even when the
    // type has no shape loaded.
    CombatObject::Draw(x, y, window);
}

// ---------------------------------------------------------------------------------------------------
// The scenario section

void ReadInfantrySection(const char* scenario_text) {
    for (const SectionLine& line : ReadSectionLines("INFANTRY", scenario_text, "\r\n")) {
        std::string fields[8];
        size_t field = 0;
        for (const char c : line.value) {
            if (c == ',') {
                // Stops at the eighth comma, before a ninth field would be written past the array;
                // the rest of the line is ignored.
                if (++field == 8) break;
            } else {
                fields[field] += c;
            }
        }
        const HouseId house = HouseTypeFromName(fields[0].c_str());
        const int32_t type = InfantryTypeFromName(fields[1].c_str());
        if (house == HouseId::kNone || type < 0) continue;
        // The strength is written in 256ths of the type's maximum, and values outside 0 to 256 are
        // pulled to the nearer end.
        const int32_t share = std::clamp(std::atoi(fields[2].c_str()), 0, 256);
        const int32_t cell = std::atoi(fields[3].c_str());
        const int32_t spot = std::atoi(fields[4].c_str());
        // Checked before anything is created, since the spot indexes the table of positions below.
        if (!CellOnMap(cell) || spot < 0 || spot > 4) continue;
        const Mission mission = MissionFromName(fields[5].c_str());
        const Facing facing_value = static_cast<Facing>(std::atoi(fields[6].c_str()));
        Infantry* infantry = CreateInfantry(type, house);
        if (infantry == nullptr) continue;
        // Rows have 64 cells and a cell is 256 units wide: cell 130 is column 2, row 2, so its
        // corner is at 512, 512 and the spot's offset is added to that.
        const Coordinate place =
            MakeCoord((cell % 64) * 256 + kSpotPositions[spot].x, (cell / 64) * 256 + kSpotPositions[spot].y);
        if (!infantry->PlaceOnMap(place, facing_value)) {
            // Without a place on the map the soldier would only hold a pool slot, so it is given
            // back.
            infantry->Delete();
            continue;
        }
        if (Trigger* trigger = FindTriggerByName(fields[7].c_str())) {
            infantry->trigger = trigger;
            // Counts this soldier among those tied to the trigger.
            ++trigger->holders;
        }
        // Adding 128 rounds to the nearest point: a maximum of 50 with 128 gives (6400 + 128) /
        // 256 = 25, and with 256 the full 50.
        const uint32_t product = (static_cast<uint32_t>(infantry->Type().max_strength) * share) & 0xFFFFFF;
        infantry->strength = static_cast<uint16_t>((product + 128) / 256);
        // The written mission holds in single play and for human houses, and begins at once. In
        // other games a computer's soldiers choose for themselves through EnterIdleMode.
        if (GameType == GameMode::Single || HouseIsHuman(house)) {
            infantry->AssignMission(mission);
            infantry->CommenceMission();
        } else {
            infantry->EnterIdleMode(true);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Making the objects of a type.

GameObject* InfantryType::CreateObject(HouseId house) const { return CreateInfantry(id, house); }

// False means that no soldier is left over: one that finds no spot is deleted before the return.
// No mission is assigned here.
bool InfantryType::CreateAndPlace(HouseId house, CellNumber cell) const {
    if (!CellOnMap(cell) || GameMap == nullptr) return false;
    Infantry* infantry = CreateInfantry(id, house);
    if (infantry == nullptr) return false;
    const Cell& at = GameMap->CellAt(cell);
    const Coordinate spot = CellFreeSpot(at, false, CellToCoord(cell));
    // PlaceOnMap looks for a spot once more, starting from the one found here. Facing 64 is a
    // quarter turn, which is east.
    if (spot == 0 || !infantry->PlaceOnMap(spot, 64)) {
        infantry->Delete();
        return false;
    }
    return true;
}
