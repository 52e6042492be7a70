/*
 * Decides where an aircraft flies and when it shoots, docks, unloads, waits or leaves. The longer
 * missions are state machines: mission_status holds the step, one call does that step's work, and
 * the returned number is the delay before the next call, 1 where a climb or descent must advance
 * every frame. The missions hand over to each other through shared state: destination is where to
 * fly, target what to shoot, contact the radio partner, cargo the passengers. A mission that runs
 * out of work calls EnterIdleMode, which picks the next one and sets its destination first.
 * Helicopters and fixed-wing types share the mission entry points but mostly branch to separate
 * code.
 */
#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario_state.h"
#include "world/tactical_map.h"
#include "world/team.h"

namespace {

// Index into Waypoints; the fallback centre for a transport that must unload but has no
// destination.
constexpr int32_t kWaypointDropZone = 27;
constexpr int32_t kSpeechReinforcements = 12;  // REINFOR1
// A fixed-wing attacker closer to its target than this ends its approach and starts firing.
constexpr int32_t kAttackRunDistance = 896;
// A computer house with less money than this does not send damaged aircraft to repair.
constexpr int32_t kRepairMoney = 100;

// Gives null both for a null object and for one that is no combat object, so callers need a single
// test before using combat members.
CombatObject* AsCombat(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

void Speak(int32_t speech) { SaySpeech(speech); }

// Called right after a shot, so that objects in the target's cell may move away from the point of
// aim. A target whose cell is off the map is skipped, since CellAt needs a cell on it.
void ScatterTargetCell(Target aim) {
    if (GameMap == nullptr) return;
    const CellNumber cell = TargetToCellNumber(aim);
    if (CellOnMap(cell))
        ScatterCellObjects(GameMap->CellAt(cell), TargetToCoord(aim), false, ScatterScope::ByOptions);
}

}  // namespace

// Commences the mission at once instead of only assigning it, as the mission handlers otherwise do
// when they hand over.
void Aircraft::AssignAndStart(Mission next) {
    AssignMission(next);
    CommenceMission();
}

// Called when a climb is finished, so the pad hears of the departure once the aircraft has really
// left. A contact that is not a building gets no message.
void Aircraft::SignOffFromPad() {
    if (contact != nullptr && contact->Kind() == ObjectKind::Building)
        SendRadio(RadioMessage::OverAndOut, contact);
}

// Sends no radio message itself: MissionEnter finds the building again through destination and
// asks it for permission. When no building is found, destination, target and mission stay as they
// were.
bool Aircraft::EnterDock(int32_t building_type, bool allied) {
    CombatObject* dock = FindDockBuilding(building_type, allied);
    if (dock == nullptr) return false;
    destination = dock->AsTarget();
    AssignTarget(kNoTarget);
    AssignMission(Mission::Enter);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Where to go.

CellNumber Aircraft::AttackPosition(Target aim) const {
    // A result of 0 means no position, and MissionAttack then gives up the attack.
    if (GameMap == nullptr || !TargetIsSet(aim)) return 0;
    const Coordinate centre = TargetToCoord(aim);
    Coordinate nearest = 0;
    Coordinate runner_up = 0;
    // Tries rings around the target from the outside in and stops at the first that offers a
    // point, so the helicopter keeps as far off as its weapon allows. With a range of 1536 the
    // radii are 1152, 896 and 640; a range of 768 or less gives no ring at all.
    for (int32_t r = WeaponRange(0) - 384; r > 384 && nearest == 0; r -= 256) {
        int32_t best = 0;
        // Sixteen points per ring, as a full turn is 256 facing units.
        for (int32_t direction = 0; direction < 256; direction += 16) {
            const Coordinate point = MoveCoord(r, static_cast<Facing>(direction), centre);
            const CellNumber cell = CoordToCell(point);
            if (!GameMap->InMapBounds(cell)) continue;
            // In single-player games a cell the player cannot see is refused, whichever house owns
            // the helicopter.
            if (GameType == GameMode::Single && !CellVisibleToPlayer(cell)) {
                continue;
            }
            // Counting this aircraft too rules out the cell it is over and the one it is heading
            // for, so a new search yields a different position.
            if (!CellFreeOfAircraft(cell, true)) continue;
            const int32_t distance = CoordDistance(coord, point);
            if (nearest == 0 || distance < best) {
                // The runner-up is the previous best, not strictly the second nearest. Distances
                // of 500, 300 and 400 in that order leave 300 as nearest and 500 as runner-up; if
                // the first point is the nearest, there is no runner-up.
                runner_up = nearest;
                nearest = point;
                best = distance;
            }
        }
    }
    if (nearest == 0) return 0;
    // An even chance between the two points varies the approach. The random number is drawn even
    // when there is no runner-up.
    const Coordinate chosen = RandomBetween(0, 1) == 1 && runner_up != 0 ? runner_up : nearest;
    return CoordToCell(chosen);
}

CellNumber Aircraft::NearestLandingZone() const {
    const Building* best = nullptr;
    int32_t best_distance = 0;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || b->IsOffMap() || b->owner != owner) continue;
        int32_t distance = CoordDistance(coord, b->TargetCoord());
        // A helipad 2000 away counts as 500 and so beats another building at 600.
        if (b->Type()->id == AircraftDock::kHelipad) distance /= 4;
        if (best == nullptr || distance < best_distance) {
            best = b;
            best_distance = distance;
        }
    }
    return CoordToCell(best != nullptr ? best->CenterCoord() : coord);
}

// ---------------------------------------------------------------------------------------------------
// Idle.

void Aircraft::EnterIdleMode(bool /*initial*/) {
    // None survives to the end in one case, an unarmed, empty team aircraft in the air that is not
    // in transit; its current mission then goes on.
    Mission next = Mission::None;
    const bool passengers = cargo.first != nullptr;
    const bool human = HouseIsHuman(owner);
    if (altitude == 0) {
        if (InTransit() && passengers) {
            next = Mission::Unload;
        } else if (InTransit()) {
            // An empty aircraft in transit has done its job: it leaves the team first, so the team
            // no longer counts on it, and then flies off.
            if (team != nullptr) RemoveTeamMember(*team, -1, this);
            team = nullptr;
            next = Mission::Retreat;
        } else {
            destination = kNoTarget;
            AssignTarget(kNoTarget);
            next = Mission::Guard;
        }
    } else if (passengers) {
        // The team still directs this aircraft. Guard at flight height turns into Move as soon as
        // a destination is set.
        if (InTransit() && team != nullptr) {
            next = Mission::Guard;
        } else {
            destination = CellToTarget(NearestLandingZone());
            next = InTransit() ? Mission::Unload : Mission::Move;
        }
    } else {
        // Leaving the team here also matters further down: with team null, an unarmed aircraft
        // gets a landing zone instead of keeping its mission.
        if (InTransit()) {
            if (team != nullptr) RemoveTeamMember(*team, -1, this);
            team = nullptr;
        }
        if (IsArmed()) {
            // Only a computer-owned aircraft in transit with no ammunition fails this test and
            // retreats; the others look for a helipad.
            if (ammo > 0 || human || !InTransit()) {
                // The pad must also accept the call. If it is missing or refuses, the aircraft
                // lands near the house's buildings instead.
                CombatObject* pad = FindDockBuilding(AircraftDock::kHelipad, false);
                if (pad != nullptr &&
                    TransmitRadio(RadioMessage::ComeIn, nullptr, pad) == RadioMessage::Roger) {
                    destination = pad->AsTarget();
                    next = Mission::Enter;
                } else {
                    destination = CellToTarget(NearestLandingZone());
                    next = Mission::Move;
                }
            } else {
                next = Mission::Retreat;
            }
        } else if (team == nullptr) {
            destination = CellToTarget(NearestLandingZone());
            next = Mission::Move;
        }
    }
    if (next != Mission::None) AssignAndStart(next);
}

// ---------------------------------------------------------------------------------------------------
// Hunt and attack.

int32_t Aircraft::MissionHunt() {
    if (IsFixedWing()) return MissionHuntFixedWing();
    // Without ammunition, idle mode is what sends the helicopter back to a helipad.
    if (ammo != 0) {
        AssignMission(Mission::Attack);
        return 1;
    }
    EnterIdleMode(false);
    return 15;
}

// Step 0 finds a target, step 1 flies the approach, and the last step fires until the load is
// spent.
int32_t Aircraft::MissionHuntFixedWing() {
    switch (mission_status) {
        case 0:
            if (TargetIsSet(target)) {
                mission_status = 1;
                return 1;
            }
            AssignTarget(FindTarget(0));
            if (!TargetIsSet(target)) EnterIdleMode(false);
            return 15;
        case 1:
            if (!TargetIsSet(target)) {
                mission_status = 0;
                return 15;
            }
            SetFlightFlag(FlightFlag::kAttackRun, true);
            // The course is corrected only once the previous turn is complete, so a moving target
            // is followed in separate turns.
            if (facing.current == facing.desired)
                SetDesiredFacing(facing, CoordFacing(coord, TargetToCoord(target)));
            if (TargetDistance(target) < kAttackRunDistance) {
                SetFlightFlag(FlightFlag::kAttackRun, false);
                mission_status = 2;
                return 1;
            }
            return 15;
        default:
            if (ammo == 0) {
                // One reload is used up each time ammunition runs out. Starting from 3, the
                // aircraft refills at 2 and at 1 and retreats at 0, which makes three loads in
                // all. The test above zero keeps the unsigned count from wrapping.
                if (reloads > 0) --reloads;
                if (reloads == 0) {
                    AssignAndStart(Mission::Retreat);
                    return 1;
                }
                ammo = type_->max_ammo;
                // The next call starts a new approach, but this one carries on below and, if the
                // target still stands, fires the first shot of the new load.
                mission_status = 0;
            }
            if (!TargetIsSet(target)) {
                mission_status = 0;
                return 15;
            }
            FireAt(target, 0);
            ScatterTargetCell(target);
            return 5;
    }
}

// Steps: 0 checks the target, 1 picks a position, 2 climbs, 3 flies there, 4 and 5 shoot, 6 ends
// the attack. Fixed-wing types are passed to Hunt, just as Hunt passes helicopters with ammunition
// to this mission.
int32_t Aircraft::MissionAttack() {
    if (IsFixedWing()) {
        AssignMission(Mission::Hunt);
        return 1;
    }
    const Coordinate muzzle = FiringCoord();
    switch (mission_status) {
        case 0: mission_status = TargetIsSet(target) ? 1 : 6; return 7;
        case 1: {
            const CellNumber position = TargetIsSet(target) ? AttackPosition(target) : 0;
            if (position == 0) {
                mission_status = 6;
            } else {
                destination = CellToTarget(position);
                mission_status = 2;
            }
            return 7;
        }
        case 2:
            // Already true for a helicopter in the air, so a change of position passes straight
            // through this step.
            if (TakeOffStep()) {
                SignOffFromPad();
                SetDesiredFacing(facing, CoordFacing(coord, TargetToCoord(destination)));
                mission_status = 3;
            }
            return 1;
        case 3: {
            if (!TargetIsSet(target)) {
                mission_status = 6;
                return 1;
            }
            // The target still stands but the position is gone, so a new one is chosen rather than
            // the attack dropped.
            if (!TargetIsSet(destination)) {
                mission_status = 1;
                return 1;
            }
            const int32_t distance = FlyTowardDestination(true);
            // Far out the body looks along the flight path; from 511 inward it turns to the
            // target, so that it is already aimed on arrival. The limit of 16 matches
            // FlyTowardDestination, which stops the aircraft within 15.
            if (distance > 511) {
                body.desired = CoordFacing(muzzle, TargetToCoord(destination));
            } else {
                body.desired = CoordFacing(muzzle, TargetToCoord(target));
                if (distance < 16) {
                    destination = kNoTarget;
                    mission_status = 4;
                }
            }
            return 1;
        }
        case 4:
        // Both steps run the same code; 5 records that a shot has been fired from this position.
        // In step 4 a refusal, other than for lack of ammunition, is waited out, while in step 5
        // it can send the helicopter elsewhere.
        case 5: {
            if (!TargetIsSet(target)) {
                mission_status = 6;
                return 7;
            }
            body.desired = CoordFacing(muzzle, TargetToCoord(target));
            const FireResult result = CanFireAt(target, 0);
            if (result == FireResult::Ok) {
                FireAt(target, 0);
                ScatterTargetCell(target);
                mission_status = 5;
            } else if (result == FireResult::NoAmmo) {
                mission_status = 6;
            } else if (result == FireResult::Cloaked) {
                Uncloak();
            } else if (mission_status == 5 && result != FireResult::Rearming) {
                // Between two shots the weapon rearms; any other refusal looks for a new position.
                mission_status = 1;
                return 7;
            }
            return 1;
        }
        default:
            // Must come before EnterIdleMode, which may set a new destination such as a helipad.
            destination = kNoTarget;
            EnterIdleMode(false);
            return 7;
    }
}

// ---------------------------------------------------------------------------------------------------
// Moving, entering, unloading, leaving.

int32_t Aircraft::MissionMove() {
    // A bomber has no use for a move order and leaves instead; the other fixed-wing types go on to
    // the cargo drop.
    if (type_->id == AircraftId::kBomber) {
        AssignMission(Mission::Retreat);
        return 1;
    }
    if (IsFixedWing()) return MissionMoveCargoPlane();
    switch (mission_status) {
        case 0:
            if (!TargetIsSet(destination)) {
                EnterIdleMode(false);
                return 15;
            }
            if (IsLandingSpot(destination)) {
                mission_status = 1;
            } else {
                // Step 0 repeats with the new spot. When none is free, FindLandingSpot returns the
                // same target, so the search runs again every frame until one opens up.
                destination = FindLandingSpot(destination);
            }
            return 1;
        case 1:
            if (TakeOffStep()) mission_status = 2;
            return 1;
        case 2: {
            if (!TargetIsSet(destination)) {
                mission_status = 0;
                return 1;
            }
            // Checked again during the flight, because another object may have taken the spot
            // since it was chosen.
            if (!IsLandingSpot(destination)) {
                destination = FindLandingSpot(destination);
                return 5;
            }
            const int32_t distance = FlyTowardDestination(true);
            // On the last stretch the body turns to the target if there is one, else to the facing
            // used for landing.
            if (distance < 128) {
                body.desired =
                    TargetIsSet(target) ? CoordFacing(FiringCoord(), TargetToCoord(target)) : LandingFacing();
            } else {
                body.desired = facing.desired;
            }
            if (distance < 16) {
                mission_status = 3;
                return 1;
            }
            return 5;
        }
        default:
            // The descent has turned back into a climb, so a spot is looked for again and the
            // flight restarts from the climb step.
            if (IsTakingOff()) {
                destination = FindLandingSpot(destination);
                mission_status = 1;
                return 1;
            }
            if (LandingStep()) {
                // An order queued during the descent takes precedence; idle mode would replace it.
                if (queued_mission == Mission::None) EnterIdleMode(false);
                return 15;
            }
            return 1;
    }
}

int32_t Aircraft::MissionMoveCargoPlane() {
    // Waits until there is a passenger, a destination and a radio contact; the contact's position
    // is where the passenger is set down.
    if (cargo.first == nullptr || !TargetIsSet(destination) || contact == nullptr) return 15;
    // The speed is left alone, because the plane drops its load in passing and does not stop.
    if (FlyTowardDestination(false) < 127) {
        GameObject* passenger = CargoDetachFirst(cargo);
        ++ScenarioSetupDepth;
        const bool placed = passenger->PlaceOnMap(CellToCoord(CoordToCell(contact->coord)), 0);
        --ScenarioSetupDepth;
        // The passenger was detached before the attempt, so on failure it must go back aboard or
        // nothing would hold it.
        if (!placed) CargoAttach(cargo, passenger);
        SendRadio(RadioMessage::OverAndOut, contact);
        AssignTarget(kNoTarget);
        mission_status = 1;
        return 1;
    }
    return 5;
}

int32_t Aircraft::MissionEnter() {
    switch (mission_status) {
        // On the ground, part way up or descending, the aircraft climbs first; at height 24 and
        // not landing it goes straight to the radio step.
        case 0: mission_status = altitude < kFlightHeight || IsLanding() ? 1 : 2; return 1;
        case 1:
            if (TakeOffStep()) {
                SignOffFromPad();
                mission_status = 2;
            }
            return 1;
        case 2: {
            // EnterIdleMode may have called the pad already; permission is then not asked a second
            // time.
            if (contact != nullptr) {
                mission_status = 3;
                return 1;
            }
            CombatObject* host = AsCombat(TargetToObject(destination));
            // The host first has to agree to take the aircraft, and then the call to come in
            // follows. Step 3 checks the contact again before relying on it.
            if (host != nullptr &&
                SendRadio(RadioMessage::MayIBecomePassenger, host) == RadioMessage::Roger) {
                TransmitRadio(RadioMessage::ComeIn, nullptr, host);
                SendRadio(RadioMessage::TryingToLoad, contact);
                mission_status = 3;
            } else {
                destination = kNoTarget;
                EnterIdleMode(false);
            }
            return 1;
        }
        case 3: {
            if (contact == nullptr) {
                destination = kNoTarget;
                EnterIdleMode(false);
                return 1;
            }
            SendRadio(RadioMessage::TryingToLoad, contact);
            if (!TargetIsSet(destination)) destination = contact->AsTarget();
            const int32_t distance = FlyTowardDestination(true);
            body.desired = distance < 128 ? LandingFacing() : facing.desired;
            if (distance < 16) mission_status = 4;
            return 3;
        }
        default: {
            // The landing was broken off, so docking is given up rather than tried again.
            if (IsTakingOff()) {
                destination = kNoTarget;
                EnterIdleMode(false);
                return 1;
            }
            if (!LandingStep()) return 1;
            // The answer decides what the aircraft becomes: Roger leaves it on guard at the dock,
            // AttachToTransport makes it cargo of the contact, and any other reply sends it to
            // idle mode.
            const RadioMessage answer = SendRadio(RadioMessage::ImAPassenger, contact);
            if (answer == RadioMessage::Roger) {
                AssignMission(Mission::Guard);
            } else if (answer == RadioMessage::AttachToTransport && AsCombat(contact) != nullptr) {
                CargoAttach(AsCombat(contact)->cargo, this);
            } else {
                EnterIdleMode(false);
            }
            return 1;
        }
    }
}

int32_t Aircraft::MissionUnload() {
    if (IsFixedWing()) return MissionUnloadCargoPlane();
    return MissionUnloadTransport();
}

int32_t Aircraft::MissionUnloadCargoPlane() {
    switch (mission_status) {
        case 0: {
            if (TargetIsSet(destination) && contact != nullptr) {
                mission_status = 1;
                return 1;
            }
            // Reserves an airfield by radio. The speed is set to full beforehand, so
            // FlyTowardDestination is used for the heading alone.
            CombatObject* airfield = FindDockBuilding(AircraftDock::kAirfield, false);
            if (airfield != nullptr &&
                TransmitRadio(RadioMessage::ComeIn, nullptr, airfield) == RadioMessage::Roger) {
                destination = airfield->AsTarget();
                SetSpeed(255);
                FlyTowardDestination(false);
                if (team != nullptr) SetTeamTarget(*team, destination);
                mission_status = 1;
                return 1;
            }
            const House* house = HouseAt(owner);
            // Without an airfield the plane leaves on a random heading, unless its house is
            // alerted; then it keeps flying and asks again after 45 frames.
            if (house == nullptr || !house->Has(HouseFlag::kAlerted)) {
                AssignMission(Mission::Retreat);
                SetDesiredFacing(facing, static_cast<Facing>(RandomBetween(0, 254)));
            }
            return 45;
        }
        case 1: {
            if (cargo.first == nullptr || contact == nullptr) {
                mission_status = 2;
                return 1;
            }
            const Coordinate dock = contact->DockingCoord();
            SetDesiredFacing(facing, CoordFacing(coord, dock));
            const int32_t d = CoordDistance(coord, dock);
            // A glide down in proportion to the distance, with 128 added to round to the nearest
            // unit. At 768 the fraction is 128 of 256 and the altitude 12; at 128, where the load
            // is dropped, it is 2. Nothing here lets the plane touch down; MissionRetreat brings
            // it back up.
            altitude = d >= 1536 ? kFlightHeight : (kFlightHeight * (d * 256 / 1536) + 128) / 256;
            if (d >= 128) return 10;
            GameObject* passenger = CargoDetachFirst(cargo);
            CombatObject* field = AsCombat(contact);
            const CellNumber cell = field != nullptr ? field->DockingCell(passenger) : CoordToCell(dock);
            // An airfield with no exit cell its passenger may take keeps the passenger aboard.
            ++ScenarioSetupDepth;
            const bool placed = cell != 0 && passenger->PlaceOnMap(CellToCoord(cell), 0);
            --ScenarioSetupDepth;
            if (placed) {
                if (owner == LocalPlayerHouseId()) Speak(kSpeechReinforcements);
                if (CombatObject* arrived = AsCombat(passenger)) {
                    // The passenger is now on the map and no longer in transit, and the forced
                    // scatter below gets it off the exit cell.
                    arrived->SetCombatFlag(CombatFlag::kPlaced, true);
                    arrived->SetCombatFlag(CombatFlag::kArriving, false);
                }
                passenger->Scatter(0, true, ScatterScope::ByOptions);
            } else {
                CargoAttach(cargo, passenger);
            }
            // Sent whether or not the drop worked; a passenger that could not be placed leaves
            // with the plane.
            SendRadio(RadioMessage::OverAndOut, contact);
            AssignTarget(kNoTarget);
            mission_status = 2;
            return 1;
        }
        default: AssignMission(Mission::Retreat); return 1;
    }
}

// Step 0 chooses where to land, 1 flies there, 2 descends, 3 lets passengers out and 4 climbs.
int32_t Aircraft::MissionUnloadTransport() {
    switch (mission_status) {
        case 0: {
            const bool at_destination =
                TargetIsSet(destination) && TargetToCellNumber(destination) == CoordToCell(coord);
            // On the ground with nowhere else to go, the passengers get out right here.
            if (altitude == 0 && (!TargetIsSet(destination) || at_destination)) {
                mission_status = 3;
                return 1;
            }
            if (TargetIsSet(destination) && IsLandingSpot(destination)) {
                // Below flight height the transport climbs first; step 4 then returns to step 0
                // with the passengers still aboard, and this time the flight begins.
                mission_status = altitude == kFlightHeight ? 1 : 4;
                return 1;
            }
            // Where it may not land: the free spot nearest the destination, or nearest the drop zone
            // without one.
            Target around = destination;
            if (!TargetIsSet(around)) {
                // The waypoint is tested before the cast, as it may not hold a cell on the map;
                // the transport's own cell then serves.
                const int32_t zone = Waypoints[kWaypointDropZone];
                around = CellToTarget(CellOnMap(zone) ? static_cast<CellNumber>(zone) : CoordToCell(coord));
            }
            destination = FindLandingSpot(around);
            return 1;
        }
        case 1: {
            if (!TargetIsSet(destination) || !IsLandingSpot(destination)) {
                mission_status = 0;
                return 1;
            }
            const int32_t distance = FlyTowardDestination(true);
            if (distance > 255) {
                body.desired = facing.desired;
                return 5;
            }
            body.desired = LandingFacing();
            if (distance < 16) mission_status = 2;
            return 1;
        }
        case 2:
            if (IsTakingOff()) {
                mission_status = 4;
            } else if (LandingStep()) {
                mission_status = 3;
            }
            return 1;
        case 3:
            // One passenger leaves per call, and none while the transport is tethered.
            if (!HasCombatFlag(CombatFlag::kTethered)) {
                if (GameObject* passenger = CargoDetachFirst(cargo)) {
                    // A passenger that cannot get out is deleted, as it has already been taken off
                    // the cargo list.
                    if (ExitObject(passenger) == 0) DeletePassenger(passenger);
                }
                if (cargo.first == nullptr) EnterIdleMode(false);
            }
            return 10;
        default:
            if (TakeOffStep()) {
                if (cargo.first != nullptr) {
                    SignOffFromPad();
                    mission_status = 0;
                } else {
                    EnterIdleMode(false);
                }
            }
            return 1;
    }
}

int32_t Aircraft::MissionRetreat() {
    if (IsFixedWing()) {
        // A fixed-wing aircraft keeps its heading and regains one unit of altitude every 3 frames;
        // from 2 after a cargo drop that takes 22 steps.
        if (altitude < kFlightHeight) {
            ++altitude;
            return 3;
        }
        return 150;
    }
    switch (mission_status) {
        case 0:
            if (!TakeOffStep()) return 1;
            mission_status = 1;
            return 15;
        case 1: {
            const House* house = HouseAt(owner);
            const int32_t edge = house != nullptr ? house->Edge() : 0;
            // Each map edge is a quarter turn of 64: edges 0 to 3 give headings 0, 64, 128 and
            // 192. The remainder keeps other values within that range.
            const auto heading = static_cast<Facing>((edge % 4) * 64);
            SetSpeed(255);
            SetDesiredFacing(facing, heading);
            body.desired = heading;
            mission_status = 2;
            return 15;
        }
        default: return 15;
    }
}

// ---------------------------------------------------------------------------------------------------
// Guarding.

int32_t Aircraft::MissionGuard() {
    // Guarding is done on the ground, so at flight height this mission passes the aircraft on: to
    // its team's destination, to a landing near its own cell if unarmed, or to idle mode.
    if (altitude == kFlightHeight) {
        if (team != nullptr && TargetIsSet(destination)) {
            AssignMission(Mission::Move);
        } else if (!IsArmed()) {
            destination = CellToTarget(CoordToCell(coord));
            AssignMission(Mission::Move);
        } else {
            EnterIdleMode(false);
        }
        return 15;
    }
    // A human player's aircraft waits for orders; everything below is for computer houses.
    if (HouseIsHuman(owner)) return 15;
    const int32_t scenario = static_cast<int32_t>(ScenarioNumber);
    const HouseId side = HouseActsLike(owner);
    // In this one scenario that side's aircraft neither repair, rearm nor attack from guard.
    if (GameType == GameMode::Single && scenario == 7 && side == HouseId::kGoodGuy) return 300;
    const House* house = HouseAt(owner);
    const int32_t money = house != nullptr ? MoneyOnHand(*house) : 0;
    bool at_repair = false;
    if (GameMap != nullptr && CellOnMap(CoordToCell(coord))) {
        const GameObject* under = CellBuildingOccupier(GameMap->CellAt(CoordToCell(coord)));
        // An aircraft already standing on a repair facility must not be sent to one again.
        at_repair = under != nullptr &&
                    static_cast<const CombatType*>(under->TypeOf())->id == AircraftDock::kRepairFacility;
    }
    // EnterDock stands last in the condition because it changes the orders; it may run only when
    // the other tests have passed.
    if (money >= kRepairMoney && HealthRatio() <= 128 && !at_repair &&
        EnterDock(AircraftDock::kRepairFacility, true)) {
        return 1;
    }
    // With a contact the aircraft is already dealing with a dock, so it is not sent to another.
    if (IsArmed() && ammo == 0 && contact == nullptr && EnterDock(AircraftDock::kHelipad, false)) return 1;
    if (TargetIsSet(target)) {
        AssignMission(Mission::Attack);
        return 1;
    }
    if (!IsArmed()) return 45;
    // An armed aircraft on the ground without a dock moves away instead of staying parked there.
    if (altitude == 0 && contact == nullptr) {
        Scatter(0, true, ScatterScope::ByOptions);
        return 45;
    }
    return MobileUnit::MissionGuard();
}

// Like MissionGuard, but with no trips for repair or ammunition. The delay from the base mission
// is dropped in favour of a fixed 45.
int32_t Aircraft::MissionAreaGuard() {
    if (altitude == kFlightHeight) {
        EnterIdleMode(false);
        return 1;
    }
    if (HouseIsHuman(owner)) return 15;
    if (altitude == 0 && contact == nullptr) Scatter(0, true, ScatterScope::ByOptions);
    if (TargetIsSet(target)) {
        AssignMission(Mission::Attack);
    } else {
        MobileUnit::MissionAreaGuard();
    }
    return 45;
}
