/*
 * Runs what combat objects have in common: cloaking, range and fire tests, shooting, damage, radio
 * talk, discovery, capture and the recording of kills. StepCloak moves the cloak state on, and
 * CanFireAt refuses a shot unless that state is Visible. FireAt makes the shot and sets the rearm
 * time and ammunition that the next test reads. Targets are kept as coded values and looked up
 * when needed, so DetachTarget must drop those of an object that goes away. The kPlaced flag, set
 * once the object is inside the map bounds, gates the range tests.
 */
#include "objects/combat_object.h"
#include "objects/anim.h"

#include <algorithm>

#include "core/random.h"
#include "core/special_options.h"
#include "objects/bullet.h"
#include "objects/combat_rules.h"
#include "objects/game_sound.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/event_lists.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/trigger.h"

namespace {

bool IsKind(const GameObject* object, ObjectKind kind) { return object != nullptr && object->Kind() == kind; }

CombatObject* AsCombatObject(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

void SpringTrigger(GameObject& object, TriggerEventId event) {
    if (object.trigger != nullptr) TripObjectTrigger(*object.trigger, object, event);
}

// The rest of MarkDiscoveredBy for a side that had not discovered the object. Nearly every call finds
// it discovered already (each step into a seen cell asks), and returns without the registers this
// part needs saved.
[[gnu::noinline]] bool MarkNewlyDiscovered(CombatObject& object, HouseId house, bool by_player) {
    // Only a discovery by a side no human plays ends an ambush; being found by a human side leaves
    // the mission alone.
    if (!HouseIsHuman(house) && object.mission == Mission::Ambush) object.AssignMission(Mission::Hunt);
    if (by_player) {
        if (object.owner == house) {
            object.LookAround();
        } else {
            SpringTrigger(object, TriggerEventId::Discovered);
            if (House* side = HouseAt(object.owner)) side->Set(HouseFlag::kDiscovered, true);
        }
        object.discovery |= DiscoveryFlag::kByPlayer;
    } else {
        object.discovery |= DiscoveryFlag::kByComputer;
    }
    return true;
}

}  // namespace

HouseId CombatObject::LocalPlayerHouseId() { return LocalPlayerHouse(); }

CombatObject::CombatObject(HouseId owner_house) : owner(owner_house) {
    // Starts past stage 0, since StepCloak keeps a visible object from cloaking while the stage is
    // 0.
    cloak_stage.Set(1, 0);
    // A stored answer, not worked out on demand: whatever changes the owner must set it again, as
    // CaptureBy does.
    SetCombatFlag(CombatFlag::kPlayerOwned,
                  owner_house != HouseId::kNone && owner_house == LocalPlayerHouseId());
}

// ---------------------------------------------------------------------------------------------------
// Frame logic and cloaking.

void CombatObject::AI() { CombatFrame(Kind() != ObjectKind::Building); }

// Moves the cloak on by one frame. A visible object may start to cloak, a fading one runs until
// its level reaches 5 or 0, and a cloaked one waits for Uncloak or Shimmer.
void CombatObject::StepCloak() {
    if (cloak == CloakState::Visible) {
        if (IsOwnedByPlayer()) MarkOnMap(MarkMode::Changed);
        cloak_stage.Advance();
        // After an uncloak the stage is back at 0, so the object stays visible until the stage has
        // advanced and the weapon is rearmed.
        if (rearm == 0 && cloak_stage.stage != 0) {
            // A badly damaged object cloaks only now and then; the draw happens only on that branch.
            if (HealthRatio() > 64 || RandomBetween(0, 25) == 1) Cloak();
        }
        return;
    }
    cloak_stage.Advance();
    switch (cloak) {
        case CloakState::Cloaking:
            MarkOnMap(MarkMode::Changed);
            // Level 2 covers stages 10 to 18 (10 × 256 / 38 = 67, 18 × 256 / 38 = 121). The draw
            // comes last, so random numbers are used only for a badly damaged object in those
            // stages.
            if (CloakLevel(true) == 2 && HealthRatio() < 64 && RandomBetween(1, 3) == 1) {
                cloak = CloakState::Uncloaking;
                break;
            }
            // Ownership must be ignored here: for the player's own object the level stops at 3,
            // and the fade would never end. Level 5 needs stage 38, as 37 × 256 / 38 is 249, still
            // level 4.
            if (CloakLevel(true) == 5) {
                cloak = CloakState::Cloaked;
                cloak_stage.countdown = 0;
                cloak_stage.rate = 0;
                // Shimmer works only on a cloaked object, so the state is set first. A unit
                // carrying the flag is thrown back to stage 19 each time and never stays hidden.
                if (Kind() == ObjectKind::Unit && CarriesFlag()) {
                    Shimmer();
                } else {
                    DetachAll(false);
                }
                if (Kind() == ObjectKind::Unit && !HouseIsHuman(owner))
                    Scatter(0, true, ScatterScope::ByOptions);
            }
            break;
        case CloakState::Cloaked:
            if (IsOwnedByPlayer()) MarkOnMap(MarkMode::Changed);
            break;
        case CloakState::Uncloaking:
            MarkOnMap(MarkMode::Changed);
            if (CloakLevel(true) == 0) {
                cloak = CloakState::Visible;
                cloak_stage.Set(0, 15);
            }
            break;
        case CloakState::Visible: break;
    }
}

int32_t CombatObject::CloakLevel(bool ignore_ownership) const {
    return CloakLevelOf(cloak, cloak_stage.stage, !ignore_ownership && IsOwnedByPlayer());
}

void CombatObject::Cloak() {
    if (!HasCombatFlag(CombatFlag::kCloakable)) return;
    if (cloak != CloakState::Visible && cloak != CloakState::Uncloaking) return;
    PlaySoundAt(kCloakSound, coord);
    DetachAll(false);
    cloak = CloakState::Cloaking;
    cloak_stage.Set(0, 1);
}

void CombatObject::Uncloak() {
    if (!HasCombatFlag(CombatFlag::kCloakable)) return;
    if (cloak != CloakState::Cloaking && cloak != CloakState::Cloaked) return;
    PlaySoundAt(kCloakSound, coord);
    cloak = CloakState::Uncloaking;
    cloak_stage.Set(0, 1);
}

void CombatObject::Shimmer() {
    if (!HasCombatFlag(CombatFlag::kCloakable) || cloak != CloakState::Cloaked) return;
    cloak = CloakState::Cloaking;
    // Stage 19 of 38 gives 19 × 256 / 38 = 128, level 3, so the object shows as a tint and needs
    // half a fade to vanish again.
    cloak_stage.Set(kShimmerStage, 1);
}

void CombatObject::Flash(int32_t count) { flash.Load(count); }

// ---------------------------------------------------------------------------------------------------
// Weapons.

int32_t CombatObject::WeaponRange(int32_t weapon) const { return WeaponRangeOfType(*CombatTypeOf(), weapon); }

// Modes −1 and 0 come back unchanged. Any other gives twice the longer weapon range, at most 2560,
// which is ten cells: 1024 gives 2048, and 1536 gives 2560 instead of 3072.
int32_t CombatObject::ScanRange(int32_t mode) const {
    if (mode == -1 || mode == 0) return mode;
    const int32_t range = std::max(WeaponRange(0), WeaponRange(1)) * 2;
    if (range <= 0) return 0;
    return std::min(range, 2560);
}

// The short wait is 9 ticks; the full one is the first weapon's rearm time plus 3, also after a
// shot with the second weapon.
int32_t CombatObject::RearmTime(bool full) const {
    if (!full) return 9;
    const WeaponInfo* w = CombatTypeOf()->Weapon(0);
    return (w != nullptr ? w->rearm : 0) + 3;
}

bool CombatObject::InRangeOfCoord(Coordinate where, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced)) return false;
    return WeaponRange(weapon) >= CoordDistance(where, FiringCoord());
}

bool CombatObject::InRangeOfTarget(Target aim, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced) || !TargetIsSet(aim)) return false;
    return InRangeOfLookedUp(LookUpTarget(aim), weapon);
}

// A building's size adds to the range; a target whose object is gone stands at coordinate 0.
bool CombatObject::InRangeOfLookedUp(const AimedTarget& aim, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced) || !TargetIsSet(aim.target)) return false;
    const int32_t range = WeaponRange(weapon) + RangeBonusOf(aim.target, aim.object);
    return range >= CoordDistance(aim.coord, FiringCoord());
}

// The footprint bonus of a range test against a building: 64 per cell of its width plus height.
int32_t CombatObject::BuildingRangeBonusOf(const GameObject* object) {
    if (!IsKind(object, ObjectKind::Building)) return 0;
    int32_t w = 0, h = 0;
    static_cast<const CombatObject*>(object)->CombatTypeOf()->FootprintCells(w, h);
    // A building of 2 by 3 cells adds (2 + 3) × 64 = 320, a cell and a quarter.
    return (w + h) * 64;
}

bool CombatObject::InRangeOfObject(const GameObject* object, int32_t weapon) const {
    if (!HasCombatFlag(CombatFlag::kPlaced) || object == nullptr) return false;
    const int32_t range = WeaponRange(weapon) + BuildingRangeBonusOf(object);
    return range >= CoordDistance(object->CenterCoord(), FiringCoord());
}

FireResult CombatObject::CanFireAt(Target aim, int32_t weapon) const {
    if (!TargetIsSet(aim)) return FireResult::NoTarget;
    return CanFireAtLookedUp(LookUpTarget(aim), weapon);
}

// The first reason found is the one returned: an object that is both rearming and out of range
// answers Rearming.
FireResult CombatObject::CanFireAtLookedUp(const AimedTarget& aim, int32_t weapon) const {
    if (!TargetIsSet(aim.target)) return FireResult::NoTarget;
    GameObject* object = aim.object;
    const CombatObject* victim = AsCombatObject(object);
    if (victim != nullptr && victim->cloak == CloakState::Cloaked) return FireResult::Illegal;
    // Every weapon number other than 0 means the second slot.
    const WeaponInfo* w = CombatTypeOf()->Weapon(weapon == 0 ? 0 : 1);
    if (w == nullptr) return FireResult::Illegal;
    // victim is used without a null test, which relies on aircraft being combat objects. An
    // aircraft at altitude 0 can be fired at by weapons that are not anti-aircraft.
    if (IsKind(object, ObjectKind::Aircraft) && victim->Altitude() > 0) {
        ProjectileTraits traits;
        const bool known = ProjectileTraitsOf(w->projectile, traits);
        if (!known || !traits.anti_aircraft) return FireResult::Illegal;
    }
    if (rearm != 0) return FireResult::Rearming;
    if (!InRangeOfLookedUp(aim, weapon)) return FireResult::OutOfRange;
    // Only 0 blocks the shot: a negative count passes here and is not lowered by FireAt, so firing
    // never uses it up.
    if (ammo == 0) return FireResult::NoAmmo;
    if (cloak != CloakState::Visible) return FireResult::Cloaked;
    return FireResult::Ok;
}

// Checks only that there is a target and a weapon with a projectile. Range, rearming, ammunition
// and cloak are not looked at, so CanFireAt must be asked first.
GameObject* CombatObject::FireAt(Target aim, int32_t weapon) {
    const WeaponInfo* w = CombatTypeOf()->Weapon(weapon == 0 ? 0 : 1);
    if (w == nullptr || w->projectile < 0 || !TargetIsSet(aim)) return nullptr;

    const Coordinate aim_point = TargetToCoord(aim);
    Coordinate launch = FiringCoord();
    ProjectileTraits traits;
    ProjectileTraitsOf(w->projectile, traits);
    Facing launch_facing;
    // Homing and dropping projectiles leave the way the weapon points; the rest are launched along
    // the line to the target. A dropping one starts from the object's centre.
    if (traits.homing || traits.dropping) {
        launch_facing = FiringFacing();
        if (traits.dropping) launch = CenterCoord();
    } else {
        launch_facing = CoordFacing(launch, aim_point);
    }

    const bool on_the_move =
        SpecialOptionOn(kSpecialFireOnTheMove) && Kind() != ObjectKind::Building && IsDriving();
    GameObject* shot =
        LaunchProjectile({w->projectile, this, w->damage, aim, launch, launch_facing, on_the_move});

    if (!traits.no_flash) SetCombatFlag(CombatFlag::kJustFired, true);
    // The bit is read before it is flipped. A double-shot type with the bit set waits the full
    // time after this shot and 9 ticks after the next; for other types the bit, and with it the
    // choice of wait, stays as it is.
    rearm = static_cast<uint8_t>(RearmTime((discovery & DiscoveryFlag::kDoubleShot) != 0));
    if (CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kDoubleShot)) discovery ^= DiscoveryFlag::kDoubleShot;
    if (w->muzzle != kNoMuzzle) {
        CreateAttachedAnim(MuzzleAnimFor(w->muzzle, FiringFacing()), launch, this);
    }
    if (ammo > 0) --ammo;
    MarkOnMap(MarkMode::Changed);
    FireBetrays(aim);
    return shot;
}

// A shot shows where the firer stands: the cells around it are revealed to the local player, unless
// he owns or already knows the firer and sees its cell; in multiplayer only a shot at his own object.
void CombatObject::FireBetrays(Target aim) {
    const CellNumber cell = CoordToCell(coord);
    const bool known = IsOwnedByPlayer() || IsDiscoveredByPlayer();
    const bool mapped = CellMappedForPlayer(cell);
    if (known && mapped) return;
    if (GameType != GameMode::Single) {
        const GameObject* victim = TargetToObject(aim);
        if (victim == nullptr || victim->Owner() != LocalPlayerHouseId()) return;
    }
    RevealAroundForPlayer(cell, 1);
}

void CombatObject::AssignTarget(Target aim) {
    if (aim == target) return;
    if (!TargetIsSet(aim)) {
        target = kNoTarget;
        return;
    }
    if (aim == AsTarget()) {
        aim = CellToTarget(CoordToCell(coord));
    } else if (TargetKindOf(aim) != TargetKind::Cell) {
        const GameObject* object = TargetToObject(aim);
        // A dead or inactive object is refused and leaves no target at all, not the previous one.
        // A cell skips this test, having no object to lose.
        if (object == nullptr || !object->IsActive() || object->strength == 0) aim = kNoTarget;
    }
    target = aim;
}

// ---------------------------------------------------------------------------------------------------
// Damage, detaching, missions.

DamageResult CombatObject::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead,
                                      GameObject* source) {
    const DamageResult result = RadioObject::TakeDamage(damage, distance, warhead, source);
    if (result == DamageResult::Destroyed) {
        TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
        StopEverything();
    } else if (result != DamageResult::None) {
        if (source != nullptr && !HousesAllied(source->Owner(), owner))
            SetCombatFlag(CombatFlag::kAttacked, true);
        // Any harm short of destruction makes a cloaked object show, whoever caused it; the
        // attacked flag above needs a source that is not allied.
        Shimmer();
    }
    return result;
}

void CombatObject::StopEverything() {
    AssignTarget(kNoTarget);
    AssignDestination(kNoTarget);
    TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
    DetachAll(true);
    Unselect();
}

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void CombatObject::DetachTarget(Target leaving, bool all) {
    // The suspended mission is cleared first. If the leaving object is both the suspended and the
    // current target, RestoreMission below must not bring it back.
    if (suspended_mission != Mission::None && leaving == suspended_target) {
        suspended_mission = Mission::None;
        suspended_target = kNoTarget;
    }
    if (leaving == target) {
        AssignTarget(kNoTarget);
        RestoreMission();
    }
    if (all && contact != nullptr && contact->AsTarget() == leaving) {
        TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
    }
}

void CombatObject::OverrideMission(Mission next, Target aim, Target destination) {
    suspended_target = target;
    RadioObject::OverrideMission(next, aim, destination);
    AssignTarget(aim);
}

bool CombatObject::RestoreMission() {
    if (!RadioObject::RestoreMission()) return false;
    // Going through AssignTarget drops a saved target that has died in the meantime.
    AssignTarget(suspended_target);
    return true;
}

bool CombatObject::OrderMission(Mission next, Target aim, Target destination, VoiceReply reply) {
    if (reply == VoiceReply::Spoken) {
        if (next == Mission::Attack) {
            VoiceAttack();
        } else {
            VoiceMove();
        }
    }
    // The order is only queued as an event here; this method changes neither mission nor target
    // itself. The voice answers at once.
    return QueueMegaMissionEvent(AsTarget(), static_cast<uint8_t>(next), aim, destination);
}

// ---------------------------------------------------------------------------------------------------
// Radio.

RadioMessage CombatObject::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    switch (message) {
        case RadioMessage::OverAndOut:
            // The tether is taken down first, before the base class handles the end of the
            // contact.
            SendRadio(RadioMessage::TetherBroken, from);
            RadioObject::ReceiveRadio(from, message, parameter);
            return RadioMessage::Roger;
        case RadioMessage::PerformingManeuver:
        case RadioMessage::ClearToUnload:
        case RadioMessage::BackupIntoRefinery:
            SendRadio(RadioMessage::TetherEstablished, from);
            RadioObject::ReceiveRadio(from, message, parameter);
            return RadioMessage::Roger;
        case RadioMessage::ImClear:
            SendRadio(RadioMessage::TetherBroken, from);
            return SendRadio(RadioMessage::OverAndOut, from);
        case RadioMessage::TetherEstablished:
            // Tethering is a handshake: the flag is set before the answer goes out, so when the
            // other side echoes the message it finds the flag set and falls through to the base
            // class. Without that order the two would answer each other without end. Breaking the
            // tether works the same way.
            if (!HasCombatFlag(CombatFlag::kTethered)) {
                SetCombatFlag(CombatFlag::kTethered, true);
                SendRadio(RadioMessage::TetherEstablished, from);
                return RadioMessage::Roger;
            }
            break;
        case RadioMessage::TetherBroken:
            if (HasCombatFlag(CombatFlag::kTethered)) {
                SetCombatFlag(CombatFlag::kTethered, false);
                SendRadio(RadioMessage::TetherBroken, from);
                return RadioMessage::Roger;
            }
            break;
        case RadioMessage::RepairOneStep:
            if (HealthRatio() < 256) {
                const int32_t price = std::max(CombatTypeOf()->RepairCost(), 1);
                House* side = HouseAt(owner);
                // Roger comes back even when the side cannot pay, so it does not prove that a step
                // was made. A type with a step of 0 still gains 1.
                if (side != nullptr && MoneyOnHand(*side) >= price) {
                    ChargeMoney(*side, price);
                    const int32_t step = CombatTypeOf()->RepairStep();
                    strength = static_cast<uint16_t>(strength + (step > 0 ? step : 1));
                }
                return RadioMessage::Roger;
            }
            break;
        case RadioMessage::AttackThisTarget:
            if (CombatTypeOf()->HasPrimaryWeapon()) {
                AssignTarget(static_cast<Target>(parameter != nullptr ? *parameter : 0));
                AssignMission(Mission::Attack);
                return RadioMessage::Roger;
            }
            break;
        case RadioMessage::ReloadOneStep:
            if (ammo == CombatTypeOf()->max_ammo) return RadioMessage::UnableToComply;
            ++ammo;
            return RadioMessage::Roger;
        default: break;
    }
    return RadioObject::ReceiveRadio(from, message, parameter);
}

bool CombatObject::MarkOnMap(MarkMode mode) {
    if (!RadioObject::MarkOnMap(mode)) return false;
    if (HasCombatFlag(CombatFlag::kTethered) && contact != nullptr)
        SendRadio(RadioMessage::WeBumped, contact);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Placing, discovery, selection, capture and kills.

bool CombatObject::PlaceOnMap(Coordinate where, Facing facing_value) {
    if (!RadioObject::PlaceOnMap(where, facing_value)) return false;
    facing = {facing_value, facing_value};
    EnterIdleMode(true);
    CommenceMission();
    // An object placed outside the bounds stays without the flag, and so has nothing in range,
    // until OnCellEntered sees it come inside.
    SetCombatFlag(CombatFlag::kPlaced, GameMap != nullptr && GameMap->InMapBounds(CoordToCell(where)));
    return true;
}

void CombatObject::OnCellEntered() {
    const CellNumber cell = CoordToCell(coord);
    if (GameMap != nullptr && GameMap->InMapBounds(cell)) {
        const CombatType* type = CombatTypeOf();
        // Units of types 13 and 15 are not given the flag here when they enter the bounds.
        const bool transit = Kind() == ObjectKind::Unit && (type->id == 13 || type->id == 15);
        if (!transit) SetCombatFlag(CombatFlag::kPlaced, true);
    }
    if (!IsDiscoveredByPlayer() && CellVisibleToPlayer(cell)) {
        MarkDiscoveredBy(LocalPlayerHouseId());
    }
}

bool CombatObject::MarkDiscoveredBy(HouseId house) {
    if (house == HouseId::kNone) return false;
    const bool by_player = house == LocalPlayerHouseId();
    if (by_player && IsDiscoveredByPlayer()) return false;
    // The other sides share one bit, so once one of them has discovered the object the rest get
    // false.
    if (!by_player && (discovery & DiscoveryFlag::kByComputer) != 0) return false;
    return MarkNewlyDiscovered(*this, house, by_player);
}

void CombatObject::ClearDiscovered() {
    if (!HouseIsHuman(owner)) discovery &= static_cast<uint8_t>(~DiscoveryFlag::kByPlayer);
}

bool CombatObject::Select(VoiceReply reply) {
    const HouseId player = LocalPlayerHouseId();
    const House* player_side = HouseAt(player);
    const bool player_defeated = player_side != nullptr && player_side->IsDefeated();
    if (!IsDiscoveredByPlayer() && owner != player && !player_defeated) return false;
    if (!RadioObject::Select(reply)) return false;
    if (IsOwnedByPlayer() && reply == VoiceReply::Spoken) VoiceSelect();
    return true;
}

bool CombatObject::CaptureBy(HouseId house) {
    if (house == owner) return false;
    SpringTrigger(*this, TriggerEventId::PlayerEnters);  // a capture springs the Player Enters event
    // Called without a killer, so the loss is entered but nobody gets credit, and the Attacked and
    // Discovered events do not spring. This and the next two calls need the old owner and must
    // come before owner changes.
    RecordKill(nullptr);
    RecordHouseCapture(house, owner, Kind() == ObjectKind::Building);
    if (House* side = HouseAt(owner)) side->SetLastKiller(house);
    DetachAll(false);
    owner = house;
    SetCombatFlag(CombatFlag::kPlayerOwned, house == LocalPlayerHouseId());
    return true;
}

void CombatObject::RecordKill(GameObject* killer) {
    if (killer != nullptr) {
        SpringTrigger(*this, TriggerEventId::Attacked);
        SpringTrigger(*this, TriggerEventId::Discovered);
    }
    SpringTrigger(*this, TriggerEventId::Destroyed);
    if (killer != nullptr) {
        // A killer below the combat level earns no credit itself, but its side still becomes the
        // last killer.
        CombatObject* credited = AsCombatObject(killer);
        if (credited != nullptr) credited->CreditKill();
        if (House* side = HouseAt(owner)) side->SetLastKiller(killer->Owner());
    }
    const bool building = Kind() == ObjectKind::Building;
    // Other kinds count as losses without condition; a building only when CountsAsLoss says so.
    RecordHouseLoss(owner, killer != nullptr ? killer->Owner() : HouseId::kNone, building,
                    !building || CountsAsLoss());
    FrontEnd().display_changed(DisplayPart::Radar);  // the radar's list of players counts the kills
}

void CombatObject::CreditKill() { ++kill_count; }

// ---------------------------------------------------------------------------------------------------
// Worth, refund, crew, docking and the player's permissions.

int32_t CombatObject::RefundAmount() const {
    return RefundFor(CombatTypeOf()->OwnCost(), CargoFullness(), HouseIsHuman(owner));
}

int32_t CombatObject::Value() const {
    int32_t value = 0;
    // Cargo counts in multiplayer, or from build level 9 on. Two passengers worth 10 and 20 add
    // 30, and each value includes what that passenger carries itself.
    if (cargo.first != nullptr && (GameType != GameMode::Single || BuildLevel > 8)) {
        for (const GameObject* o = cargo.first; o != nullptr; o = o->next) value += o->Value();
    }
    return value + ThreatValue() + CombatTypeOf()->target_value;
}

// Draws random numbers, so two calls can differ. An unarmed object of a side other than neutral
// gives 0 in six cases of seven, and otherwise 13 or 7 with equal chance.
int32_t CombatObject::CrewType() const {
    const HouseId side = HouseActsLike(owner);
    if (side == HouseId::kNeutral) return RandomBetween(7, 15);
    if (CombatTypeOf()->HasPrimaryWeapon()) return 0;
    if (RandomBetween(0, 6) != 1) return 0;
    return RandomBetween(0, 1) != 0 ? 13 : 7;
}

CombatObject* CombatObject::FindDockBuilding(int32_t building_type, bool allied) {
    const House* side = HouseAt(owner);
    if (side == nullptr || (side->Census(CensusClass::Building).all & CensusBit(building_type)) == 0)
        return nullptr;
    const ObjectPool* pool = PoolOfKind(TargetKind::Building);
    if (pool == nullptr) return nullptr;
    CombatObject* best = nullptr;
    int32_t best_distance = 0;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        CombatObject* b = AsCombatObject(pool->LiveMapObjectAt(i));
        if (b == nullptr || b->IsOffMap() || b->CombatTypeOf()->id != building_type) continue;
        if (allied ? !HousesAllied(b->owner, owner) : b->owner != owner) continue;
        // Asked last, as it sends a real message to the building; those that do not answer Roger
        // are passed over.
        if (SendRadio(RadioMessage::MayIBecomePassenger, b) != RadioMessage::Roger) continue;
        const int32_t distance = CoordDistance(b->TargetCoord(), CenterCoord());
        // A primary building replaces the best so far even when it is farther away, and its
        // distance then becomes the one to beat.
        if (best == nullptr || distance < best_distance || b->HasCombatFlag(CombatFlag::kPrimary)) {
            best = b;
            best_distance = distance;
        }
    }
    return best;
}

bool CombatObject::CanRepair() const {
    const ObjectKind kind = Kind();
    if (kind == ObjectKind::Unit || kind == ObjectKind::Infantry || kind == ObjectKind::Aircraft)
        return false;
    return CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kRepairable) &&
           strength < CombatTypeOf()->max_strength;
}

bool CombatObject::CanOrderAttack() const {
    return HouseIsHuman(owner) && IsCombatObject() && CombatTypeOf()->HasPrimaryWeapon();
}

// ---------------------------------------------------------------------------------------------------
// Saved games.

void CombatObject::EncodePointers() {
    RadioObject::EncodePointers();
    // Only the head of the chain is coded here; the others hang on each object's own next link.
    // DecodePointers reverses this and needs the objects to be in place to be found.
    coded_cargo = cargo.first != nullptr ? cargo.first->AsTarget() : kNoTarget;
}

void CombatObject::DecodePointers() {
    RadioObject::DecodePointers();
    cargo.first = TargetToObject(coded_cargo);
}

// ---------------------------------------------------------------------------------------------------
// Records

namespace {

bool MissionInRange(Mission mission) {
    const int32_t id = static_cast<int32_t>(mission);
    return id >= -1 && id < kMissionCount;
}

// An object on the map stands in one of its cells: its coordinate names a cell of the 64 × 64 map.
bool StandsOnTheMap(const CombatObject& object) {
    // 0x3FFF >> 8 is 63 and passes, 0x4000 gives 64 and fails. An object off the map may hold any
    // coordinate.
    return object.IsOffMap() || (CoordX(object.coord) >> 8 < 64 && CoordY(object.coord) >> 8 < 64);
}

}  // namespace

// Judges a record by its coded links, not its pointers, which is why next, trigger and contact are
// passed in as targets. One value out of range makes the whole answer false.
bool CombatLevelsInRange(const CombatObject& object, Target coded_next, Target coded_trigger,
                         Target coded_contact) {
    return RecordHouseInRange(IndexOf(object.owner)) && StandsOnTheMap(object) &&
           MissionInRange(object.mission) && MissionInRange(object.suspended_mission) &&
           MissionInRange(object.queued_mission) && RecordTargetInRange(object.target) &&
           RecordTargetInRange(object.suspended_target) && RecordTargetInRange(object.coded_cargo) &&
           RecordTargetInRange(coded_next) && RecordTargetOfKind(coded_trigger, TargetKind::Trigger) &&
           RecordTargetInRange(coded_contact);
}
