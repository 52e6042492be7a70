#pragma once

#include <cstdint>

#include "core/vector.h"
#include "objects/object_pool.h"
#include "world/base_plan.h"
#include "world/house_type.h"

class MobileUnit;
class ObjectType;
class Team;
class TeamType;
class Trigger;

// The slots of the team-type pool.
constexpr int32_t kTeamTypePoolCapacity = 40;
// The scenario's waypoints (world/tactical_map.h).
constexpr int32_t kWaypointCount = 28;
// The house of no pending placement.
constexpr HouseIdByte kNoPendingHouse = HouseId::kNone;

// The team fields of a member object, kept by the member's pool and slot.
struct TeamMemberLink {
    MobileUnit* next = nullptr;
    bool joined = false;
};
// The slots of each member pool that carry a link.
constexpr int32_t kTeamLinkSlots = 300;

// What the sides level holds for one game beside the sides themselves (HACKING.md, "The lifetimes of
// the game's state"): the pools of triggers, team types and teams with the teams' counts and member
// links, each side's trigger list, the computer's base plan, the waypoints and the type and side of
// the placement pending on the cursor. ResetPlansState puts it back as a game begins; ResetGameState
// (world/world_state.h) calls it. The names callers use stand for the members (TriggerPool is
// ThePlans.triggers), so call sites read as they always did.
struct PlansState {
    PlansState();
    ~PlansState();
    PlansState(const PlansState&) = delete;
    PlansState& operator=(const PlansState&) = delete;

    TypedPool<TeamType> team_types;
    TypedPool<Team> teams;
    TypedPool<Trigger> triggers;
    // The live teams of each team-type slot.
    uint8_t team_type_live_teams[kTeamTypePoolCapacity] = {};
    // The team links of the vehicles, the infantry and the aircraft, by pool slot.
    TeamMemberLink unit_links[kTeamLinkSlots] = {};
    TeamMemberLink infantry_links[kTeamLinkSlots] = {};
    TeamMemberLink aircraft_links[kTeamLinkSlots] = {};
    // The triggers whose events belong to a side, one list per HouseType id.
    GrowingVector<Trigger*> house_trigger_lists[kHouseTypeCount];
    BasePlan base_plan;
    // Cell numbers, -1 none (given in the constructor).
    int16_t waypoints[kWaypointCount];
    // The type of the finished building waiting to be placed and the house id placing it.
    const ObjectType* pending_placement_type = nullptr;
    HouseIdByte pending_placement_house = kNoPendingHouse;
};
// Made in world/plans_pools.cpp, where its pools' element classes are whole.
extern PlansState ThePlans;

inline TypedPool<TeamType>& TeamTypePool = ThePlans.team_types;
inline TypedPool<Team>& TeamPool = ThePlans.teams;
inline TypedPool<Trigger>& TriggerPool = ThePlans.triggers;
inline uint8_t (&TeamTypeLiveTeams)[kTeamTypePoolCapacity] = ThePlans.team_type_live_teams;
inline GrowingVector<Trigger*> (&HouseTriggerLists)[kHouseTypeCount] = ThePlans.house_trigger_lists;
inline BasePlan& TheBasePlan = ThePlans.base_plan;
inline int16_t (&Waypoints)[kWaypointCount] = ThePlans.waypoints;
inline const ObjectType*& PendingPlacementType = ThePlans.pending_placement_type;
inline HouseIdByte& PendingPlacementHouse = ThePlans.pending_placement_house;  // kNoPendingHouse none

// The cell of a waypoint, -1 when it is not set or outside the table.
inline int32_t WaypointCell(int32_t waypoint) {
    return waypoint >= 0 && waypoint < kWaypointCount ? Waypoints[waypoint] : -1;
}

// Empties the pools of team types, teams and triggers, in that order (their capacities stay), the
// teams' counts and links, the sides' trigger lists and the base plan (its flag stays), and clears the
// waypoints and the pending placement's type and house.
void ResetPlansState();
