/*
 * Turns orders, radio calls and damage into a mission plus a target or a destination, and turns a
 * destination into steps on the map. The mission handlers run on that shared state: they look for
 * targets, pick a destination and fall back to idling when nothing is left to do. PlanPath
 * converts the destination into a short list of facings, StartDrive and StopDrive hold the point
 * being driven to, and OnCellEntered reconsiders the journey after each cell change. A mission can
 * be suspended and resumed together with its destination. For saved games, pointers are coded as
 * Targets, checked by FinishRecord while still coded, and then resolved by DecodePointers.
 */
#include "objects/mobile_object.h"

#include "core/game_build.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/objects_state.h"
#include "objects/saved_record.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/crate.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario_state.h"
#include "world/team.h"
#include "world/trigger.h"

namespace {

// Unit type ids and infantry type ids this level looks at.
constexpr int32_t kGunboatType = 15;
constexpr int32_t kEngineerType = 5;
constexpr int32_t kAxeType = 6;
// The repair facility's building type.
constexpr int32_t kRepairFacilityType = 17;
// Weapon 21 counts as unarmed when deciding whether to change targets.
constexpr int32_t kHarmlessWeapon = 21;

// Speech numbers.
constexpr int32_t kSpeechCivilianDead = 9;
constexpr int32_t kSpeechEnemyUnit = 45;
constexpr int32_t kSpeechSideZeroDead = 7;
constexpr int32_t kSpeechSideOneDead = 8;
constexpr int32_t kSpeechUnitLost = 30;
// Goes to PlaySoundAt as a positioned sound, not to Speak like the numbers above it.
constexpr int32_t kSoundCashTurn = 102;

void Speak(int32_t speech) { SaySpeech(speech); }

// Width plus height in cells, used as a measure of a building's size; null and non-buildings give
// 0. Callers multiply it by 64, a quarter cell, which equals the average half extent: a 3 by 2
// building gives 5, so 320 units or 1.25 cells.
int32_t BuildingCellsAcross(const GameObject* object) {
    if (object == nullptr || object->Kind() != ObjectKind::Building) return 0;
    int32_t width = 0;
    int32_t height = 0;
    static_cast<const CombatType*>(object->TypeOf())->FootprintCells(width, height);
    return width + height;
}

// A weapon number without an entry, or a projectile without traits, counts as unable to hit
// aircraft, so callers may pass a type's weapon slot unchecked.
bool ProjectileHitsAircraft(int32_t weapon) {
    const WeaponInfo* info = WeaponAt(weapon);
    if (info == nullptr) return false;
    ProjectileTraits traits;
    return ProjectileTraitsOf(info->projectile, traits) && traits.anti_aircraft;
}

}  // namespace

void DeletePassenger(GameObject* passenger) {
    if (passenger == nullptr) return;
    if (passenger->Kind() == ObjectKind::Unit) {
        const int32_t index = TheObjects.units.PoolIndexOf(static_cast<const void*>(passenger));
        if (index < 0 || !TheObjects.units.SlotInUse(static_cast<uint32_t>(index))) return;
    }
    delete passenger;
}

MobileUnit::MobileUnit(HouseId owner_house) : CombatObject(owner_house) {
    path_countdown.Set(0);
    second_countdown.Set(0);
    // Every vehicle, soldier and aircraft counts toward its side's live units (MaxUnit).
    if (House* house = HouseAt(owner_house)) house->AddLiveUnits(1);
}

// Leaves the side's live unit count alone, unlike the constructor above. The destructor still
// subtracts one whenever the owner names a side, so whoever fills such an object must keep owner
// and count in step.
MobileUnit::MobileUnit(NoInit tag) : CombatObject(tag) {}

// Takes back the constructor's count. Nothing is subtracted once the game has stopped running or
// when the owner is no real side, which is what FinishRecord relies on when it refuses a record.
MobileUnit::~MobileUnit() {
    if (!GameRunning || IndexOf(owner) < 0) return;
    if (House* house = HouseAt(owner)) house->AddLiveUnits(-1);
}

// Fills the whole array, not just the first entry that HasPath tests. PlanPath writes no
// terminator of its own, so a path shorter than the array ends correctly only because the rest
// already holds kPathEnd.
void MobileUnit::ClearPath() {
    for (uint8_t& facing : path) facing = kPathEnd;
}

// Shifts the facings down and refills the last slot, so even a completely full path ends: 2, 2, 3,
// end becomes 2, 3, end.
void MobileUnit::AdvancePath() {
    for (int32_t i = 0; i + 1 < kMobilePathLength; ++i) path[i] = path[i + 1];
    path[kMobilePathLength - 1] = kPathEnd;
}

// The kind is tested first because a type id has meaning only within its own kind; a soldier type
// may carry the same number.
bool MobileUnit::IsGunboat() const {
    return Kind() == ObjectKind::Unit && CombatTypeOf()->id == kGunboatType;
}

bool MobileUnit::OwnerIsHuman() const { return HouseIsHuman(owner); }

// Null counts as not allied, so damage without a source is treated in TakeDamage like damage from
// an enemy. The same owner is an ally without asking the alliance table.
bool MobileUnit::AlliedWith(const GameObject* other) const {
    if (other == nullptr) return false;
    if (other->Owner() == owner) return true;
    return HousesAllied(owner, other->Owner());
}

int32_t MobileUnit::LongerWeaponRange() const {
    const int32_t primary = WeaponRange(0);
    const int32_t secondary = WeaponRange(1);
    return primary > secondary ? primary : secondary;
}

// A head_to of 0 stands for "not driving" throughout this class, which is why StartDrive refuses 0
// as a place to go.
Coordinate MobileUnit::HeadToCoord() const { return head_to != 0 ? head_to : TargetCoord(); }

// Drops the previous drive first, then records the new point. Returns true only when the object is
// left driving to it; speed is for the caller to set, since StopDrive has zeroed that of an
// earlier drive.
bool MobileUnit::StartDrive(Coordinate where) {
    StopDrive();
    if (where == 0) return false;
    head_to = where;
    SetMobileFlag(MobileFlag::kDriving, true);
    // head_to and the driving flag are already set while the crate in the cell ahead takes effect.
    // When the call returns false both are undone, so the two stay in agreement.
    if (!ApplyCrateInCell(CoordToCell(where), *this)) {
        head_to = 0;
        SetMobileFlag(MobileFlag::kDriving, false);
        return false;
    }
    return true;
}

// Returns whether there was a drive to stop. An object not driving keeps its speed value
// untouched.
bool MobileUnit::StopDrive() {
    if (head_to == 0) return false;
    head_to = 0;
    SetSpeed(0);
    SetMobileFlag(MobileFlag::kDriving, false);
    return true;
}

// Keeps the low eight bits and returns what was stored, not what was asked: 255 stays 255, while
// 300 becomes 44.
int32_t MobileUnit::SetSpeed(int32_t fraction) {
    speed = static_cast<uint8_t>(fraction);
    return speed;
}

// For a 3 by 2 building 1000 units away this gives 1000 - 320 = 680; at 200 units the result is
// held at 0.
int32_t MobileUnit::TargetDistance(Target aim) const {
    GameObject* object = TargetToObject(aim);
    int32_t distance = CoordDistance(CenterCoord(), TargetToCoord(aim));
    distance -= 64 * BuildingCellsAcross(object);
    return distance < 0 ? 0 : distance;
}

// Searches with the object lifted off the map, keeps the best of several searches and copies the
// first nine facings into the path. Without a destination it returns early, with the path cleared
// but path_countdown and any drive left alone. When a search finds nothing, the drive is stopped
// too.
bool MobileUnit::PlanPath() {
    ClearPath();
    if (!TargetIsSet(destination)) return false;
    CellNumber goal = TargetToCellNumber(destination);
    const CellNumber here = CoordToCell(coord);
    // 768 units are three cells. Nearer than that the blocked goal itself is kept.
    if (CellOnMap(goal) && CanEnterCell(goal, -1) == PassResult::Blocked &&
        CoordDistance(coord, TargetToCoord(destination)) > 768) {
        // Head for a free neighbour on this side of the blocked goal instead.
        const int32_t toward = CellDirection(goal, here) >> 5;
        // Tries the side facing the object first, then fans out to both sides, with the opposite
        // side last. With toward at 2 the neighbours are tried in the order 2, 3, 1, 4, 0, 5, 7,
        // 6; the mask with 7 wraps the -1 to 7. If none can be entered the goal stays as it was.
        static constexpr int32_t kTurns[8] = {0, 1, -1, 2, -2, 3, -3, 4};
        for (int32_t turn : kTurns) {
            const int32_t cell = PathStepCell(goal, (toward + turn) & 7);
            if (!CellOnMap(cell)) continue;
            const PassResult result = CanEnterCell(static_cast<CellNumber>(cell), -1);
            if (result == PassResult::Free || result == PassResult::HiddenEnemy) {
                goal = static_cast<CellNumber>(cell);
                break;
            }
        }
    }
    // Takes the object's own footprint off the map so that the search does not run into it. The
    // Put below must follow on every route, so no return may be added between the two.
    MarkOnMap(MarkMode::Lift);
    ClearPath();
    int32_t tries = 4;
    // The value caps how poor a passage the first search accepts; lower is stricter. Human sides
    // get 4, except on a Move order with less than 640 units, two and a half cells, to go;
    // computer sides get 3.
    if (!OwnerIsHuman() ||
        (GetMission() == Mission::Move && CoordDistance(coord, TargetToCoord(destination)) < 640)) {
        tries = 3;
    }
    static uint8_t best[kPathSearchBuffer];
    static uint8_t trial[kPathSearchBuffer];
    PathRecord best_record;
    bool found = false;
    {
        // The map stands still from the lift to the put, so the searches ask each cell once between them.
        const PassMemo memo(*this);
        PathRecord* record = FindPath(*this, goal, trial, kPathSearchBuffer, tries);
        // A record of cost 0 is treated like no path at all.
        if (record != nullptr && record->cost != 0) {
            best_record = *record;
            // The next search writes into trial again, so the facings are copied out and the
            // record is pointed at the copy. Both buffers are static and shared by all movers, so
            // their contents last only until the next PlanPath.
            for (int32_t i = 0; i < kPathSearchBuffer; ++i) best[i] = trial[i];
            best_record.facings = best;
            found = true;
            // Stricter searches replace it when they cost less than half as much again.
            const int32_t order[3] = {1, 2, 3};
            for (int32_t max_result : order) {
                // With tries at 4 this runs the limits 1, 2 and 3; with tries at 3, just 1 and 2,
                // since repeating the first search would gain nothing.
                if (max_result == 1 || max_result < tries) {
                    record = FindPath(*this, goal, trial, kPathSearchBuffer, max_result);
                    // A first path of cost 10 gives a bound of 15, so a stricter one of cost 14
                    // replaces it. The floor of 3 matters for tiny costs: cost 1 would otherwise
                    // give a bound of 1, which no nonzero cost can beat.
                    const int32_t bound = best_record.cost + best_record.cost / 2 > 3
                                              ? best_record.cost + best_record.cost / 2
                                              : 3;
                    if (record != nullptr && record->cost != 0 && record->cost < bound) {
                        best_record = *record;
                        for (int32_t i = 0; i < kPathSearchBuffer; ++i) best[i] = trial[i];
                        best_record.facings = best;
                        // Limit 1 is the strictest, so once its path is taken the looser limits
                        // are not tried.
                        if (max_result == 1) break;
                    }
                }
            }
        }
    }
    if (found) {
        // Runs on the full record, before it is cut to nine facings, so that a manoeuvre put in
        // front displaces the tail and not the beginning.
        PrependTurnManeuver(best_record);
        // Facings beyond the ninth are dropped; a longer journey needs another PlanPath once these
        // are used up.
        for (int32_t i = 0; i < kMobilePathLength && best_record.facings[i] != kPathEnd; ++i) {
            path[i] = best_record.facings[i];
        }
    }
    MarkOnMap(MarkMode::Put);
    // Set after failed searches as well as successful ones, so an unreachable goal also starts the
    // pause.
    path_countdown.Set(kPathSearchPause);
    if (HasPath()) return true;
    StopDrive();
    return false;
}

// True means nothing had to be assigned: a destination already exists, or the placed object can
// fire from where it stands. False means there is no target or a destination has just been chosen.
// Candidate spots are tested in arcs around the target, starting just inside weapon range and
// moving in one cell at a time.
bool MobileUnit::ApproachTarget() {
    if (!TargetIsSet(target)) return false;
    if (TargetIsSet(destination)) return true;
    int32_t range = LongerWeaponRange();
    if (HasCombatFlag(CombatFlag::kPlaced) && (InRangeOfTarget(target, 0) || InRangeOfTarget(target, 1))) {
        return true;
    }
    // A building can be hit from further off its centre, so its size is added to the range,
    // matching what TargetDistance takes off.
    range += 64 * BuildingCellsAcross(TargetToObject(target));
    const Coordinate centre = TargetToCoord(target);
    // Measured from the target towards the object, so turn 0 is the spot on the near side. The
    // turns below spread to 64, a quarter circle, either way.
    const Facing toward = CoordFacing(centre, coord);
    static constexpr int32_t kTurns[13] = {0, 8, -8, 16, -16, 24, -24, 32, -32, 48, -48, 64, -64};
    // Starts 183 units inside the range, or at 0. A range of 1024 against a non-building tries
    // 841, 585, 329 and 73, and then gives up.
    int32_t distance = range - 183 > 0 ? range - 183 : 0;
    for (;;) {
        for (int32_t turn : kTurns) {
            const Coordinate spot = MoveCoord(distance, static_cast<Facing>(toward + turn), centre);
            const CellNumber cell = CoordToCell(spot);
            // A spot must measure strictly nearer than the distance asked for. At 0 or below, as
            // when 200 steps down to -56, nothing passes and the loop ends.
            if (!CellOnMap(cell) || CoordDistance(spot, centre) >= distance) continue;
            if (GameMap != nullptr && !GameMap->InMapBounds(cell)) continue;
            const PassResult result = CanEnterCell(cell, -1);
            if (result == PassResult::Free || result == PassResult::HiddenEnemy) {
                // The destination is the whole cell, not the exact spot computed.
                AssignDestination(CellToTarget(cell));
                return false;
            }
        }
        if (distance <= 128) break;
        distance -= 256;
    }
    // No firing spot could be entered, so the object heads for the target itself.
    AssignDestination(target);
    return false;
}

// A vehicle or aircraft in radio contact with a repair facility can be sold while within 128
// units, half a cell, of its centre. Other cases are left to the level below.
bool MobileUnit::CanSell() const {
    if (Kind() == ObjectKind::Unit || Kind() == ObjectKind::Aircraft) {
        const RadioObject* partner = contact;
        if (partner != nullptr && partner->Kind() == ObjectKind::Building &&
            static_cast<const CombatType*>(partner->TypeOf())->id == kRepairFacilityType &&
            CoordDistance(coord, partner->CenterCoord()) < 128) {
            return true;
        }
    }
    return CombatObject::CanSell();
}

// Shifts y for sorting without moving the object. From y 2688 an ordinary mover sorts at 2736; one
// being unloaded, or tethered to a vehicle it is in contact with, sorts at 2944, a full cell
// further down.
Coordinate MobileUnit::SortCoord() const {
    const RadioObject* partner = contact;
    if (HasMobileFlag(MobileFlag::kUnloading) ||
        (partner != nullptr && partner->Kind() == ObjectKind::Unit && HasCombatFlag(CombatFlag::kTethered))) {
        return MakeCoord(CoordX(coord), CoordY(coord) + 256u);
    }
    return MakeCoord(CoordX(coord), CoordY(coord) + 48u);
}

// Leaves the team only when the object was still on the map; for one already off it, LeaveTeam
// does that. The test must precede the call to the level below, which takes the object off.
bool MobileUnit::RemoveFromMap() {
    if (!(flags & ObjectFlag::kOffMap) && team != nullptr) RemoveTeamMember(*team, -1, this);
    return CombatObject::RemoveFromMap();
}

// A refused placement leaves discovery and path as they were. A path planned from another position
// would be wrong here, so success clears it.
bool MobileUnit::PlaceOnMap(Coordinate where, Facing facing_value) {
    if (!CombatObject::PlaceOnMap(where, facing_value)) return false;
    MarkDiscoveredBy(owner);
    ClearPath();
    return true;
}

void MobileUnit::LeaveTeam() {
    if (team != nullptr) RemoveTeamMember(*team, -1, this);
    team = nullptr;
}

void MobileUnit::DetachAll(bool all) {
    LeaveTeam();
    CombatObject::DetachAll(all);
}

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void MobileUnit::DetachTarget(Target which, bool all) {
    CombatObject::DetachTarget(which, all);
    if (home_target == which) home_target = kNoTarget;
    // Must come before the destination test below: RestoreMission assigns suspended_destination,
    // and would otherwise hand the lost target straight back.
    if (suspended_destination == which) {
        suspended_destination = kNoTarget;
        suspended_mission = Mission::None;
    }
    // With the destination gone the path leads nowhere, so it is dropped and any suspended mission
    // resumes.
    if (destination == which) {
        destination = kNoTarget;
        ClearPath();
        RestoreMission();
    }
    if (target == which && OwnerIsHuman()) ClearPath();
}

bool MobileUnit::MarkOnMap(MarkMode mode) {
    // A redraw request of an object already marked for redrawing changes nothing, at any level.
    if (mode == MarkMode::Changed && HasFlag(ObjectFlag::kRedraw)) return false;
    // The level below decides whether the mark changes anything; when it refuses, the map must not
    // be touched, or the footprint would be put or lifted twice.
    if (!CombatObject::MarkOnMap(mode)) return false;
    if (GameMap == nullptr) return true;
    const CellNumber cell = CoordToCell(coord);
    // The cell comes from the present coord, so an object must be lifted before its coord moves to
    // another cell; otherwise the marks in the old cell would stay behind.
    switch (mode) {
        case MarkMode::Lift: GameMap->LiftFootprint(this, cell); break;
        case MarkMode::Put: GameMap->PutFootprint(this, cell); break;
        case MarkMode::Changed:
            GameMap->RefreshCells(cell, OccupyCellList(false));
            GameMap->RefreshCells(cell, OverlapCellList());
            break;
        default: break;
    }
    return true;
}

// Converts a click on an object into an order. Attack and area guard pass the object as target,
// while move, enter, capture and sabotage pass it as destination. A move click counts as an order
// even when the cursor showed that the place cannot be entered.
void MobileUnit::CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) {
    if (object == nullptr) return;
    const Target aim = object->AsTarget();
    switch (action) {
        case MouseAction::kMove:
        case MouseAction::kNoMove:
            if (IsPlayerControllable()) OrderMission(Mission::Move, kNoTarget, aim, reply);
            break;
        case MouseAction::kEnter:
            // A host already in radio contact with someone is not asked; the click is then
            // ignored.
            if (IsPlayerControllable() && object->IsCombatObject() &&
                static_cast<RadioObject*>(object)->contact == nullptr) {
                OrderMission(Mission::Enter, kNoTarget, aim, reply);
            }
            break;
        case MouseAction::kSelf: OrderMission(Mission::Unload, kNoTarget, kNoTarget, reply); break;
        case MouseAction::kAttack:
            if (CanOrderAttack()) OrderMission(Mission::Attack, aim, kNoTarget, reply);
            break;
        case MouseAction::kCapture:
            if (IsPlayerControllable()) OrderMission(Mission::Capture, kNoTarget, aim, reply);
            break;
        case MouseAction::kSabotage:
            if (IsPlayerControllable()) OrderMission(Mission::Sabotage, kNoTarget, aim, reply);
            break;
        case MouseAction::kAreaGuard:
            if (CanOrderAttack() && IsPlayerControllable())
                OrderMission(Mission::AreaGuard, aim, kNoTarget, reply);
            break;
        default: break;
    }
}

void MobileUnit::CommandOnCell(MouseAction::Code action, CellNumber cell, VoiceReply reply) {
    if (!CellOnMap(cell)) return;
    const Target aim = CellToTarget(cell);
    switch (action) {
        case MouseAction::kMove:
        case MouseAction::kNoMove:
            // An aircraft is not sent to a cell the player cannot see; for other movers the order
            // goes through.
            if (Kind() == ObjectKind::Aircraft && !CellVisibleToPlayer(cell)) {
                break;
            }
            OrderMission(Mission::Move, kNoTarget, aim, reply);
            break;
        case MouseAction::kAttack: OrderMission(Mission::Attack, aim, kNoTarget, reply); break;
        case MouseAction::kHarvest: OrderMission(Mission::Harvest, kNoTarget, aim, reply); break;
        default: break;
    }
}

// Lets the level below apply the damage, then chooses one response: the team answers, or the
// object leaves Sticky, fights back or scatters. Later steps run only if the earlier ones did not
// settle the matter.
DamageResult MobileUnit::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    const DamageResult result = CombatObject::TakeDamage(damage, distance, warhead, source);
    if (result == DamageResult::None) return result;
    const bool allied = AlliedWith(source);
    const bool old_build = !GameBuild::AtLeast(GameVersion::V120);
    // The team is told before the Destroyed test, so it also hears of a member's death, and its
    // answer replaces the member's own. The exception is an ally's hit in a single player game
    // from V120 on, where the member goes on to react by itself.
    if (team != nullptr && (GameType != GameMode::Single || !allied || old_build)) {
        TeamMemberAttacked(*team, source, true, nullptr);
        return result;
    }
    if (result == DamageResult::Destroyed) return result;
    bool handled = false;
    if (source != nullptr && GetMission() == Mission::Sticky) {
        EnterIdleMode(false);
        handled = true;
    }
    // Fights back only against an enemy its primary weapon can engage: an unarmed object skips
    // this, and an attacking aircraft counts only when the projectile can hit aircraft.
    if (source != nullptr && !allied && source->IsCombatObject() && CombatTypeOf()->HasPrimaryWeapon() &&
        (source->Kind() != ObjectKind::Aircraft || ProjectileHitsAircraft(CombatTypeOf()->primary))) {
        bool change = !TargetIsSet(target);
        // An object without a target is always open to a new one. A computer side, or any side
        // under the option, also gives up a target that is gone, unarmed or out of primary range.
        // A human side's chosen target is otherwise left alone.
        if (!change && (!OwnerIsHuman() || SpecialOptionOn(kSpecialEverySideHitsBack))) {
            const GameObject* present = TargetToObject(target);
            const bool unarmed =
                present == nullptr || !present->IsCombatObject() ||
                !static_cast<const CombatObject*>(present)->CombatTypeOf()->HasPrimaryWeapon() ||
                static_cast<const CombatObject*>(present)->CombatTypeOf()->primary == kHarmlessWeapon;
            change = unarmed || !InRangeOfTarget(target, 0);
        }
        const Mission now = GetMission();
        if (change && (now == Mission::Attack || now == Mission::Guard || now == Mission::AreaGuard ||
                       now == Mission::Ambush || now == Mission::TimedHunt || now == Mission::Rescue)) {
            // Set even when a human side's object finds the attacker out of range and stays put,
            // so the scatter at the end does not run as well.
            handled = true;
            const Target attacker = source->AsTarget();
            if (OwnerIsHuman()) {
                if (InRangeOfObject(source, 0)) {
                    AssignTarget(attacker);
                } else if (SpecialOptionOn(kSpecialEveryoneScatters)) {
                    Scatter(source->CenterCoord(), false, ScatterScope::ByOptions);
                }
            } else {
                if (now == Mission::TimedHunt) {
                    SetMission(Mission::Hunt);
                } else {
                    AssignMission(Mission::Hunt);
                }
                AssignTarget(attacker);
            }
        }
    }
    // Last resort for an idle ground mover: no response so far, no drive, no target and no
    // destination. Without a source the scatter gets 0 as the point to move away from.
    if (!handled && !IsDriving() && !TargetIsSet(target) && !TargetIsSet(destination) &&
        Kind() != ObjectKind::Aircraft && SpecialOptionOn(kSpecialEveryoneScatters)) {
        Scatter(source != nullptr ? source->CenterCoord() : 0, false, ScatterScope::ByOptions);
    }
    return result;
}

// Chooses at most one speech about the loss, with the special cases first. Objects the player
// neither owns nor has discovered stay silent, so a speech gives away nothing unseen.
void MobileUnit::RespondToAttack(GameObject* attacker) {
    if (!IsDiscoveredByPlayer() && !IsOwnedByPlayer()) return;
    if (attacker != nullptr && attacker->Kind() == ObjectKind::Infantry &&
        static_cast<const CombatType*>(attacker->TypeOf())->id == kAxeType) {
        return;
    }
    const bool announce = FrontEnd().death_announce();
    if (IsCivilianEvacuee()) {
        if (announce) Speak(kSpeechCivilianDead);
        return;
    }
    if (GameType != GameMode::Single && !IsOwnedByPlayer()) {
        if (announce) Speak(kSpeechEnemyUnit);
        return;
    }
    // With announcements on, the owner's side picks the speech, for enemy objects too in a single
    // player game; sides acting like neither house get none. With them off, just the player's own
    // losses are spoken of.
    if (announce) {
        const HouseId side = HouseActsLike(owner);
        if (side == HouseId::kGoodGuy) Speak(kSpeechSideZeroDead);
        if (side == HouseId::kBadGuy) Speak(kSpeechSideOneDead);
    } else if (IsOwnedByPlayer()) {
        Speak(kSpeechUnitLost);
    }
}

// Widens the caller's scan flags and leaves the search to the level below. A human side's
// cloakable object on Guard finds nothing, so it does not open fire of its own accord.
Target MobileUnit::FindTarget(uint32_t flags_value) {
    if (OwnerIsHuman() && HasCombatFlag(CombatFlag::kCloakable) && GetMission() == Mission::Guard)
        return kNoTarget;
    // One weapon able to hit aircraft is enough to include them. The flags are added to, so bits
    // the caller set remain.
    if (ProjectileHitsAircraft(CombatTypeOf()->primary) ||
        ProjectileHitsAircraft(CombatTypeOf()->secondary)) {
        flags_value |= ScanFlag::kAircraft;
    }
    flags_value |= ScanFlag::kInfantry | ScanFlag::kVehicles | ScanFlag::kBuildings;
    return CombatObject::FindTarget(flags_value);
}

// Rates how much a threat deserves a change of target; 0 means ignore it. The present target comes
// back negated, and an object already facing an armed target, in a team or harvesting does not
// react.
int32_t MobileUnit::ReactionValue(Target threat) const {
    if (!TargetIsSet(threat)) return 0;
    GameObject* object = TargetToObject(threat);
    if (object == nullptr) return 0;
    const int32_t value = object->ThreatValue();
    if (threat == target) return -value;
    const GameObject* present = TargetToObject(target);
    if (present != nullptr && present->IsCombatObject() &&
        static_cast<const CombatObject*>(present)->CombatTypeOf()->HasPrimaryWeapon()) {
        return 0;
    }
    if (team != nullptr || GetMission() == Mission::Harvest || value == 0) return 0;
    // Worth shrinks with the travel needed to get in range. With value 10, distance 1500, range
    // 1000 and speed 20 the divisor is 500 / 20 = 25, so 2560 becomes 102. Speed and divisor are
    // held at 1 or more to avoid dividing by zero, and the result never drops below 1.
    int32_t worth = value * 256;
    const int32_t distance = TargetDistance(threat);
    const int32_t range = WeaponRange(0);
    if (distance > range) {
        const int32_t type_speed = CombatTypeOf()->speed > 0 ? CombatTypeOf()->speed : 1;
        int32_t divisor = (distance - range) / type_speed;
        if (divisor < 1) divisor = 1;
        worth /= divisor;
    }
    return worth < 1 ? 1 : worth;
}

// Handles the calls that concern movement and passes the rest down. A case that breaks out of the
// switch still reaches the level below; one that returns has settled the answer here.
RadioMessage MobileUnit::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    switch (message) {
        case RadioMessage::TryingToBecomePassenger:
            if (GetMission() == Mission::Enter || queued_mission == Mission::Enter) {
                // The level below still processes the call, but its reply is replaced by Roger.
                CombatObject::ReceiveRadio(from, message, parameter);
                return RadioMessage::Roger;
            }
            break;
        case RadioMessage::MoveToLocation: {
            const Target place = parameter != nullptr ? static_cast<Target>(*parameter) : kNoTarget;
            // The parameter carries a Target in an int32_t, and null means no target. A place
            // equal to the present destination is acknowledged without touching mission or path.
            if (place != destination) {
                if (TargetToCellNumber(place) == CoordToCell(coord) &&
                    TargetKindOf(place) == TargetKind::Cell) {
                    return RadioMessage::NowWhat;
                }
                if (GetMission() == Mission::Guard && queued_mission == Mission::None)
                    AssignMission(Mission::Move);
                AssignDestination(place);
            }
            return RadioMessage::Roger;
        }
        case RadioMessage::NeedToMove:
            // Hands the destination back through the parameter, and says Roger only when there is
            // none, so the caller learns that the object is free to be directed.
            if (parameter != nullptr) *parameter = destination;
            return TargetIsSet(destination) ? RadioMessage::UnableToComply : RadioMessage::Roger;
        case RadioMessage::RunAway:
            // The destination is dropped only if it is the caller itself; a journey elsewhere
            // continues.
            if (from != nullptr && destination == from->AsTarget()) {
                destination = kNoTarget;
                ClearPath();
            }
            break;
        case RadioMessage::RepairOneStep:
            if (TargetIsSet(destination)) return RadioMessage::UnableToComply;
            break;
        default: break;
    }
    return CombatObject::ReceiveRadio(from, message, parameter);
}

// Ends with the object deleting itself, so a caller must not use it after a confirmed sale. A
// confirm of 0 does nothing.
void MobileUnit::Sell(int32_t confirm) {
    if (!confirm) return;
    if (IsOwnedByPlayer()) PlaySoundAt(kSoundCashTurn, coord);
    // A negative charge pays the refund into the side's money. It is worked out while the object
    // is still intact.
    if (House* side = HouseAt(owner)) ChargeMoney(*side, -RefundAmount());
    StopEverything();
    RemoveFromMap();
    delete this;
}

void MobileUnit::AssignMission(Mission next) {
    // Other movers plan afresh for the new mission, while a gunboat keeps following the path it
    // has.
    if (!IsGunboat()) ClearPath();
    CombatObject::AssignMission(next);
}

void MobileUnit::OverrideMission(Mission next, Target aim, Target where) {
    // Saved before the new destination replaces it. There is one slot, so a second override
    // without a restore loses the first destination.
    suspended_destination = destination;
    CombatObject::OverrideMission(next, aim, where);
    AssignDestination(where);
}

bool MobileUnit::RestoreMission() {
    // With no mission to restore, the present destination is kept and suspended_destination is not
    // used.
    if (!CombatObject::RestoreMission()) return false;
    AssignDestination(suspended_destination);
    suspended_destination = kNoTarget;
    return true;
}

void MobileUnit::StopEverything() {
    destination = kNoTarget;
    ClearPath();
    StopDrive();
    CombatObject::StopEverything();
}

// Just stores the target. Clearing the old path and planning a new one are left to other calls.
void MobileUnit::AssignDestination(Target where) { destination = where; }

// Runs after a cell change: ends the unloading state, reveals a cloaked object near detectors,
// stops an attacker that has come into range and trips the cell's trigger.
void MobileUnit::OnCellEntered(bool /*arrived*/) {
    SetMobileFlag(MobileFlag::kUnloading, false);
    const CellNumber here = CoordToCell(coord);
    if (cloak == CloakState::Cloaked && GameMap != nullptr && CellOnMap(here)) {
        for (int32_t facing = 0; facing < 8; ++facing) {
            const int32_t next = PathStepCell(here, facing);
            if (!CellOnMap(next)) continue;
            for (GameObject* other = CellFirstOccupier(GameMap->CellAt(static_cast<CellNumber>(next)));
                 other != nullptr; other = other->next) {
                // Compares owners, not alliances, so an ally's detector in one of the eight
                // neighbouring cells also causes a shimmer.
                if (other->IsCombatObject() && other->Owner() != owner &&
                    static_cast<CombatObject*>(other)->CombatTypeOf()->HasCombatFlag(
                        CombatTypeFlag::kDetector)) {
                    Shimmer();
                }
            }
        }
    }
    const Mission now = GetMission();
    if (!IsGunboat() && TargetIsSet(target) &&
        (now == Mission::Attack || now == Mission::AreaGuard || now == Mission::Hunt ||
         now == Mission::Rescue)) {
        GameObject* aim = TargetToObject(target);
        // A mover is in range where it heads to, anything else where it stands: the range tests change
        // nothing, so only the one whose answer counts is made.
        const bool mover = aim != nullptr && aim->IsCombatObject() && aim->Kind() != ObjectKind::Building;
        const bool in_range = mover ? InRangeOfCoord(static_cast<MobileUnit*>(aim)->HeadToCoord(), 0)
                                    : InRangeOfTarget(target, 0);
        if (in_range) {
            // Close enough to fire, so the rest of the journey is dropped. The gunboat is excluded
            // above and keeps its course.
            destination = kNoTarget;
            ClearPath();
        }
    }
    // Requires full visibility: a cloaked object, or one between the two states, does not trip the
    // trigger.
    if (cloak == CloakState::Visible && CellOnMap(here)) TripCellTriggerOfSide(here, *this);
    CombatObject::OnCellEntered();
}

// Mission handlers.

int32_t MobileUnit::MissionAttack() {
    if (TargetIsSet(target)) {
        ApproachTarget();
    } else {
        EnterIdleMode(false);
    }
    return 17;
}

int32_t MobileUnit::MissionCapture() {
    // Neither a place to go nor a radio contact means the capture is over. If the object then
    // stands in a building's cell, it is scattered out of it.
    if (!TargetIsSet(destination) && contact == nullptr) {
        EnterIdleMode(false);
        if (GameMap != nullptr && CellOnMap(CoordToCell(coord)) &&
            CellBuildingOccupier(GameMap->CellAt(CoordToCell(coord))) != nullptr) {
            Scatter(0, true, ScatterScope::ByOptions);
        }
    }
    return 13;
}

int32_t MobileUnit::MissionGuard() {
    if (!TargetSomethingNearby(1)) RandomIdleAction();
    return 15 + RandomBetween(0, 4);
}

int32_t MobileUnit::MissionAreaGuard() {
    // Harvesters do not stand guard; they are sent back to their work.
    if (Kind() == ObjectKind::Unit && CombatTypeOf()->IsHarvester()) {
        AssignMission(Mission::Harvest);
        return RandomBetween(1, 10) + 1;
    }
    // The first call fixes the present cell as home, and later calls measure from it.
    if (!TargetIsSet(home_target)) home_target = CellToTarget(CoordToCell(coord));
    if (!TargetIsSet(destination)) {
        const int32_t home_distance = CoordDistance(coord, TargetToCoord(home_target));
        // Called home when beyond the longer weapon range plus one cell, or beyond two cells with
        // no target. With a range of 1024, an object chasing a target turns back past 1280 units.
        // One already travelling is not interrupted.
        if (home_distance > LongerWeaponRange() + 256 || (!TargetIsSet(target) && home_distance > 512)) {
            AssignTarget(kNoTarget);
            AssignDestination(home_target);
        }
    }
    if (TargetIsSet(target)) {
        ApproachTarget();
    } else {
        const Coordinate here = coord;
        // The scan centres on coord, so the object is moved to its home cell for that call alone
        // and guards home rather than where it stands. The map marks stay at the real position, so
        // coord must be restored before anything else uses it.
        coord = CellToCoord(TargetToCellNumber(home_target));
        const bool found = TargetSomethingNearby(2);
        coord = here;
        if (found) return 1;
    }
    return 15 + RandomBetween(0, 4);
}

int32_t MobileUnit::MissionHunt() {
    if (!TargetSomethingNearby(0)) {
        RandomIdleAction();
    } else if (IsInfantry() && CombatTypeOf()->id == kEngineerType) {
        // An engineer captures instead of shooting. It needs the destination as well as the
        // mission, since MissionCapture gives up without one.
        AssignDestination(target);
        AssignMission(Mission::Capture);
    } else {
        ApproachTarget();
    }
    return 20;
}

int32_t MobileUnit::MissionTimedHunt() {
    if (!OwnerIsHuman()) {
        // The hunt countdown of a computer side is the House's reserved countdown; a side that has
        // lost a fifth of its starting force (counted once its multiplayer forces stand) hunts too.
        const House* house = HouseAt(owner);
        bool hunt = HuntTimerMode == 1 && house != nullptr && house->HuntCountdown().RunOut();
        // Integer arithmetic: with 23 starting units the limit is 92 / 5 = 18, so the side hunts
        // from 17 live units down.
        if (!hunt && house != nullptr) hunt = house->LiveUnits() < house->StartingUnits() * 4 / 5;
        // The inner draw sets the upper limit of the outer one, so the chance differs from call to
        // call. The smaller limit, used without multiplayer bases, makes a hit more likely.
        if (!hunt) hunt = RandomBetween(0, RandomBetween(0, MultiplayerBases ? 5000 : 1000)) == 1;
        if (hunt) {
            AssignMission(Mission::Hunt);
            return 15 + RandomBetween(0, 4);
        }
    }
    // Until a hunt starts, and always for a human side, this behaves as area guard; the value that
    // handler returns is not passed on.
    MissionAreaGuard();
    return 15 + RandomBetween(0, 4);
}

int32_t MobileUnit::MissionMove() {
    // A finished drive step alone does not end the move: the destination must be gone and no other
    // mission may be queued.
    if (!TargetIsSet(destination) && !IsDriving() && queued_mission == Mission::None) EnterIdleMode(false);
    // Computer sides pick up targets on the way, while a human side's object keeps to its order.
    if (!OwnerIsHuman() && !TargetIsSet(target)) TargetSomethingNearby(1);
    return 18;
}

int32_t MobileUnit::MissionEnter() {
    if (contact == nullptr) {
        // A home target takes precedence over the destination as the host to enter. Just a combat
        // object can be a radio partner, hence the test before the cast.
        GameObject* host = TargetToObject(TargetIsSet(home_target) ? home_target : destination);
        RadioObject* radio =
            host != nullptr && host->IsCombatObject() ? static_cast<RadioObject*>(host) : nullptr;
        if (radio != nullptr && SendRadio(RadioMessage::ComeIn, radio) == RadioMessage::Roger) {
            // Once the host agrees, the destination is cleared and later calls work through the
            // radio contact. A refusal also forgets home_target, so the same host is not asked
            // again.
            destination = kNoTarget;
        } else {
            home_target = kNoTarget;
            EnterIdleMode(false);
        }
    } else if (SendRadio(RadioMessage::TryingToLoad, nullptr) != RadioMessage::Roger) {
        // Contact is closed before idling, so the host is not left bound to an object that will
        // not come.
        SendRadio(RadioMessage::OverAndOut, nullptr);
        EnterIdleMode(false);
    }
    return 7;
}

// ---------------------------------------------------------------------------------------------------
// Saved games

void MobileUnit::EncodePointers() {
    CombatObject::EncodePointers();
    coded_team = TargetOfPoolElement(TargetKind::Team, team);
    // The member's place in its team as one word: the next member's Target in the low half, bit 16
    // the joined mark.
    spare_word = 0;
    if (team != nullptr) {
        const MobileUnit* next = NextTeamMember(*this);
        // A next member with Target 0x0123 and the joined mark set gives 0x00010123; the last
        // member has 0 in the low half.
        spare_word = static_cast<int32_t>((next != nullptr ? next->AsTarget() : 0u) |
                                          (IsTeamMemberJoined(*this) ? 1u << 16 : 0u));
    }
}

void MobileUnit::DecodePointers() {
    CombatObject::DecodePointers();
    // The team is resolved first, because the link in spare_word has meaning only for a team
    // member. The word returns to 0 at the end, its value in play.
    team = TargetToTeam(coded_team);
    if (team != nullptr) {
        const uint32_t link = static_cast<uint32_t>(spare_word);
        SetNextTeamMember(*this,
                          dynamic_cast<MobileUnit*>(TargetToObject(static_cast<Target>(link & 0xFFFFu))));
        SetTeamMemberJoined(*this, (link >> 16) != 0);
    }
    spare_word = 0;
}

bool MobileUnit::FinishRecord(const RecordReader& reader) {
    // The team link: a member's Target (or none) and the joined mark.
    const auto link = static_cast<uint32_t>(spare_word);
    // Judges the values while they are still coded, so a bad number is refused before
    // DecodePointers would turn it into a pointer.
    const auto next = static_cast<Target>(link & 0xFFFFu);
    const TargetKind next_kind = TargetKindOf(next);
    bool good = reader.Whole() && (link >> 16) <= 1 &&
                (next == kNoTarget || ((next_kind == TargetKind::Unit || next_kind == TargetKind::Infantry ||
                                        next_kind == TargetKind::Aircraft) &&
                                       RecordTargetInRange(next)));
    // The steps are used as directions to neighbouring cells, so anything besides 0 to 7 and the
    // end mark refuses the record.
    for (const uint8_t step : path) good = good && (step <= 7 || step == kPathEnd);
    good = good && CombatLevelsInRange(*this, coded_next, coded_trigger, coded_contact) &&
           RecordTargetInRange(home_target) && RecordTargetInRange(destination) &&
           RecordTargetInRange(suspended_destination) && RecordTargetOfKind(coded_team, TargetKind::Team);
    // A refused object never lived: without an owner its destructor leaves the side's books alone.
    if (!good) owner = HouseId::kNone;
    return good;
}
