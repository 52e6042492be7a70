/*
 * Keeps each team's members as a singly linked chain that starts at first_member, with the links
 * held in tables outside the objects. Joining and leaving go through AddTeamMember and
 * RemoveTeamMember, which keep the chain, the member's team pointer, the per-entry counts, the
 * threat sum and the recount flag in step. RecruitTeamMembers feeds the first from the object
 * pools, and the destructor empties a team through the second. TeamMemberChainsAreSound checks
 * that chains and team pointers agree.
 */
#include "world/team.h"

#include "objects/cargo_hold.h"
#include "objects/mobile_object.h"
#include "objects/target.h"
#include "world/house.h"

// A team's members: the link from each member to the next and its joined mark, kept in the plans by
// the member's pool and slot; the objects joining and leaving a team; and the recruiting of a side's
// free objects.

namespace {

using MemberLink = TeamMemberLink;

// The team fields of a member object, by its pool and slot.
MemberLink* LinkOf(const GameObject& object) {
    // The slot index picks the record and the target kind picks the table. Other kinds, and
    // indexes past the table, give null, which the accessors below read as no next member and not
    // joined, and which makes their setters do nothing.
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

// Missions that keep an object from being drafted. AddTeamMember asks this after its test for the
// same team, so a present member on such a mission still counts as accepted.
bool RefusesRecruiting(Mission mission) {
    return mission == Mission::Sleep || mission == Mission::Sticky || mission == Mission::Harvest ||
           mission == Mission::AreaGuard || mission == Mission::Hunt;
}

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
    // The object may be of a kind that cannot belong to a team, such as a building; the cast then
    // gives null, and so does the result.
    const auto* mobile = dynamic_cast<const MobileUnit*>(&object);
    return mobile != nullptr ? mobile->team : nullptr;
}

// Writes threat only when it returns true; otherwise the caller's value stays as it was.
bool TeamAsksForSafeRoutes(const GameObject& object, int32_t& threat) {
    const Team* team = TeamOf(object);
    if (team == nullptr || team->type == nullptr || !team->type->Has(TeamTypeFlag::kAvoidThreat))
        return false;
    threat = team->threat;
    return true;
}

// The live count of the type drops first, then the members leave, and a temporary type is freed
// last. RemoveTeamMember still looks up entries in the type, so freeing it earlier would leave
// that lookup on a released slot. When the game is not running, no links, counts or types are
// touched.
Team::~Team() {
    if (!GameRunning) return;
    const int32_t index = type != nullptr ? type->PoolIndex() : -1;
    if (index >= 0 && TeamTypeLiveTeams[index] > 0) --TeamTypeLiveTeams[index];
    for (MobileUnit* member = first_member; member != nullptr;) {
        // Read before the removal, which clears the member's link.
        MobileUnit* next = NextTeamMember(*member);
        if (member->team == this) RemoveTeamMember(*this, -1, member);
        member = next;
    }
    first_member = nullptr;
    // A temporary type lives as long as its teams: with two teams the count goes from 2 to 1 and
    // the type stays, and the second destructor brings it to 0 and frees it.
    if (index >= 0 && type->temporary && TeamTypeLiveTeams[index] == 0) FreeTeamType(type);
}

// Turns the three pointers into values that do not depend on addresses; DecodePointers turns them
// back, so the objects they name must be in place again by then.
void Team::EncodePointers() {
    coded_type = TeamTypeToTarget(type);
    coded_house = house != nullptr ? house->Id() : HouseId::kNone;
    coded_first = first_member != nullptr ? first_member->AsTarget() : kNoTarget;
}

void Team::DecodePointers() {
    type = TargetToTeamType(coded_type);
    house = HouseAt(coded_house);
    first_member = dynamic_cast<MobileUnit*>(TargetToObject(coded_first));
}

bool TeamMemberChainsAreSound() {
    int32_t chained = 0;
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const Team* team = TeamPool.LiveObjectAt(i);
        int32_t walked = 0;
        for (const MobileUnit* member = team->first_member; member != nullptr;
             member = NextTeamMember(*member)) {
            // Stopping once the walk passes member_count also ends it on a chain that loops back
            // on itself.
            if (member->team != team || ++walked > team->member_count) return false;
        }
        if (walked != team->member_count) return false;
        chained += walked;
    }
    // A member outside its team's chain would be left behind by the team.
    int32_t naming = 0;
    for (const TargetKind kind : {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft}) {
        const ObjectPool* pool = PoolOfKind(kind);
        for (int32_t i = 0; pool != nullptr && i < pool->LiveCount(); ++i) {
            const auto* mobile = dynamic_cast<const MobileUnit*>(pool->LiveMapObjectAt(i));
            if (mobile != nullptr && mobile->team != nullptr) ++naming;
        }
    }
    // Chains of 3 and 2 members must match exactly 5 objects that name a team; a sixth would be
    // one that no chain reaches.
    return naming == chained;
}

// Makes every check before changing anything, so a refused object stays in its old team with its
// counts intact. An object already in this team returns true without being counted again.
bool AddTeamMember(Team& team, int32_t entry, GameObject* object) {
    if (object == nullptr || object->strength == 0) return false;
    // Objects off the map are accepted only while a scenario is being set up.
    if (object->IsOffMap() && ScenarioSetupDepth <= 0) return false;
    auto* member = dynamic_cast<MobileUnit*>(object);
    if (member == nullptr || member->contact != nullptr || LinkOf(*member) == nullptr) return false;
    if (team.house == nullptr || member->Owner() != team.house->Id()) return false;
    if (member->team == &team) return true;
    if (RefusesRecruiting(member->GetMission())) return false;
    Team* old = member->team;
    // A team can take a member only from one of strictly lower priority: 8 takes from 7, but 7
    // does not take from 7.
    if (old != nullptr && old->type != nullptr && old->type->priority >= team.type->priority) return false;
    // An entry of -1 asks for the entry to be found from the object's own type.
    if (entry == -1) entry = team.type->EntryOf(member->TypeOf());
    if (entry < 0 || entry >= team.type->member_count) return false;
    if (team.recruited[entry] >= team.type->member_counts[entry]) return false;
    if (old != nullptr) RemoveTeamMember(*old, -1, member);
    ++team.recruited[entry];
    SetNextTeamMember(*member, team.first_member);
    // The first member counts as joined at once, which gives the team a position to gather round;
    // later ones start unjoined. This must run before first_member changes, since it tests for an
    // empty chain.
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
    // The entry is still -1 when the type is not listed, and then no count changes.
    if (entry >= 0 && entry < kTeamTypeMembers && team.recruited[entry] > 0) --team.recruited[entry];
    if (team.first_member == member) {
        team.first_member = NextTeamMember(*member);
    } else {
        // The chain has no backward links, so the member before the leaving one is found by
        // walking from the head.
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
    // Keeps at least one joined member in a team that is not empty. If the last joined one left,
    // the new head takes its place and the centre is cleared, which makes the next AddTeamMember
    // compute it again.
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
        // Aircraft are not recruited this way; only the infantry and vehicle pools are searched.
        return 0;
    }
    const ObjectPool* pool = PoolOfKind(pool_kind);
    if (pool == nullptr) return 0;
    int32_t accepted = 0;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        // Tested on every pass, because accepted passengers of the same type would fill this entry
        // as well.
        if (team.recruited[entry] >= team.type->member_counts[entry]) break;
        GameObject* object = pool->LiveMapObjectAt(i);
        if (object == nullptr || !object->IsActive() || object->TypeOf() != wanted) continue;
        if (object->Owner() != team.house->Id()) continue;
        if (!AddTeamMember(team, entry, object)) continue;
        ++accepted;
        if (pool_kind != TargetKind::Unit) continue;
        const auto* vehicle = static_cast<MobileUnit*>(dynamic_cast<MobileUnit*>(object));
        // Follows the cargo list through the object's own next pointer, not the team link.
        // Passengers are offered with -1 because their type usually belongs to another entry than
        // the vehicle's.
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
