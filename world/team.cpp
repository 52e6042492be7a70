#include "world/team.h"

#include "core/random.h"
#include "objects/infantry.h"
#include "objects/mobile_object.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/tactical_map.h"

namespace {

using MemberLink = TeamMemberLink;

// The team fields of a member object, by its pool and slot.
MemberLink* LinkOf(const GameObject& object) {
    const Target target = object.AsTarget();
    const uint32_t index = TargetIndexOf(target);
    if (index >= static_cast<uint32_t>(kTeamLinkSlots)) return nullptr;
    switch (TargetKindOf(target)) {
        case TargetKind::Unit: return &ThePlans.unit_links[index];
        case TargetKind::Infantry: return &ThePlans.infantry_links[index];
        case TargetKind::Aircraft: return &ThePlans.aircraft_links[index];
        default: return nullptr;
    }
}

// The gestures of infantry when their team sets out.
constexpr int32_t kGestureOne = 27;
constexpr int32_t kGestureTwo = 29;
// The repair facility, preferred as a retreat.
constexpr int32_t kRepairFacilityType = 17;

bool OnMap(const GameObject& object) { return !object.IsOffMap(); }
bool IsAircraft(const GameObject& object) { return object.Kind() == ObjectKind::Aircraft; }
CellNumber CellOf(const GameObject& object) { return CoordToCell(object.coord); }
bool NearCell(CellNumber a, CellNumber b) { return CellDistance(a, b) < 3; }

bool RefusesRecruiting(Mission mission) {
    return mission == Mission::Sleep || mission == Mission::Sticky || mission == Mission::Harvest ||
           mission == Mission::AreaGuard || mission == Mission::Hunt;
}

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

void OrderGuard(MobileUnit& member) {
    member.AssignMission(Mission::Guard);
    member.AssignDestination(kNoTarget);
}

template <typename Visit>
void ForEachMember(Team& team, Visit visit) {
    for (MobileUnit* member = team.first_member; member != nullptr;) {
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

MobileUnit* NextTeamMember(const MobileUnit& member) {
    const MemberLink* link = LinkOf(member);
    return link != nullptr ? link->next : nullptr;
}

bool IsTeamMemberJoined(const MobileUnit& member) {
    const MemberLink* link = LinkOf(member);
    return link != nullptr && link->joined;
}

void SetTeamMemberJoined(MobileUnit& member, bool joined) {
    if (MemberLink* link = LinkOf(member)) link->joined = joined;
}

void SetNextTeamMember(MobileUnit& member, MobileUnit* next) {
    if (MemberLink* link = LinkOf(member)) link->next = next;
}

Team* TeamOf(const GameObject& object) {
    const auto* mobile = dynamic_cast<const MobileUnit*>(&object);
    return mobile != nullptr ? mobile->team : nullptr;
}

bool TeamAsksForSafeRoutes(const GameObject& object, int32_t& threat) {
    const Team* team = TeamOf(object);
    if (team == nullptr || team->type == nullptr || !team->type->Has(TeamTypeFlag::kAvoidThreat))
        return false;
    threat = team->threat;
    return true;
}

Team::Team(TeamType* team_type, House* side)
    : type(team_type),
      house(side),
      flags(TeamFlag::kUnderStrength | TeamFlag::kRecount | TeamFlag::kAdvance) {
    suspension = {-1, 0};
    time_limit.Set(0);
    const int32_t index = type->PoolIndex();
    if (index >= 0) ++TeamTypeLiveTeams[index];
}

Team::~Team() {
    if (!GameRunning) return;
    const int32_t index = type != nullptr ? type->PoolIndex() : -1;
    if (index >= 0 && TeamTypeLiveTeams[index] > 0) --TeamTypeLiveTeams[index];
    for (MobileUnit* member = first_member; member != nullptr;) {
        MobileUnit* next = NextTeamMember(*member);
        if (member->team == this) RemoveTeamMember(*this, -1, member);
        member = next;
    }
    first_member = nullptr;
    if (index >= 0 && type->temporary && TeamTypeLiveTeams[index] == 0) FreeTeamType(type);
}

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
    return !reader.Overflowed() && coded_house >= -1 && coded_house < kHouseTypeCount &&
           (coded_type == kNoTarget || TargetKindOf(coded_type) == TargetKind::TeamType);
}

void Team::EncodePointers() {
    coded_type = TeamTypeToTarget(type);
    coded_house = static_cast<int8_t>(house != nullptr ? IndexOf(house->Id()) : -1);
    coded_first = first_member != nullptr ? first_member->AsTarget() : kNoTarget;
}

void Team::DecodePointers() {
    type = TargetToTeamType(coded_type);
    house = HouseAt(HouseIdOf(coded_house));
    first_member = dynamic_cast<MobileUnit*>(TargetToObject(coded_first));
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

bool TeamMemberChainsAreSound() {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const Team* team = TeamPool.LiveObjectAt(i);
        int32_t walked = 0;
        for (const MobileUnit* member = team->first_member; member != nullptr;
             member = NextTeamMember(*member)) {
            if (member->team != team || ++walked > team->member_count) return false;
        }
    }
    return true;
}

Target TeamToTarget(const Team* team) { return TargetOfPoolElement(TargetKind::Team, team); }

bool AddTeamMember(Team& team, int32_t entry, GameObject* object) {
    if (object == nullptr || object->strength == 0) return false;
    if (object->IsOffMap() && ScenarioSetupDepth <= 0) return false;
    auto* member = dynamic_cast<MobileUnit*>(object);
    if (member == nullptr || member->contact != nullptr || LinkOf(*member) == nullptr) return false;
    if (team.house == nullptr || member->Owner() != team.house->Id()) return false;
    if (member->team == &team) return true;
    if (RefusesRecruiting(member->GetMission())) return false;
    Team* old = member->team;
    if (old != nullptr && old->type != nullptr && old->type->priority >= team.type->priority) return false;
    if (entry == -1) entry = team.type->EntryOf(member->TypeOf());
    if (entry < 0 || entry >= team.type->member_count) return false;
    if (team.recruited[entry] >= team.type->member_counts[entry]) return false;
    if (old != nullptr) RemoveTeamMember(*old, -1, member);
    ++team.recruited[entry];
    SetNextTeamMember(*member, team.first_member);
    SetTeamMemberJoined(*member, team.first_member == nullptr);
    team.first_member = member;
    member->team = &team;
    ++team.member_count;
    team.threat += member->ThreatValue();
    if (team.centre == 0) ComputeTeamCenter(team);
    team.Set(TeamFlag::kRecount, true);
    return true;
}

bool RemoveTeamMember(Team& team, int32_t entry, GameObject* object) {
    auto* member = dynamic_cast<MobileUnit*>(object);
    if (member == nullptr || member->team != &team) return true;
    if (entry == -1) entry = team.type != nullptr ? team.type->EntryOf(member->TypeOf()) : -1;
    if (entry >= 0 && entry < kTeamTypeMembers && team.recruited[entry] > 0) --team.recruited[entry];
    if (team.first_member == member) {
        team.first_member = NextTeamMember(*member);
    } else {
        for (MobileUnit* at = team.first_member; at != nullptr; at = NextTeamMember(*at)) {
            if (NextTeamMember(*at) == member) {
                SetNextTeamMember(*at, NextTeamMember(*member));
                break;
            }
        }
    }
    SetNextTeamMember(*member, nullptr);
    SetTeamMemberJoined(*member, false);
    member->team = nullptr;
    --team.member_count;
    team.threat -= member->ThreatValue();
    bool any_joined = false;
    for (MobileUnit* at = team.first_member; at != nullptr; at = NextTeamMember(*at)) {
        any_joined |= IsTeamMemberJoined(*at);
    }
    if (!any_joined) {
        if (team.first_member != nullptr) SetTeamMemberJoined(*team.first_member, true);
        team.centre = 0;
    }
    team.Set(TeamFlag::kRecount, true);
    return true;
}

int32_t RecruitTeamMembers(Team& team, int32_t entry) {
    if (entry < 0 || entry >= team.type->member_count) return 0;
    if (team.recruited[entry] >= team.type->member_counts[entry]) return 0;
    const CombatType* wanted = team.type->members[entry];
    TargetKind pool_kind;
    if (wanted->Kind() == ObjectKind::InfantryType) {
        pool_kind = TargetKind::Infantry;
    } else if (wanted->Kind() == ObjectKind::UnitType) {
        pool_kind = TargetKind::Unit;
    } else {
        return 0;
    }
    const ObjectPool* pool = PoolOfKind(pool_kind);
    if (pool == nullptr) return 0;
    int32_t accepted = 0;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        if (team.recruited[entry] >= team.type->member_counts[entry]) break;
        GameObject* object = pool->LiveMapObjectAt(i);
        if (object == nullptr || !object->IsActive() || object->TypeOf() != wanted) continue;
        if (object->Owner() != team.house->Id()) continue;
        if (!AddTeamMember(team, entry, object)) continue;
        ++accepted;
        if (pool_kind != TargetKind::Unit) continue;
        const auto* vehicle = static_cast<MobileUnit*>(dynamic_cast<MobileUnit*>(object));
        for (GameObject* passenger = CargoFirst(vehicle->cargo); passenger != nullptr;
             passenger = passenger->next) {
            if (AddTeamMember(team, -1, passenger)) ++accepted;
        }
    }
    return accepted;
}

bool IsTeamMember(const Team& team, const GameObject* object) {
    return object != nullptr && TeamOf(*object) == &team;
}

void ComputeTeamCenter(Team& team) {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t count = 0;
    CellNumber closest = 0;
    int32_t closest_distance = 0;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        const CellNumber cell = CellOf(member);
        columns += cell & 63;
        rows += (cell >> 6) & 63;
        const int32_t distance = member.TargetDistance(team.attack_target);
        if (count == 0 || distance < closest_distance) {
            closest = cell;
            closest_distance = distance;
        }
        ++count;
    });
    if (count == 0) {
        team.centre = 0;
        team.closest = 0;
        return;
    }
    team.centre = static_cast<CellNumber>((rows / count) * 64 + columns / count);
    team.closest = closest;
}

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
    if (!TargetIsSet(team.attack_target) || team.attack_target == old) team.attack_target = target;
    team.mission_target = target;
}

void TeamDetachTarget(Team& team, Target target) {
    if (!TargetIsSet(target)) return;
    if (team.attack_target == target) team.attack_target = kNoTarget;
    if (team.mission_target == target) team.mission_target = kNoTarget;
}

void DetachFromEveryTeam(Target target) {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) TeamDetachTarget(*TeamPool.LiveObjectAt(i), target);
}

void TeamMemberAttacked(Team& team, GameObject* attacker, bool forced, GameObject* /*victim*/) {
    if (!forced || team.type->Has(TeamTypeFlag::kSuicide) || !team.Has(TeamFlag::kActive)) return;
    if (attacker == nullptr || IsTeamMember(team, attacker)) return;
    if (team.first_member == nullptr || IsAircraft(*team.first_member)) return;
    const Target attacker_target = attacker->AsTarget();
    if (team.attack_target == attacker_target) return;
    if (auto* present = dynamic_cast<CombatObject*>(TargetToCombatGameObject(team.attack_target))) {
        if (present->IsArmed() && present->InRangeOfCoord(CellToCoord(team.centre), 0)) return;
    }
    team.attack_target = attacker_target;
}

void DisbandTeamsBelowPriority(int32_t priority) {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        Team& team = *TeamPool.LiveObjectAt(i);
        if (team.type == nullptr || team.type->priority >= priority) continue;
        ForEachMember(team, [&](MobileUnit& member) { RemoveTeamMember(team, -1, &member); });
        team.Set(TeamFlag::kRecount, true);
        team.Set(TeamFlag::kSuspended, true);
        team.suspension.Set(kTeamSuspension);
    }
}

void ForceTeamStart(Team& team) {
    team.Set(TeamFlag::kStartNow, true);
    team.Set(TeamFlag::kUnderStrength, false);
}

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
    if (!TargetIsSet(team.attack_target)) team.attack_target = team.mission_target;
    if (!TargetIsSet(team.attack_target)) {
        team.Set(TeamFlag::kAdvance, true);
        return;
    }
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        const Mission mission = member.GetMission();
        if (mission != Mission::Attack && mission != Mission::Enter && mission != Mission::Capture) {
            member.AssignMission(Mission::Attack);
            member.AssignTarget(kNoTarget);
            member.AssignDestination(kNoTarget);
        }
        if (member.target != team.attack_target) member.AssignTarget(team.attack_target);
    });
}

bool TeamGather(Team& team) {
    TeamCatchUp(team);
    bool gathered = true;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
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
    if (team.Has(TeamFlag::kRegrouping)) {
        TeamRegroup(team);
        return;
    }
    const TeamMissionStep* step = team.CurrentMission();
    const bool plain_move = step != nullptr && step->mission == TeamMission::Move;
    bool moved = false;
    ForEachJoinedOnMap(team, [&](MobileUnit& member) {
        if (!IsAircraft(member) && !NearCell(CellOf(member), team.centre)) {
            team.Set(TeamFlag::kRegrouping, true);
            return;
        }
        const bool far = member.TargetDistance(team.attack_target) / 256 > 2;
        if (far || (IsAircraft(member) && member.ammo != 0 && !plain_move)) {
            OrderMove(member, team.attack_target);
            moved = true;
        } else if (member.GetMission() == Mission::Move && !TargetIsSet(member.destination)) {
            member.EnterIdleMode(false);
        }
    });
    if (!moved && team.Has(TeamFlag::kActive)) team.Set(TeamFlag::kAdvance, true);
}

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
        carrying = true;
        if (member.GetMission() == Mission::Unload) return;
        if (member.HasCombatFlag(CombatFlag::kArriving)) RemoveTeamMember(team, -1, &member);
        member.AssignMission(Mission::Unload);
        member.AssignDestination(team.attack_target);
    });
    if (!carrying) team.Set(TeamFlag::kAdvance, true);
}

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
    if (Has(TeamFlag::kUnderStrength) != was_under) Set(TeamFlag::kStrengthChanged, true);
    return true;
}

bool Team::RetreatWhenUnderStrength() {
    if (!Has(TeamFlag::kActive) || !Has(TeamFlag::kUnderStrength)) return true;
    Set(TeamFlag::kActive, false);
    mission_index = -1;
    if (first_member == nullptr) {
        centre = 0;
        return true;
    }
    ComputeTeamCenter(*this);
    CellNumber refuge = centre;
    int32_t best = -1;
    if (const ObjectPool* buildings = PoolOfKind(TargetKind::Building)) {
        for (int32_t i = 0; i < buildings->LiveCount(); ++i) {
            const GameObject* object = buildings->LiveMapObjectAt(i);
            const auto* building = dynamic_cast<const CombatObject*>(object);
            if (building == nullptr || !building->IsActive() || building->IsOffMap()) continue;
            if (building->Owner() != house->Id() || building->CombatTypeOf()->HasPrimaryWeapon()) continue;
            const CellNumber cell = CellOf(*building);
            int32_t score = CellDistance(centre, cell) * (RegionThreat(house->Id(), cell) + 1);
            if (building->CombatTypeOf()->id == kRepairFacilityType) score /= 2;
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

void Team::Start() {
    if (Has(TeamFlag::kActive) || !(Has(TeamFlag::kFull) || Has(TeamFlag::kStartNow))) return;
    Set(TeamFlag::kActive, true);
    Set(TeamFlag::kStarted, true);
    Set(TeamFlag::kUnderStrength, false);
    const int32_t gesture = RandomBetween(1, 2) == 1 ? kGestureOne : kGestureTwo;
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

bool Team::Advance() {
    if (!Has(TeamFlag::kActive) || !Has(TeamFlag::kAdvance) || Has(TeamFlag::kStrengthChanged)) return true;
    Set(TeamFlag::kAdvance, false);
    ++mission_index;
    const TeamMissionStep* step = CurrentMission();
    if (step == nullptr) {
        delete this;
        return false;
    }
    time_limit.Set(step->argument * kTeamTimeUnit);
    attack_target = kNoTarget;
    Target target = kNoTarget;
    switch (step->mission) {
        case TeamMission::Move:
        case TeamMission::Unload: {
            const int32_t cell = WaypointCell(step->argument);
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
                const uint32_t quarry = id < 4 ? kQuarry[id] : 0;
                SetTeamTarget(*this, first_member->FindTarget(quarry));
                if (!TargetIsSet(mission_target)) Set(TeamFlag::kAdvance, true);
            }
            TeamAttack(*this);
            break;
        }
        case TeamMission::DefendBase:
        case TeamMission::Move:
        case TeamMission::Retreat: TeamMove(*this); break;
        case TeamMission::Guard: TeamGather(*this); break;
        case TeamMission::Unload: TeamUnload(*this); break;
        case TeamMission::Loop:
            mission_index = step->argument - 1;
            Set(TeamFlag::kAdvance, true);
            break;
        case TeamMission::MoveToCell: break;
    }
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
    if (!Has(TeamFlag::kActive) ||
        (!Has(TeamFlag::kFull) && type->Has(TeamTypeFlag::kReinforce) && !house->IsHuman())) {
        for (int32_t entry = 0; entry < type->member_count; ++entry) {
            if (recruited[entry] < type->member_counts[entry]) RecruitTeamMembers(*this, entry);
        }
    }
    if (member_count == 0 && Has(TeamFlag::kStarted)) {
        delete this;
        return;
    }
    if (!Advance()) return;
    if (member_count > 0 && Has(TeamFlag::kActive) && !Has(TeamFlag::kStrengthChanged) &&
        !Has(TeamFlag::kUnderStrength)) {
        MissionStep();
    } else if (Has(TeamFlag::kActive)) {
        Set(TeamFlag::kStrengthChanged, !TeamGather(*this));
    } else {
        TeamMove(*this);
    }
}

void RunAllTeams() {
    for (int32_t i = 0; i < TeamPool.LiveCount();) {
        Team* team = TeamPool.LiveObjectAt(i);
        team->RunTeamAI();
        if (TeamPool.LiveObjectAt(i) == team) ++i;
    }
}
