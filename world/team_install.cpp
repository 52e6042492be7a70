#include "objects/building_type.h"
#include "objects/mobile_object.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/house_hooks.h"
#include "world/map_hooks.h"
#include "world/reinforce.h"
#include "world/team.h"
#include "world/team_hooks.h"
#include "world/team_type.h"
#include "world/trigger.h"

namespace {

constexpr int32_t kAirstrikeAircraftType = 1;
constexpr int32_t kInfantryNeedCap = 5;

// What the side's teams and autocreate team types need of a kind, added to the production weights.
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
        if (type.house != house.Id() || !type.Has(TeamTypeFlag::kAutocreate)) continue;
        if (type.Has(TeamTypeFlag::kAlertOnly) && !house.Has(HouseFlag::kAlerted)) continue;
        for (int32_t entry = 0; entry < type.member_count; ++entry) {
            int32_t* weight = weight_of(type.members[entry]);
            if (weight == nullptr) continue;
            if (*weight < type.member_counts[entry]) *weight = type.member_counts[entry];
            if (infantry && *weight > kInfantryNeedCap) *weight = kInfantryNeedCap;
        }
    }
}

// The side's triggers go first (with their holders), then its team types with their teams; nothing
// keeps a reference to a freed type.
void DeleteHouseTriggersAndTeams(House& house) {
    for (int32_t i = TriggerPool.LiveCount() - 1; i >= 0; --i) {
        Trigger* trigger = TriggerPool.LiveObjectAt(i);
        if (trigger != nullptr && trigger->house == house.Id()) DeleteTrigger(trigger);
    }
    for (int32_t i = TeamTypePool.LiveCount() - 1; i >= 0; --i) {
        TeamType* type = TeamTypePool.LiveObjectAt(i);
        if (type == nullptr || type->house != house.Id()) continue;
        DestroyTeamsOfType(type);
        for (int32_t t = 0; t < TriggerPool.LiveCount(); ++t) {
            Trigger* trigger = TriggerPool.LiveObjectAt(t);
            if (trigger->team_type == type) trigger->team_type = nullptr;
        }
        if (TeamTypePool.LiveObjectAt(i) == type) FreeTeamType(type);
    }
}

}  // namespace

void InstallTeamHooks() {
    HouseHooks.pick_team_type = [](House& house, uint32_t units, uint32_t infantry, bool alerted) -> void* {
        return PickTeamType(house, units, infantry, alerted);
    };
    HouseHooks.create_team = [](void* type) { CreateTeamFromType(static_cast<TeamType*>(type)); };
    HouseHooks.team_needs = TeamNeeds;
    HouseHooks.next_base_plan_building = []() -> int32_t {
        const BasePlanNode* node = NextBasePlanNode(TheBasePlan, -1);
        return node != nullptr ? node->type : -1;
    };
    HouseHooks.create_airstrike = [](House& house, int32_t count, CellNumber cell) {
        CreateAircraftForHouse(house, kAirstrikeAircraftType, count, Mission::Hunt, CellToTarget(cell),
                               kNoTarget);
    };
}

void InstallTriggerHooks() {
    HouseHooks.delete_house_triggers_and_teams = DeleteHouseTriggersAndTeams;
    MapHooks.findTrigger = [](const char* name) { return FindTriggerByName(name); };
    MapHooks.raiseTriggerHolders = [](Trigger* trigger) {
        if (trigger != nullptr) ++trigger->holders;
    };
}
