/*
 * Runs the working life of a standing building: guarding, shooting, unloading harvesters,
 * servicing units, letting vehicles out and launching missiles. The longer missions are state
 * machines that keep their step in mission_status and often wait for kAnimDone before going on.
 * Radio messages tie them to visiting units: ReceiveRadio answers a caller and may assign a
 * mission, and the mission then questions the contact through AnswersRoger. Shooting goes from
 * FindTarget and AssignTarget to CanFireAt and FireAt, while StepTurret and StepObelisk do the
 * turning and charging that CanFireAt waits for. kAnimDone and anim_stage are shared between these
 * paths, so each step must leave them as the next one expects.
 */
#include "core/random.h"
#include "core/special_options.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/smudge.h"

namespace {

void Sound(const char* name, Coordinate at) { PlaySoundNamed(name, at); }

// A side's power output x 256 / drain; full power when the side is missing.
int32_t PowerRatio(HouseId house) {
    const House* side = HouseAt(house);
    // The leading :: picks the world function that takes a House, not this one of the same name.
    return static_cast<int32_t>(side != nullptr ? ::PowerRatio(*side) : kFullPower);
}

// A harvester unloads one bale: the value to store, 0 when it carries nothing more.
int32_t OffloadBale(CombatObject& harvester) {
    // The kind is checked before the cast, so any other object simply yields 0.
    return harvester.Kind() == ObjectKind::Unit ? static_cast<Unit&>(harvester).OffloadBale() : 0;
}

bool CarriesMineral(const CombatObject& harvester) {
    return harvester.Kind() == ObjectKind::Unit && static_cast<const Unit&>(harvester).load > 0;
}

// A vehicle leaves the weapons factory along its turn track toward the centre of the apron cell, at
// half speed.
void DriveOutOfTheDoor(CombatObject& vehicle, CellNumber apron) {
    // Only a Unit has a turn track; anything else is left where it is.
    if (vehicle.Kind() != ObjectKind::Unit) return;
    auto& unit = static_cast<Unit&>(vehicle);
    unit.StartTrack(66, CellToCoord(apron));
    unit.SetSpeed(128);
}

// Tells apart the aircraft types that ReceiveRadio must turn away from a kHpad.
bool IsFixedWing(const CombatObject& aircraft) {
    const int32_t id = aircraft.CombatTypeOf()->id;
    return id == 1 || id == 3;
}

// A set target naming an aircraft in the air.
bool AirborneTarget(Target target) {
    if (!TargetIsSet(target) || TargetKindOf(target) != TargetKind::Aircraft) return false;
    // The kind in the target is checked first; the lookup may still find nothing, and an aircraft
    // on the ground does not count.
    CombatObject* craft = BuildingAsCombat(TargetToCombatGameObject(target));
    return craft != nullptr && craft->Altitude() > 0;
}

}  // namespace

// Sends the message to the contact and is true only for a Roger. It is more than a question:
// RepairOneStep or ReloadOneStep sent this way asks for the step itself. Without a contact it is
// false, so callers can rely on one being there when it is true.
bool Building::AnswersRoger(RadioMessage message, int32_t* parameter) {
    if (contact == nullptr) return false;
    int32_t scratch = 0;
    return TransmitRadio(message, parameter != nullptr ? parameter : &scratch, nullptr) ==
           RadioMessage::Roger;
}

// Answers the messages in which a building differs from other combat objects and passes the rest
// to CombatObject. Some answers also assign the mission that serves the caller. The caller may
// turn out not to be a combat object, so caller is checked for null before use.
RadioMessage Building::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    const int8_t id = type->id;
    CombatObject* caller = BuildingAsCombat(from);
    switch (message) {
        case RadioMessage::OverAndOut:
            SetAnimState(BuildingAnimState::Idle);
            CombatObject::ReceiveRadio(from, message, parameter);
            return RadioMessage::Roger;
        case RadioMessage::ImClear:
            // A unit still within 384 units, one and a half cells, of the kFix centre gets Roger
            // without the base class hearing of it, so the message has no further effect yet.
            if (id == BuildingId::kFix && caller != nullptr &&
                CoordDistance(caller->TargetCoord(), CenterCoord()) < 384) {
                return RadioMessage::Roger;
            }
            CombatObject::ReceiveRadio(from, message, parameter);
            return id == BuildingId::kWeap || id == BuildingId::kAfld || id == BuildingId::kFix
                       ? RadioMessage::RunAway
                       : RadioMessage::Roger;
        case RadioMessage::StartingConstruction:
            AssignMission(Mission::Repair);
            CombatObject::ReceiveRadio(from, message, parameter);
            return RadioMessage::Roger;
        case RadioMessage::FinishedConstruction:
            // A sale in progress must not be replaced by guard duty.
            if (mission != Mission::Selling) AssignMission(Mission::Guard);
            CombatObject::ReceiveRadio(from, message, parameter);
            return RadioMessage::Roger;
        case RadioMessage::TryingToLoad: {
            CombatObject::ReceiveRadio(from, message, parameter);
            if (id == BuildingId::kProc && anim_state != BuildingAnimState::Aux1)
                SetAnimState(BuildingAnimState::Aux1);
            if (from == nullptr) return RadioMessage::Roger;
            // Only a caller that answers Roger here is given a place to go; otherwise the message
            // ends without one.
            if (TransmitRadio(RadioMessage::NeedToMove, parameter, from) != RadioMessage::Roger)
                return RadioMessage::Roger;
            int32_t place = 0;
            // The place depends on the building: a kHpad names itself, a kFix the cell at its
            // centre, and the others the apron cell outside the exit.
            if (id == BuildingId::kHpad) {
                place = AsTarget();
            } else if (id == BuildingId::kFix) {
                TransmitRadio(RadioMessage::TetherEstablished, nullptr, nullptr);
                place = CellToTarget(CoordToCell(CenterCoord()));
            } else {
                place = CellToTarget(ExitApronCell());
            }
            // A NowWhat answer leads on to the tether. At a kProc the caller is then told to back
            // in, and if it does not agree it is scattered to clear the spot.
            if (TransmitRadio(RadioMessage::MoveToLocation, &place, from) == RadioMessage::NowWhat) {
                TransmitRadio(RadioMessage::TetherEstablished, nullptr, from);
                if (id == BuildingId::kProc &&
                    TransmitRadio(RadioMessage::BackupIntoRefinery, nullptr, from) != RadioMessage::Roger &&
                    caller != nullptr) {
                    caller->Scatter(0, true, ScatterScope::ByOptions);
                }
            }
            if (parameter != nullptr) *parameter = place;
            return RadioMessage::Roger;
        }
        case RadioMessage::MayIBecomePassenger: {
            CombatObject::ReceiveRadio(from, message, parameter);
            if (anim_state == BuildingAnimState::BuildUp) return RadioMessage::UnableToComply;
            // One visitor at a time, except during scenario setup, when a contact held by another
            // object is no bar.
            if (ScenarioSetupDepth == 0 && contact != nullptr && contact != from)
                return RadioMessage::UnableToComply;
            if (caller == nullptr) return RadioMessage::UnableToComply;
            const ObjectKind kind = caller->Kind();
            bool accept = false;
            // Each building takes its own kind of visitor: a kHpad aircraft that are not
            // fixed-wing, a kAfld the cargo plane, a kFix units or aircraft, and a kProc an
            // own-type harvester while its cargo is empty. Setup lifts the last condition. Other
            // buildings accept nobody.
            if (id == BuildingId::kHpad) accept = kind == ObjectKind::Aircraft && !IsFixedWing(*caller);
            if (id == BuildingId::kAfld)
                accept = kind == ObjectKind::Aircraft && caller->CombatTypeOf()->id == kCargoPlaneType;
            if (id == BuildingId::kFix) accept = kind == ObjectKind::Unit || kind == ObjectKind::Aircraft;
            if (id == BuildingId::kProc) {
                accept = kind == ObjectKind::Unit && caller->CombatTypeOf()->id == kHarvesterType &&
                         (cargo.first == nullptr || ScenarioSetupDepth != 0);
            }
            return accept ? RadioMessage::Roger : RadioMessage::UnableToComply;
        }
        case RadioMessage::ReadyToReceive:
            // A Roger here needs an empty, uncontacted building on the map and a caller of the
            // same house; even then only a kProc gives it.
            if (cargo.first != nullptr || contact != nullptr || IsOffMap() || from == nullptr ||
                from->Owner() != owner)
                return RadioMessage::UnableToComply;
            return id == BuildingId::kProc ? RadioMessage::Roger : RadioMessage::UnableToComply;
        case RadioMessage::ImAPassenger:
            if (mission == Mission::Selling) return RadioMessage::UnableToComply;
            if (id == BuildingId::kProc) {
                // Writes the state, empties the queue and loads anim_stage by hand, so the
                // animation starts at its first frame now instead of waiting behind another.
                anim_state = BuildingAnimState::Active;
                queued_state = BuildingAnimState::None;
                const BuildingAnimControl& ctl = AnimControl();
                anim_stage.Set(static_cast<uint16_t>(ctl.first), static_cast<uint8_t>(ctl.rate));
                Redraw();
                AssignMission(Mission::Harvest);
                return RadioMessage::AttachToTransport;
            }
            if (id == BuildingId::kHpad || id == BuildingId::kFix) {
                if (id == BuildingId::kFix) SetBuildingFlag(BuildingFlag::kAnimDone, true);
                AssignMission(Mission::Repair);
                // The visitor sleeps while it is served; on a kHpad, MissionRepair wakes it with a
                // Guard mission.
                if (caller != nullptr) caller->AssignMission(Mission::Sleep);
                return RadioMessage::Roger;
            }
            return CombatObject::ReceiveRadio(from, message, parameter);
        default: return CombatObject::ReceiveRadio(from, message, parameter);
    }
}

// Armed buildings look for a target and switch to attack. Unarmed ones settle into the idle
// animation once, and a kFix also watches for a unit coming in.
int32_t Building::MissionGuard() {
    if (type->HasPrimaryWeapon()) {
        SetBuildingFlag(BuildingFlag::kAnimDone, true);
        if (!TargetIsSet(target)) AssignTarget(FindTarget(0));
        // Tested again because FindTarget may find nothing and AssignTarget drops a target out of
        // range.
        if (TargetIsSet(target)) {
            AssignMission(Mission::Attack);
            return 1;
        }
        return 7;
    }
    if (mission_status == 0) {
        SetAnimState(BuildingAnimState::Idle);
        mission_status = 1;
        return 75;
    }
    if (type->id == BuildingId::kFix && contact != nullptr) {
        CombatObject* unit = BuildingAsCombat(contact);
        // Repair starts once the entering unit is within 64 units, a quarter of a cell, of the
        // centre and answers Roger to NeedToMove.
        if (unit != nullptr && unit->GetMission() == Mission::Enter &&
            CoordDistance(unit->TargetCoord(), CenterCoord()) < 64 &&
            AnswersRoger(RadioMessage::NeedToMove)) {
            AssignMission(Mission::Repair);
            return 1;
        }
    }
    return 75;
}

// Acts on the verdict of CanFireAt: fire, turn toward the target, uncloak, wait, or give the
// target up. A kSam has its own sequence in SamAttack.
int32_t Building::MissionAttack() {
    if (type->id == BuildingId::kSam) return SamAttack();
    SetBuildingFlag(BuildingFlag::kAnimDone, true);
    switch (static_cast<int32_t>(CanFireAt(target, 0))) {
        case 0: FireAt(target, 0); return 1;
        case 2: SetDesiredFacing(facing, CoordFacing(CenterCoord(), TargetToCoord(target))); return 2;
        case 3:
        case 10: return 1;
        case 9: Uncloak(); return 15;
        case 1:
        case 5:
        case 6:
        case 8:
            // These verdicts end the attack. The target is cleared first, so that guard duty
            // searches afresh, and CommenceMission puts Guard into force without waiting.
            AssignTarget(kNoTarget);
            AssignMission(Mission::Guard);
            CommenceMission();
            return 15;
        default: return 15;
    }
}

// Runs statuses 0 to 7: start the animation, wait for stage 15, turn, fire, turn, fire again,
// swing back to facing 0, then play stages 48 to 63 and rest. With no target left at status 0 it
// returns to guard; otherwise the round begins again.
int32_t Building::SamAttack() {
    const bool valid = AirborneTarget(target);
    const bool turning = facing.current != facing.desired;
    // Worked out on each call, since the aircraft keeps moving.
    const Facing toward = TargetIsSet(target) ? CoordFacing(CenterCoord(), TargetToCoord(target)) : 0;
    // Gives up the target and jumps to the given status; callers use 6, so the launcher first
    // swings back and then closes the round.
    auto drop = [this](uint8_t next, int32_t result) {
        AssignTarget(kNoTarget);
        mission_status = next;
        return result;
    };
    switch (mission_status) {
        case 0:
            SetBuildingFlag(BuildingFlag::kAnimDone, true);
            if (TargetIsSet(target)) {
                anim_stage.Set(0, 2);
                mission_status = 1;
                return 1;
            }
            AssignMission(Mission::Guard);
            return 15;
        case 1:
            if (anim_stage.stage < 15) return 1;
            anim_stage.rate = 0;
            // Current and desired are set together, so the launcher starts at facing 0 and does
            // not count as turning in the next status.
            facing = {0, 0};
            // If the target was lost meanwhile, turning and firing are skipped.
            mission_status = TargetIsSet(target) ? 2 : 7;
            return 1;
        case 2:
        case 4:
            // The argument is worked out before drop changes mission_status, so it still tells
            // status 2 from 4.
            if (!valid) return drop(6, mission_status == 2 ? 15 : 1);
            if (turning) return 1;
            // Firing needs an exact match with the direction of the target; until then the desired
            // facing follows it and StepTurret does the turning.
            if (facing.current == toward) {
                mission_status = mission_status == 2 ? 3 : 5;
            } else {
                SetDesiredFacing(facing, toward);
            }
            return 1;
        case 3:
        case 5: {
            if (!valid) return drop(6, 1);
            const int32_t why = static_cast<int32_t>(CanFireAt(target, 0));
            if (why == 0) {
                FireAt(target, 0);
                // Two shots a round: the first leads from 3 to 4 and soon aims again, the second
                // from 5 to 6 with a wait of 45. The return below reads the new status.
                mission_status = mission_status == 3 ? 4 : 6;
                return mission_status == 4 ? 1 : 45;
            }
            if (why == 2) {
                // The target has moved out of line, so go back to the turning step of the same
                // shot.
                mission_status = mission_status == 3 ? 2 : 4;
                return 1;
            }
            if (why == 5 || why == 6 || why == 8) return drop(6, 1);
            return 1;
        }
        case 6:
            if (turning) return 1;
            // The closing stages follow only once the launcher is back at facing 0.
            if (facing.current != 0) {
                SetDesiredFacing(facing, 0);
                return 1;
            }
            anim_stage.Set(48, 2);
            mission_status = 7;
            return 1;
        case 7:
            if (anim_stage.stage < 63) {
                // Coming from status 6 the stages already run from 48. Coming straight from status
                // 1 the counter stands still at 15 with rate 0, so it has to be started or the
                // wait would not end.
                if (anim_stage.rate == 0) anim_stage.Set(anim_stage.stage, 2);
                return 1;
            }
            anim_stage.Set(0, 0);
            mission_status = 0;
            return 15;
        default: return 15;
    }
}

// Takes the harvester in cargo through arrival, unloading and release. Each wait on kAnimDone
// clears the flag, so that the next step waits for its own animation.
int32_t Building::MissionHarvest() {
    CombatObject* harvester = BuildingAsCombat(cargo.first);
    switch (mission_status) {
        case 0:
            SetAnimState(BuildingAnimState::Active);
            mission_status = 1;
            break;
        case 1:
            if (HasBuildingFlag(BuildingFlag::kAnimDone)) {
                SetBuildingFlag(BuildingFlag::kAnimDone, false);
                mission_status = 2;
                SetAnimState(BuildingAnimState::Aux2);
            }
            break;
        case 2:
            if (HasBuildingFlag(BuildingFlag::kAnimDone)) {
                SetBuildingFlag(BuildingFlag::kAnimDone, false);
                // Clears the apron before each bale, so that the harvester finds its way out open.
                if (GameMap != nullptr)
                    ScatterCellObjects(GameMap->CellAt(ExitApronCell()), 0, true, ScatterScope::Everyone);
                if (harvester != nullptr) {
                    // One bale for each finished animation, so status 2 repeats while the
                    // harvester still carries something. The bale leaves the harvester even if its
                    // house cannot be looked up.
                    const int32_t value = OffloadBale(*harvester);
                    if (House* side = HouseAt(owner)) StoreHarvest(*side, value);
                }
                const bool more = harvester != nullptr && CarriesMineral(*harvester);
                // A missing harvester counts as empty, so the animation still closes and the
                // mission can end.
                if (!more) {
                    SetAnimState(BuildingAnimState::Aux3);
                    mission_status = 3;
                }
            }
            break;
        case 3:
            if (HasBuildingFlag(BuildingFlag::kAnimDone)) {
                // Taken out of cargo before it is sent out, since a kProc accepts no new harvester
                // while cargo holds one.
                GameObject* out = CargoDetachFirst(cargo);
                if (out != nullptr) ExitObject(out);
                AssignMission(Mission::Guard);
            }
            break;
        default: break;
    }
    return 1;
}

// Serves three types under one mission: a kFact animates until its contact ends, a kFix repairs
// the unit on it, and a kHpad reloads an aircraft. Any other type returns without doing anything.
int32_t Building::MissionRepair() {
    const int8_t id = type->id;
    if (id == BuildingId::kFact) {
        if (mission_status == 0) {
            SetAnimState(BuildingAnimState::Active);
            mission_status = 1;
        } else if (contact == nullptr) {
            AssignMission(Mission::Guard);
        }
        return 1;
    }
    CombatObject* unit = BuildingAsCombat(contact);
    if (id == BuildingId::kFix) {
        switch (mission_status) {
            case 0:
                if (unit == nullptr) {
                    SetAnimState(BuildingAnimState::Idle);
                    AssignMission(Mission::Guard);
                    return 1;
                }
                SetBuildingFlag(BuildingFlag::kAnimDone, false);
                // The unit must have stopped within 16 units of the centre, a sixteenth of a cell,
                // which is stricter than the 64 that started this mission from guard.
                if (AnswersRoger(RadioMessage::NeedToMove) &&
                    CoordDistance(unit->TargetCoord(), CenterCoord()) < 16) {
                    mission_status = 1;
                    return 3;
                }
                return 7;
            case 1:
                if (unit == nullptr) {
                    AssignMission(Mission::Guard);
                    return 7;
                }
                if (AnswersRoger(RadioMessage::NeedToMove)) {
                    // The order of the test matters: a unit at full health, 256, is not asked for
                    // a repair step at all.
                    if (unit->HealthRatio() < 256 && AnswersRoger(RadioMessage::RepairOneStep)) {
                        mission_status = 2;
                        SetAnimState(BuildingAnimState::Active);
                        SetBuildingFlag(BuildingFlag::kAnimDone, false);
                    } else if (!HouseIsHuman(owner)) {
                        TransmitRadio(RadioMessage::RunAway, nullptr, nullptr);
                    }
                }
                return 7;
            case 2:
                // The unit left in mid-repair; status 1 will find no contact and return to guard.
                if (unit == nullptr) {
                    SetAnimState(BuildingAnimState::Idle);
                    mission_status = 1;
                    return 1;
                }
                if (HasBuildingFlag(BuildingFlag::kAnimDone) && AnswersRoger(RadioMessage::NeedToMove)) {
                    SetBuildingFlag(BuildingFlag::kAnimDone, false);
                    // Each finished animation buys one repair step, with the building's own health
                    // ratio sent along. Any answer but Roger ends the work and returns to status
                    // 1.
                    int32_t ratio = HealthRatio();
                    if (!AnswersRoger(RadioMessage::RepairOneStep, &ratio)) {
                        SetAnimState(BuildingAnimState::Idle);
                        mission_status = 1;
                    }
                }
                return 7;
            default: return 7;
        }
    }
    if (id == BuildingId::kHpad) {
        if (mission_status == 0) {
            // The service starts on UnableToComply, the aircraft's answer that it is not ready to
            // fight. A ready aircraft sends the pad back to guard.
            if (unit != nullptr && AnswersRoger(RadioMessage::NeedToMove) &&
                TransmitRadio(RadioMessage::PreparedToFight, &RadioScratch, nullptr) ==
                    RadioMessage::UnableToComply) {
                SetAnimState(BuildingAnimState::Active);
                unit->AssignMission(Mission::Sleep);
                mission_status = 1;
                return 1;
            }
            AssignMission(Mission::Guard);
            return 3;
        }
        if (mission_status == 1) {
            if (!HasBuildingFlag(BuildingFlag::kAnimDone)) return 3;
            if (unit == nullptr || TransmitRadio(RadioMessage::NeedToMove, &RadioScratch, nullptr) ==
                                       RadioMessage::UnableToComply) {
                AssignMission(Mission::Guard);
                return 1;
            }
            // Asked before each reload step, so a full aircraft is released without another one.
            // Both sides then go back to guard.
            if (AnswersRoger(RadioMessage::PreparedToFight)) {
                unit->AssignMission(Mission::Guard);
                AssignMission(Mission::Guard);
                return 1;
            }
            if (AnswersRoger(RadioMessage::ReloadOneStep)) {
                SetBuildingFlag(BuildingFlag::kAnimDone, false);
                // Power shortens the wait between steps: full power, 256, takes off 15 and leaves
                // 30, half power takes off 8 and leaves 37, and no power leaves 45. The cap keeps
                // surplus power from shortening it further.
                int32_t part = (15 * PowerRatio(owner) + 128) / 256;
                if (part > 15) part = 15;
                return 45 - part;
            }
            AssignMission(Mission::Guard);
            unit->AssignMission(Mission::Guard);
            return 1;
        }
        return 3;
    }
    return 15;
}

// Opens the door of a kWeap, drives the new vehicle out and closes up behind it. Other types fall
// back to guard.
int32_t Building::MissionUnload() {
    if (type->id != BuildingId::kWeap) {
        AssignMission(Mission::Guard);
        return 15;
    }
    CombatObject* vehicle = BuildingAsCombat(contact);
    switch (mission_status) {
        case 0:
            if (vehicle != nullptr) {
                // Keeps the vehicle still behind the door until it is fully open.
                vehicle->AssignMission(Mission::Guard);
                vehicle->CommenceMission();
            }
            door.Open(11, 2);
            mission_status = 1;
            break;
        case 1:
            if (door.state != DoorAnimator::kOpen) break;
            // The vehicle may be gone by the time the door is open; the door then closes straight
            // away.
            if (vehicle != nullptr) {
                vehicle->AssignMission(Mission::Move);
                DriveOutOfTheDoor(*vehicle, ExitApronCell());
                mission_status = 2;
            } else {
                door.Close(11, 2);
                mission_status = 3;
            }
            break;
        case 2:
            // The tether holds as long as the vehicle is in the doorway, so the door does not
            // close on it.
            if (!HasCombatFlag(CombatFlag::kTethered)) {
                door.Close(11, 2);
                mission_status = 3;
            }
            break;
        case 3:
            if (door.state == DoorAnimator::kClosed) EnterIdleMode(false);
            break;
        default: break;
    }
    return 7;
}

// Plays a kTmpl launch in order: opening animation, door effect, missile going up, then a second
// missile coming down on the house's chosen cell.
int32_t Building::MissionMissile() {
    if (type->id != BuildingId::kTmpl) return 60;
    const Coordinate centre = CenterCoord();
    switch (mission_status) {
        case 0:
            SetBuildingFlag(BuildingFlag::kAnimDone, false);
            SetAnimState(BuildingAnimState::Active);
            mission_status = 1;
            return 1;
        case 1:
            if (!HasBuildingFlag(BuildingFlag::kAnimDone)) return 1;
            SetAnimState(BuildingAnimState::Idle);
            CreateNamedAnim("ATOMDOOR", centre, 0, 1, nullptr);
            mission_status = 2;
            return 14;
        case 2:
            // A failed launch leaves the status alone, so the next call tries again; sound, speech
            // and the new status follow only a success.
            if (!LaunchFreeProjectile(13, kNoTarget, MoveCoord(416, 1, centre), 0)) {
                return 1;
            }
            Sound("NUKEMISL", centre);
            // Spoken for the launching player alone, while the warning in the next status is
            // spoken whoever owns the building.
            if (owner == LocalPlayerHouseId()) SaySpeech(29);
            mission_status = 3;
            return 120;
        case 3: {
            // Down on the side's pending strike.
            const House* side = HouseAt(owner);
            // The cell is read only now, as the second missile is launched; a missing house gives
            // cell 0.
            const int32_t cell = side != nullptr ? side->NukeCell() : 0;
            // The missile starts in the target's column near the top edge, in the middle of the
            // second row. Cell 130 lies in column 2, so its x is 2 * 256 + 128 = 640.
            const Coordinate at = MakeCoord(static_cast<uint32_t>((cell % 64) * 256 + 128), 384);
            if (!LaunchFreeProjectile(14, CellToTarget(static_cast<CellNumber>(cell)), at, 128)) {
                return 1;
            }
            SaySpeech(21);
            Sound("NUKEMISL", at);
            mission_status = 4;
            return 105;
        }
        default: AssignMission(Mission::Guard); return 60;
    }
}

// Adds the search flags that suit the building's type, owner and weapon to those of the caller,
// then leaves the search to CombatObject.
Target Building::FindTarget(uint32_t flags) {
    if (type->id == BuildingId::kSam) {
        flags |= 2;
    } else {
        flags |= 0x99;
        if (!HouseIsHuman(owner)) flags |= 0x20;
    }
    const WeaponInfo* weapon = type->Weapon(0);
    ProjectileTraits traits;
    // The order counts: traits holds usable values only after ProjectileTraitsOf has returned
    // true.
    if (weapon != nullptr && ProjectileTraitsOf(weapon->projectile, traits) && traits.anti_aircraft) {
        flags |= 4;
    }
    return CombatObject::FindTarget(flags);
}

// A building cannot move closer, so a target out of range is replaced by none. Callers must
// therefore look at target afterwards instead of assuming it was taken. A kSam is exempt and keeps
// distant targets.
void Building::AssignTarget(Target aim) {
    if (type->id != BuildingId::kSam && TargetIsSet(aim) && !InRangeOfTarget(aim, 0)) aim = kNoTarget;
    CombatObject::AssignTarget(aim);
}

// The general checks come first, and a building's own conditions are asked only when they pass.
// The target is looked up once and its coordinate used again for the turret test.
FireResult Building::CanFireAt(Target aim, int32_t weapon) const {
    const AimedTarget aimed = LookUpTarget(aim);
    const FireResult base = CanFireAtLookedUp(aimed, weapon);
    if (base != FireResult::Ok) return base;
    if (type->HasCombatFlag(CombatTypeFlag::kTurret)) {
        if (facing.current != facing.desired) return FireResult::Rotating;
        // Facings wrap at 256, so the difference is cut to a signed byte to get the short way
        // round. Facing 4 against a wanted 250 gives 10, not -246; that is beyond 8, so the turret
        // must still turn.
        const int32_t diff = static_cast<int8_t>(
            static_cast<uint8_t>(facing.current - CoordFacing(CenterCoord(), aimed.coord)));
        if (diff > 8 || diff < -8) return FireResult::MustFace;
    }
    // Needs full power, 256; any shortage silences the building.
    if (type->id == BuildingId::kAtwr && PowerRatio(owner) < 256) return FireResult::NotReady;
    // This weapon waits for the charge that StepObelisk builds up and FireAt spends.
    if (type->primary == 20 && !HasBuildingFlag(BuildingFlag::kCharged)) return FireResult::NotReady;
    return FireResult::Ok;
}

// Without a turret the shot leaves straight toward the current target, so such a building fires in
// any direction without turning.
Facing Building::FiringFacing() const {
    if (type->HasCombatFlag(CombatTypeFlag::kTurret)) return facing.current;
    return CoordFacing(CenterCoord(), TargetToCoord(target));
}

GameObject* Building::FireAt(Target aim, int32_t weapon) {
    // Read before the shot, as firing may change what the target names; the beam and its smudge
    // need the point aimed at.
    const Coordinate aim_point = TargetToCoord(aim);
    GameObject* shot = CombatObject::FireAt(aim, weapon);
    if (shot == nullptr) return nullptr;
    if (type->id == BuildingId::kSam) {
        // Rounds the facing to one of eight directions, each with its own animation. Adding 16,
        // half a step, centres each sector: facing 250 wraps to 10 and gives 42, and facing 32
        // gives 43.
        CreateAttachedAnim(42 + ((facing.current + 16) & 0xFF) / 32, CenterCoord(), this);
        return shot;
    }
    const WeaponInfo* w = type->Weapon(weapon);
    if (w != nullptr) PlaySoundAt(w->sound, coord);
    const int32_t projectile = w != nullptr ? w->projectile : -1;
    if (projectile == 1) {
        CreateAttachedAnim(50 + ((FiringFacing() + 16) & 0xFF) / 32, FiringCoord(), nullptr);
    } else if (projectile == 12) {
        // The shot uses up the charge, so StepObelisk has to build a new one before CanFireAt
        // allows the next.
        SetBuildingFlag(BuildingFlag::kCharged, false);
        SetBuildingFlag(BuildingFlag::kCharging, false);
        anim_stage.Set(0, 0);
        FrontEnd().laser_beam(FiringCoord(), aim_point);
        PlaceSmudge(static_cast<int8_t>(RandomBetween(6, 11)), aim_point, HouseId::kNone);
    } else {
        CreateAttachedAnim(34, FiringCoord(), nullptr);
    }
    Redraw();
    return shot;
}

// Charges a kObli while it has a target and full power. kCharging and kCharged are not set
// together: the first gives way to the second at stage 4, and FireAt or a lost target clears both.
void Building::StepObelisk() {
    if (type->id != BuildingId::kObli || anim_state == BuildingAnimState::BuildUp) return;
    const bool charging = HasBuildingFlag(BuildingFlag::kCharging);
    const bool charged = HasBuildingFlag(BuildingFlag::kCharged);
    if (TargetIsSet(target) && PowerRatio(owner) >= 256) {
        // The charge is held, with nothing redrawn, until the shot or the loss of target or power.
        if (charged) return;
        if (charging) {
            // The stage counter advanced in the animation step.
            Redraw();
            if (anim_stage.stage >= 4) {
                SetBuildingFlag(BuildingFlag::kCharged, true);
                SetBuildingFlag(BuildingFlag::kCharging, false);
                // Stops the counter so that the building keeps showing the charged stage.
                anim_stage.rate = 0;
            }
            return;
        }
        SetBuildingFlag(BuildingFlag::kCharging, true);
        anim_stage.Set(0, 15);
        Sound("OBELPOWR", coord);
        return;
    }
    // Losing the target or full power throws away a part or whole charge, and the next target
    // starts from stage 0.
    if (charging || charged) {
        Redraw();
        SetBuildingFlag(BuildingFlag::kCharging, false);
        SetBuildingFlag(BuildingFlag::kCharged, false);
        anim_stage.Set(0, 0);
    }
}

// Brings the turret one step nearer the desired facing set elsewhere. It rests while the building
// goes up or is being sold. CanFireAt reports Rotating until both facings agree.
void Building::StepTurret() {
    if (!type->HasCombatFlag(CombatTypeFlag::kTurret) || mission == Mission::Construction ||
        mission == Mission::Selling || facing.current == facing.desired) {
        return;
    }
    // A kSam turns faster than the others, 15 against 12, and a redraw follows only when
    // RotateFacing reports a change.
    if (RotateFacing(facing, type->id == BuildingId::kSam ? 15 : 12)) Redraw();
}
