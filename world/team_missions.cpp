/*
 * Turns a team's current mission step into orders for its members. MissionStep picks the routine
 * for the step, and the routines work on shared team state: the centre, the closest member's cell,
 * attack_target for the present aim and mission_target for the step's own. A routine that has
 * finished, or has nothing to aim at, raises kAdvance instead of changing the step itself. Most
 * orders go to joined members on the map, while TeamCatchUp brings the others in. Orders are
 * repeated on later calls, so the routines avoid giving again what a member already has.
 */
#include "world/team.h"

#include "core/random.h"
#include "objects/building_type.h"
#include "objects/infantry.h"
#include "objects/mobile_object.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/house.h"

// What a team's missions make its members do: gather round the centre, catch up, move, regroup,
// attack and unload, turn on an attacker, fall back to the side's buildings when under strength, and
// set out together.

namespace {

// The gestures of infantry when their team sets out.
constexpr int32_t kGestureOne = 27;
constexpr int32_t kGestureTwo = 29;

bool OnMap(const GameObject& object) { return !object.IsOffMap(); }
bool IsAircraft(const GameObject& object) { return object.Kind() == ObjectKind::Aircraft; }
CellNumber CellOf(const GameObject& object) { return CoordToCell(object.coord); }
// Distances 0, 1 and 2 count as near; 3 does not.
bool NearCell(CellNumber a, CellNumber b) { return CellDistance(a, b) < 3; }

// True when the member already heads for a point within 2 cells of the cell.
bool MovingNear(const MobileUnit& member, CellNumber cell) {
    return TargetIsSet(member.destination) && NearCell(TargetToCellNumber(member.destination), cell);
}

// A Move order to the target, unless the member already has it (a repeated order would drop its
// planned path every frame).
void OrderMove(MobileUnit& member, Target where) {
    if (member.GetMission() == Mission::Move && member.destination == where) return;
    member.AssignMission(Mission::Move);
    member.AssignDestination(where);
}

// Clears the destination but leaves the member's target alone.
void OrderGuard(MobileUnit& member) {
    member.AssignMission(Mission::Guard);
    member.AssignDestination(kNoTarget);
}

template <typename Visit>
void ForEachMember(Team& team, Visit visit) {
    for (MobileUnit* member = team.first_member; member != nullptr;) {
        // Taken before the visit, so a visit may remove its member from the team, as
        // DisbandTeamsBelowPriority and TeamUnload do.
        MobileUnit* next = NextTeamMember(*member);
        visit(*member);
        member = next;
    }
}

template <typename Visit>
void ForEachJoinedOnMap(Team& team, Visit visit) {
    ForEachMember(team, [&](MobileUnit& member) {
        if (IsTeamMemberJoined(member) && OnMap(member)) visit(member);
    });
}

bool HasPassengers(const MobileUnit& member) { return CargoFirst(member.cargo) != nullptr; }

}  // namespace

// Averages the positions of the joined members on the map for the centre and notes the cell of the
// one nearest to attack_target. Members still on their way are left out, so they do not drag the
// centre towards themselves.
void ComputeTeamCenter(Team& team) {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t count = 0;
    CellNumber closest = 0;
    int32_t closest_distance = 0;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        const CellNumber cell = CellOf(member);
        // The low 6 bits of a cell number are its column and the next 6 its row, and they are
        // averaged apart. Cells 650 (column 10, row 10) and 844 (column 12, row 13) give column 11
        // and row 11, which is cell 715.
        columns += cell & 63;
        rows += (cell >> 6) & 63;
        const int32_t distance = member.TargetDistance(team.attack_target);
        if (count == 0 || distance < closest_distance) {
            closest = cell;
            closest_distance = distance;
        }
        ++count;
    });
    // Guards the divisions below; a centre of 0 stands for none.
    if (count == 0) {
        team.centre = 0;
        team.closest = 0;
        return;
    }
    team.centre = static_cast<CellNumber>((rows / count) * 64 + columns / count);
    team.closest = closest;
}

// Calls members off the old target before storing the new one. Members busy with something else,
// such as an attacker the team turned on, keep their orders.
void SetTeamTarget(Team& team, Target target) {
    const Target old = team.mission_target;
    if (TargetIsSet(old)) {
        ForEachMember(team, [&](MobileUnit& member) {
            const bool aims = member.target == old;
            const bool heads = member.destination == old;
            if (!aims && !heads) return;
            member.AssignMission(Mission::Guard);
            if (aims) member.AssignTarget(kNoTarget);
            if (heads) member.AssignDestination(kNoTarget);
        });
    }
    // An attack_target that differs from the old mission target was set for another reason and
    // survives the change.
    if (!TargetIsSet(team.attack_target) || team.attack_target == old) team.attack_target = target;
    team.mission_target = target;
}

// Turns the team on an attacker unless the team is a suicide type, is not active or is led by an
// aircraft, or the attacker is one of its own.
void TeamMemberAttacked(Team& team, GameObject* attacker, bool forced, GameObject* /*victim*/) {
    if (!forced || team.type->Has(TeamTypeFlag::kSuicide) || !team.Has(TeamFlag::kActive)) return;
    if (attacker == nullptr || IsTeamMember(team, attacker)) return;
    if (team.first_member == nullptr || IsAircraft(*team.first_member)) return;
    const Target attacker_target = attacker->AsTarget();
    if (team.attack_target == attacker_target) return;
    if (auto* present = dynamic_cast<CombatObject*>(TargetToCombatGameObject(team.attack_target))) {
        // The present target is kept while it is armed and has the team's centre within its range,
        // since it is still a threat. An unarmed or distant one gives way to the attacker.
        if (present->IsArmed() && present->InRangeOfCoord(CellToCoord(team.centre), 0)) return;
    }
    team.attack_target = attacker_target;
}

void DisbandTeamsBelowPriority(int32_t priority) {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        Team& team = *TeamPool.LiveObjectAt(i);
        // Only teams strictly below the given priority are broken up: for 7, those of 6 and less.
        if (team.type == nullptr || team.type->priority >= priority) continue;
        ForEachMember(team, [&](MobileUnit& member) { RemoveTeamMember(team, -1, &member); });
        // Set here as well because a team without members gets no RemoveTeamMember call to set it.
        team.Set(TeamFlag::kRecount, true);
        team.Set(TeamFlag::kSuspended, true);
        team.suspension.Set(kTeamSuspension);
    }
}

// Lets unjoined members on the map join once they are within 2 cells of the centre, and sends the
// rest there. A member that already has a destination is left to finish its trip, even if the
// centre has moved since.
void TeamCatchUp(Team& team) {
    ForEachMember(team, [&](MobileUnit& member) {
        if (IsTeamMemberJoined(member) || !OnMap(member)) return;
        if (NearCell(CellOf(member), team.centre)) {
            SetTeamMemberJoined(member, true);
        } else if (!TargetIsSet(member.destination)) {
            member.AssignMission(Mission::Move);
            member.AssignTarget(kNoTarget);
            member.AssignDestination(CellToTarget(team.centre));
        }
    });
}

void TeamAttack(Team& team) {
    TeamCatchUp(team);
    // An empty attack_target, for instance after the target was lost, falls back to the step's own
    // target; if that is empty too, the step is over.
    if (!TargetIsSet(team.attack_target)) team.attack_target = team.mission_target;
    if (!TargetIsSet(team.attack_target)) {
        team.Set(TeamFlag::kAdvance, true);
        return;
    }
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        const Mission mission = member.GetMission();
        // Members already attacking, entering or capturing keep that mission and merely have their
        // target corrected.
        if (mission != Mission::Attack && mission != Mission::Enter && mission != Mission::Capture) {
            member.AssignMission(Mission::Attack);
            // The old target and destination are dropped first, so the test below hands out the
            // team's target afresh.
            member.AssignTarget(kNoTarget);
            member.AssignDestination(kNoTarget);
        }
        if (member.target != team.attack_target) member.AssignTarget(team.attack_target);
    });
}

// Returns true when no joined member on the map still has to come in; with no such member at all
// it is also true.
bool TeamGather(Team& team) {
    TeamCatchUp(team);
    bool gathered = true;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        // A member that has found a target while guarding an area counts as gathered and is not
        // pulled out of its fight.
        const bool guarding_area = member.GetMission() == Mission::AreaGuard && TargetIsSet(member.target);
        if (NearCell(CellOf(member), team.centre) || guarding_area) {
            if (!guarding_area) OrderGuard(member);
            return;
        }
        if (!MovingNear(member, team.centre)) OrderMove(member, CellToTarget(team.centre));
        gathered = false;
    });
    return gathered;
}

void TeamMove(Team& team) {
    TeamCatchUp(team);
    if (!TargetIsSet(team.attack_target)) team.attack_target = team.mission_target;
    if (!TargetIsSet(team.attack_target)) return;
    // Regrouping takes the whole call, so no one advances until the stragglers are in.
    if (team.Has(TeamFlag::kRegrouping)) {
        TeamRegroup(team);
        return;
    }
    const TeamMissionStep* step = team.CurrentMission();
    const bool plain_move = step != nullptr && step->mission == TeamMission::Move;
    bool moved = false;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        // A ground member over 2 cells from the centre sets the flag and gets no order now. The
        // return leaves only this visit; the others are still handled, and regrouping begins on
        // the next call.
        if (!IsAircraft(member) && !NearCell(CellOf(member), team.centre)) {
            team.Set(TeamFlag::kRegrouping, true);
            return;
        }
        // The division drops the remainder: a distance of 767 gives 2 and counts as there, while
        // 768 gives 3 and is far.
        const bool far = member.TargetDistance(team.attack_target) / 256 > 2;
        // Aircraft with ammunition left keep heading for the target even when close, except on a
        // plain Move step, where arriving is enough.
        if (far || (IsAircraft(member) && member.ammo != 0 && !plain_move)) {
            OrderMove(member, team.attack_target);
            moved = true;
        } else if (member.GetMission() == Mission::Move && !TargetIsSet(member.destination)) {
            member.EnterIdleMode(false);
        }
    });
    // The active test matters for a retreat: RetreatWhenUnderStrength clears kActive before it
    // calls here, so arriving there does not advance the mission.
    if (!moved && team.Has(TeamFlag::kActive)) team.Set(TeamFlag::kAdvance, true);
}

// Gathers at the cell of the member nearest the target rather than at the centre, so the team
// closes up forwards. Unjoined members on the map are called in too, and the flag stays set while
// anyone is outside 2 cells.
void TeamRegroup(Team& team) {
    if (!team.Has(TeamFlag::kRegrouping)) return;
    bool away = false;
    ForEachMember(team, [&](MobileUnit& member) {
        if (!OnMap(member)) return;
        if (NearCell(CellOf(member), team.closest)) {
            OrderGuard(member);
            return;
        }
        if (!MovingNear(member, team.closest)) OrderMove(member, CellToTarget(team.closest));
        away = true;
    });
    team.Set(TeamFlag::kRegrouping, away);
}

void TeamUnload(Team& team) {
    TeamCatchUp(team);
    bool carrying = false;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        if (!HasPassengers(member)) return;
        // Set before the mission test, so a transport that is still unloading holds the step open.
        carrying = true;
        if (member.GetMission() == Mission::Unload) return;
        // An arriving transport leaves the team here but still gets the unload order below.
        if (member.HasCombatFlag(CombatFlag::kArriving)) RemoveTeamMember(team, -1, &member);
        member.AssignMission(Mission::Unload);
        member.AssignDestination(team.attack_target);
    });
    if (!carrying) team.Set(TeamFlag::kAdvance, true);
}

// Returns true when there is nothing to retreat from or nobody to retreat, and false once the
// retreat has been ordered.
bool Team::RetreatWhenUnderStrength() {
    if (!Has(TeamFlag::kActive) || !Has(TeamFlag::kUnderStrength)) return true;
    Set(TeamFlag::kActive, false);
    mission_index = -1;
    if (first_member == nullptr) {
        centre = 0;
        return true;
    }
    ComputeTeamCenter(*this);
    // With no suitable building the team falls back to its own centre.
    CellNumber refuge = centre;
    int32_t best = -1;
    if (const ObjectPool* buildings = PoolOfKind(TargetKind::Building)) {
        for (int32_t i = 0; i < buildings->LiveCount(); ++i) {
            const GameObject* object = buildings->LiveMapObjectAt(i);
            const auto* building = dynamic_cast<const CombatObject*>(object);
            if (building == nullptr || !building->IsActive() || building->IsOffMap()) continue;
            // Only the side's own buildings without a primary weapon serve as a refuge.
            if (building->Owner() != house->Id() || building->CombatTypeOf()->HasPrimaryWeapon()) continue;
            const CellNumber cell = CellOf(*building);
            // Lowest score wins, and the 1 added keeps distance counting where the threat is 0.
            // Distance 10 with threat 0 scores 10 and beats distance 4 with threat 3, which scores
            // 16; a repair facility at the latter place scores 8 and wins.
            int32_t score = CellDistance(centre, cell) * (RegionThreat(house->Id(), cell) + 1);
            // The repair facility is preferred as a retreat.
            if (building->CombatTypeOf()->id == BuildingId::kFix) score /= 2;
            // Compared before the search for a free cell, which is thus skipped for worse
            // buildings. The best score changes only after a cell is found, so an unreachable
            // building cannot shut out a reachable one.
            if (best >= 0 && score >= best) continue;
            const int32_t near = FindEnterableCellNear(*first_member, centre, cell, 2, 4);
            if (near < 0) continue;
            best = score;
            refuge = static_cast<CellNumber>(near);
        }
    }
    attack_target = CellToTarget(refuge);
    TeamMove(*this);
    return false;
}

// Does nothing for a team already active, or for one that is neither full nor told to start now.
void Team::Start() {
    if (Has(TeamFlag::kActive) || !(Has(TeamFlag::kFull) || Has(TeamFlag::kStartNow))) return;
    Set(TeamFlag::kActive, true);
    Set(TeamFlag::kStarted, true);
    Set(TeamFlag::kUnderStrength, false);
    // Drawn once for the team, so all its infantry make the same gesture.
    const int32_t gesture = RandomBetween(1, 2) == 1 ? kGestureOne : kGestureTwo;
    // Otherwise members that have not joined must still come in through TeamCatchUp.
    const bool join_all = Has(TeamFlag::kStrengthChanged) || Has(TeamFlag::kStartNow);
    ForEachMember(*this, [&](MobileUnit& member) {
        if (auto* infantry = dynamic_cast<Infantry*>(&member); infantry != nullptr && OnMap(member)) {
            infantry->DoAction(gesture, false);
        }
        if (join_all) SetTeamMemberJoined(member, true);
    });
    mission_index = -1;
    Set(TeamFlag::kAdvance, true);
    Set(TeamFlag::kStartNow, false);
}

// Carries out the current step once and then checks its time limit. With no current step it does
// nothing.
void Team::MissionStep() {
    const TeamMissionStep* step = CurrentMission();
    if (step == nullptr) return;
    if (!TargetIsSet(attack_target)) attack_target = mission_target;
    switch (step->mission) {
        case TeamMission::AttackBase:
        case TeamMission::AttackUnits:
        case TeamMission::AttackCivilians:
        case TeamMission::Rampage:
        case TeamMission::AttackTarcom: {
            if (!TargetIsSet(mission_target)) {
                static constexpr uint32_t kQuarry[] = {32, 24, 256, 0};
                const auto id = static_cast<uint32_t>(step->mission);
                // The table covers mission numbers 0 to 3; AttackTarcom, number 10, takes 0.
                const uint32_t quarry = id < 4 ? kQuarry[id] : 0;
                SetTeamTarget(*this, first_member->FindTarget(quarry));
                // If the search found nothing the step is given up, but TeamAttack still runs and
                // serves an attack_target that is already set.
                if (!TargetIsSet(mission_target)) Set(TeamFlag::kAdvance, true);
            }
            TeamAttack(*this);
            break;
        }
        case TeamMission::DefendBase:
        case TeamMission::Move:
        case TeamMission::Retreat: TeamMove(*this); break;
        // The result is not needed here: a guard step ends by its time limit, not by being
        // gathered.
        case TeamMission::Guard: TeamGather(*this); break;
        case TeamMission::Unload: TeamUnload(*this); break;
        case TeamMission::Loop:
            // An argument of 0 gives -1, the same index Start leaves before it raises kAdvance.
            mission_index = step->argument - 1;
            Set(TeamFlag::kAdvance, true);
            break;
        case TeamMission::MoveToCell: break;
    }
    // The steps listed first ignore the time limit. The step was fetched at the top, so a Loop is
    // still judged as a Loop here although mission_index has changed.
    switch (step->mission) {
        case TeamMission::Move:
        case TeamMission::MoveToCell:
        case TeamMission::Loop:
        case TeamMission::AttackTarcom: break;
        default:
            if (time_limit.RunOut()) Set(TeamFlag::kAdvance, true);
            break;
    }
}
