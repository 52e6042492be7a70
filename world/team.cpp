/*
 * Creates teams from their types within a per-type limit, tells a house which object types its
 * teams still want, and steps each live team through one frame. RunAllTeams walks the live list
 * and calls RunTeamAI, which recounts, considers a retreat, starts, recruits, advances the script
 * and then gives one kind of order. The steps talk to each other through the team's flags, so
 * their order matters. A step may delete the team, and its false return is then the only thing the
 * caller may still look at.
 */
#include "world/team.h"

#include "objects/target.h"
#include "world/house.h"

// A team's record and pool slot, the teams made from a type, and the frame that runs a team's steps.
// What a team does with its member objects is in world/team_members.cpp (the chain of members,
// joining, leaving and recruiting) and world/team_missions.cpp (the orders of its missions).

namespace {

// The most of one infantry type that the autocreate team types ask a computer side to build.
constexpr int32_t kInfantryNeedCap = 5;

}  // namespace

// The starting flags make the first Recount do its work and let Advance move mission_index from -1
// to step 0 once the team is active. The type must not be null, which AllocateTeam checks
// beforehand.
Team::Team(TeamType* team_type, House* side)
    : type(team_type),
      house(side),
      flags(TeamFlag::kUnderStrength | TeamFlag::kRecount | TeamFlag::kAdvance) {
    suspension = {-1, 0};
    time_limit.Set(0);
    const int32_t index = type->PoolIndex();
    if (index >= 0) ++TeamTypeLiveTeams[index];
}

// Being noexcept, it makes the new expression test for null: when the pool gives none, the
// constructor is skipped, the type's live count stays as it was and AllocateTeam returns null.
void* Team::operator new(size_t /*size*/) noexcept { return TeamPool.AllocateFromPool(); }

void Team::operator delete(void* element) {
    static_cast<Entity*>(static_cast<Team*>(element))->active = 0;
    TeamPool.FreeToPool(element);
}

HouseId Team::Owner() const { return house != nullptr ? house->Id() : HouseId::kNone; }

const TeamMissionStep* Team::CurrentMission() const {
    if (type == nullptr || mission_index < 0 || mission_index >= type->mission_count) return nullptr;
    return &type->missions[mission_index];
}

bool Team::FinishRecord(const RecordReader& reader) {
    return !reader.Overflowed() && IndexOf(coded_house) >= -1 && IndexOf(coded_house) < kHouseTypeCount &&
           (coded_type == kNoTarget || TargetKindOf(coded_type) == TargetKind::TeamType);
}

Team* AllocateTeam(TeamType* type, House* house) {
    if (type == nullptr || house == nullptr) return nullptr;
    if (TeamPool.Capacity() == 0) TeamPool.SetPoolCapacity(kTeamPoolCapacity);
    return new Team(type, house);
}

void FreeTeam(Team* team) { delete team; }

void RecountTeamTypeTeams() {
    for (uint8_t& count : TeamTypeLiveTeams) count = 0;
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const TeamType* type = TeamPool.LiveObjectAt(i)->type;
        const int32_t index = type != nullptr ? type->PoolIndex() : -1;
        if (index >= 0 && index < kTeamTypePoolCapacity) ++TeamTypeLiveTeams[index];
    }
}

Target TeamToTarget(const Team* team) { return TargetOfPoolElement(TargetKind::Team, team); }

// What team_type.h declares of the teams made from a type.

Team* CreateTeamFromType(TeamType* type) {
    if (type == nullptr || type->PoolIndex() < 0) return nullptr;
    // While ScenarioSetupDepth is above zero the limit is not applied; otherwise a type with
    // max_teams 2 and two live teams gets no third.
    if (ScenarioSetupDepth <= 0 && TeamTypeLiveTeams[type->PoolIndex()] >= type->max_teams) return nullptr;
    House* house = HouseAt(type->Owner());
    if (house == nullptr) return nullptr;
    return AllocateTeam(type, house);
}

void DestroyTeamsOfType(TeamType* type) {
    if (type == nullptr) return;
    // Going from the end down, a freed team cannot shift the entries still to be visited.
    for (int32_t i = TeamPool.LiveCount() - 1; i >= 0; --i) {
        Team* team = TeamPool.LiveObjectAt(i);
        if (team != nullptr && team->type == type) FreeTeam(team);
    }
}

// Adds to whatever weights already holds. Live teams come first: each infantry entry adds its
// count plus one, while other kinds are just set to 1. Autocreate types then raise a weight to at
// least their own count. Two teams wanting 3 of one infantry type give 4 + 4 = 8, and an
// autocreate type listing it cuts that to 5; without such a type the 8 stays.
void TeamNeeds(const House& house, ObjectKind kind, int32_t* weights, int32_t count) {
    const bool infantry = kind == ObjectKind::InfantryType;
    auto weight_of = [&](const CombatType* type) -> int32_t* {
        if (type == nullptr || type->Kind() != kind || type->id < 0 || type->id >= count) return nullptr;
        return &weights[type->id];
    };
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const Team& team = *TeamPool.LiveObjectAt(i);
        if (team.house != &house || team.type == nullptr) continue;
        const bool full = team.Has(TeamFlag::kFull);
        // A full infantry team still counts when its type has kReinforce, so replacements go on
        // being asked for.
        if (infantry && !team.type->Has(TeamTypeFlag::kReinforce) && full) continue;
        if (!infantry && full) continue;
        for (int32_t entry = 0; entry < team.type->member_count; ++entry) {
            int32_t* weight = weight_of(team.type->members[entry]);
            if (weight == nullptr) continue;
            *weight = infantry ? *weight + team.type->member_counts[entry] + 1 : 1;
        }
    }
    for (int32_t i = 0; i < TeamTypePool.LiveCount(); ++i) {
        const TeamType& type = *TeamTypePool.LiveObjectAt(i);
        if (type.Owner() != house.Id() || !type.Has(TeamTypeFlag::kAutocreate)) continue;
        if (type.Has(TeamTypeFlag::kAlertOnly) && !house.Has(HouseFlag::kAlerted)) continue;
        for (int32_t entry = 0; entry < type.member_count; ++entry) {
            int32_t* weight = weight_of(type.members[entry]);
            if (weight == nullptr) continue;
            if (*weight < type.member_counts[entry]) *weight = type.member_counts[entry];
            if (infantry && *weight > kInfantryNeedCap) *weight = kInfantryNeedCap;
        }
    }
}

void TeamDetachTarget(Team& team, Target target) {
    if (!TargetIsSet(target)) return;
    if (team.attack_target == target) team.attack_target = kNoTarget;
    if (team.mission_target == target) team.mission_target = kNoTarget;
}

void DetachFromEveryTeam(Target target) {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) TeamDetachTarget(*TeamPool.LiveObjectAt(i), target);
}

void ForceTeamStart(Team& team) {
    team.Set(TeamFlag::kStartNow, true);
    team.Set(TeamFlag::kUnderStrength, false);
}

// Does nothing until kRecount is set. An empty team is deleted if its side is human or it has
// started; otherwise it stays, under strength, to recruit.
bool Team::Recount() {
    if (!Has(TeamFlag::kRecount)) return true;
    const bool was_under = Has(TeamFlag::kUnderStrength);
    const int32_t total = type->TotalMembers();
    const bool human = house->IsHuman();
    if (member_count > 0) {
        Set(TeamFlag::kFull, member_count == total);
        if (human) {
            Set(TeamFlag::kUnderStrength, false);
        } else if (type->Has(TeamTypeFlag::kReinforce)) {
            // With 7 members in total, 7 / 3 is 2: a team of 2 is under strength, one of 3 is not.
            Set(TeamFlag::kUnderStrength, total / 3 >= member_count);
        } else {
            Set(TeamFlag::kUnderStrength, !Has(TeamFlag::kStarted));
        }
    } else {
        Set(TeamFlag::kUnderStrength, true);
        Set(TeamFlag::kFull, false);
        centre = 0;
        if (human || Has(TeamFlag::kStarted)) {
            delete this;
            return false;
        }
    }
    Set(TeamFlag::kRecount, false);
    // Raised only on a change; it holds Advance back and sends an active team to TeamGather until
    // the members have gathered.
    if (Has(TeamFlag::kUnderStrength) != was_under) Set(TeamFlag::kStrengthChanged, true);
    return true;
}

bool Team::Advance() {
    if (!Has(TeamFlag::kActive) || !Has(TeamFlag::kAdvance) || Has(TeamFlag::kStrengthChanged)) return true;
    Set(TeamFlag::kAdvance, false);
    ++mission_index;
    const TeamMissionStep* step = CurrentMission();
    if (step == nullptr) {
        delete this;
        return false;
    }
    // The limit is set whatever the mission, so an argument of 10 gives 900 frames even where it
    // also names a waypoint or cell.
    time_limit.Set(step->argument * kTeamTimeUnit);
    attack_target = kNoTarget;
    Target target = kNoTarget;
    switch (step->mission) {
        case TeamMission::Move:
        case TeamMission::Unload: {
            const int32_t cell = WaypointCell(step->argument);
            // A waypoint without a cell on the map leaves kNoTarget, and the step still begins.
            if (CellOnMap(cell)) target = CellToTarget(static_cast<CellNumber>(cell));
            break;
        }
        case TeamMission::MoveToCell: target = CellToTarget(static_cast<CellNumber>(step->argument)); break;
        case TeamMission::AttackTarcom: target = static_cast<Target>(step->argument); break;
        default: break;
    }
    SetTeamTarget(*this, target);
    return true;
}

void Team::RunTeamAI() {
    if (type == nullptr || house == nullptr) return;
    if (Has(TeamFlag::kSuspended)) {
        if (!suspension.RunOut()) return;
        Set(TeamFlag::kSuspended, false);
    }
    if (!Recount()) return;
    if (!RetreatWhenUnderStrength()) return;
    Start();
    if (Has(TeamFlag::kStrengthChanged) || Has(TeamFlag::kActive) || centre == 0) ComputeTeamCenter(*this);
    // An active team recruits only if it is a computer side's kReinforce team that is not full.
    if (!Has(TeamFlag::kActive) ||
        (!Has(TeamFlag::kFull) && type->Has(TeamTypeFlag::kReinforce) && !house->IsHuman())) {
        for (int32_t entry = 0; entry < type->member_count; ++entry) {
            if (recruited[entry] < type->member_counts[entry]) RecruitTeamMembers(*this, entry);
        }
    }
    // Recount returns early when kRecount is clear, so a started team without members is caught
    // here, after recruiting had its chance.
    if (member_count == 0 && Has(TeamFlag::kStarted)) {
        delete this;
        return;
    }
    if (!Advance()) return;
    if (member_count > 0 && Has(TeamFlag::kActive) && !Has(TeamFlag::kStrengthChanged) &&
        !Has(TeamFlag::kUnderStrength)) {
        MissionStep();
    } else if (Has(TeamFlag::kActive)) {
        // A successful gather clears the flag, so Advance and MissionStep can go on from the next
        // frame.
        Set(TeamFlag::kStrengthChanged, !TeamGather(*this));
    } else {
        TeamMove(*this);
    }
}

void RunAllTeams() {
    for (int32_t i = 0; i < TeamPool.LiveCount();) {
        Team* team = TeamPool.LiveObjectAt(i);
        team->RunTeamAI();
        // A team that deletes itself leaves its index to another, so the index moves on only if
        // the same team is still there; otherwise the newcomer would miss its frame.
        if (TeamPool.LiveObjectAt(i) == team) ++i;
    }
}
