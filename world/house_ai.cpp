/*
 * Answers with a type id or -1 and neither starts nor pays for anything itself. Building kinds
 * take the next node of the base plan. Infantry and vehicle kinds are weighed: TeamNeeds feeds the
 * weights, objects already out without a team lower them, and the heaviest type the side can
 * afford wins.
 */
#include "world/house_ai.h"

#include "core/random.h"
#include "core/special_options.h"
#include "objects/building_type.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "world/base_plan.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/team.h"
#include "world/team_type.h"

// The computer's choices for a side: what its factories build next and how many teams a strike wave
// sends, and the builds' rule for the power of a single-player side.

namespace {

// Type ids run from 0 to count - 1. kUnitTypes also sizes the weight and candidate arrays for both
// groups, so it must not fall below kInfantryTypes.
constexpr int32_t kInfantryTypes = 20;
constexpr int32_t kUnitTypes = 22;

bool IdleMission(Mission mission) {
    const int32_t id = static_cast<int32_t>(mission);
    return id == 0 || id == 5 || id == 9 || id == 13;
}

}  // namespace

int32_t StrikeWaveSize(int32_t build_level) {
    // Level 0 and below become 1 before the unsigned subtraction, which would otherwise wrap.
    // Level 10 gives the bounds 2 and 9 / 3 + 1 = 4.
    const uint32_t level = build_level <= 0 ? 1u : static_cast<uint32_t>(build_level);
    return RandomBetween(2, static_cast<int32_t>((level - 1) / 3 + 1));
}

bool ClampsPowerInSinglePlayer(int32_t build_number) { return build_number > 119; }

int32_t PickAiProduction(House& house, int32_t kind) {
    const bool infantry = kind == 1 || kind == 2;
    const bool vehicles = kind == 3 || kind == 4;
    if (kind == 7 || kind == 8) {
        // The base plan is the player's opponent's: the player's own side, when the computer plays
        // it, builds no buildings from it (it would put them into the other side's base).
        if (&house == PlayerHouse) return -1;
        if (house.LiveBuildings() >= house.MaxBuilding()) return -1;
        // The first building of the plan that is not standing.
        const BasePlanNode* node = NextBasePlanNode(TheBasePlan, -1);
        return node != nullptr ? node->type : -1;
    }
    if (!infantry && !vehicles) return -1;
    // Compared as unsigned, so a negative limit such as -1 turns into a huge number and limits
    // nothing.
    if (static_cast<uint32_t>(house.LiveUnits()) >= static_cast<uint32_t>(house.MaxUnit())) return -1;
    const ObjectKind type_kind = infantry ? ObjectKind::InfantryType : ObjectKind::UnitType;
    auto type_at = [&](int32_t id) { return CombatTypeOfKind(type_kind, id); };
    auto allowed = [&](int32_t id) {
        return infantry ? InfantryAllowed(house, house.Id(), id) : UnitAllowed(house, house.Id(), id);
    };
    // A missing harvester goes ahead of all weighing and is returned without a look at money or at
    // allowed().
    if (vehicles && !SpecialOptionOn(kSpecialGentleComputer) && !house.IsHuman() &&
        CensusHas(house, CensusClass::Building, BuildingId::kProc, true) &&
        !CensusHas(house, CensusClass::Unit, kHarvesterType, false)) {
        const CombatType* harvester = type_at(kHarvesterType);
        if (harvester != nullptr && harvester->scenario_level <= BuildLevel) return kHarvesterType;
    }
    const int32_t count = infantry ? kInfantryTypes : kUnitTypes;
    int32_t weights[kUnitTypes] = {};
    // For a side that is not human, TypeAllowed returns before its own level test, so the level is
    // checked here.
    if (IsMultiplayer()) {
        for (int32_t id = 0; id < count; ++id) {
            const CombatType* type = type_at(id);
            if (type != nullptr && allowed(id) && type->tech_level <= BuildLevel) weights[id] = 16;
        }
    }
    TeamNeeds(house, type_kind, weights, count);
    const ObjectPool* pool = PoolOfKind(infantry ? TargetKind::Infantry : TargetKind::Unit);
    if (pool != nullptr) {
        for (int32_t i = 0; i < pool->LiveCount(); ++i) {
            GameObject* object = pool->LiveMapObjectAt(i);
            if (object == nullptr || !object->IsActive() || object->Owner() != house.Id()) continue;
            if (TeamOf(*object) != nullptr) continue;
            if (IdleMission(object->GetMission())) continue;
            const auto* type = dynamic_cast<const CombatType*>(object->TypeOf());
            // From a weight of 16, three teamless objects on missions outside IdleMission's list
            // leave 13. At 0 or below the type drops out.
            if (type != nullptr && type->id >= 0 && type->id < count) --weights[type->id];
        }
    }
    int32_t best = 0;
    int32_t candidates[kUnitTypes];
    int32_t candidate_count = 0;
    for (int32_t id = 0; id < count; ++id) {
        if (weights[id] <= 0 || weights[id] < best) continue;
        const CombatType* type = type_at(id);
        // Cost is tested before best is raised, so a type the side cannot afford does not shut out
        // a lighter one. Weights of 16, 18 and 18, all affordable, leave the last two to the draw.
        if (type == nullptr || !allowed(id) || MoneyOnHand(house) < type->Cost()) continue;
        if (weights[id] > best) {
            best = weights[id];
            candidate_count = 0;
        }
        candidates[candidate_count++] = id;
    }
    if (candidate_count == 0) return -1;
    return candidates[RandomBetween(0, candidate_count - 1)];
}
