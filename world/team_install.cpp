/*
 * Plugs the team, trigger, base plan and reinforcement code into function slots that the object,
 * combat and building levels call through, so those levels need not include it. Installing runs
 * none of the hooked work; it stores plain functions and lambdas without captures. What a hook
 * needs comes from its arguments or from globals such as TeamPool and TheBasePlan when it is
 * called.
 */
#include "objects/building_hooks.h"
#include "objects/building_type.h"
#include "objects/combat_hooks.h"
#include "objects/mobile_object.h"
#include "objects/object_hooks.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/house_hooks.h"
#include "world/reinforce.h"
#include "world/team.h"
#include "world/team_hooks.h"
#include "world/team_type.h"
#include "world/trigger.h"

namespace {

// The type kind of a production kind number (1, 2 infantry; 3, 4 vehicles; 5, 6 aircraft).
ObjectKind TypeKindOfProduct(int32_t kind) {
    // Numbers outside 1, 2, 5 and 6 fall through to the vehicle kind, so 3 and 4 need no test of
    // their own.
    if (kind == 1 || kind == 2) return ObjectKind::InfantryType;
    if (kind == 5 || kind == 6) return ObjectKind::AircraftType;
    return ObjectKind::UnitType;
}

}  // namespace

void InstallTeamHooks() {
    ObjectHooks.teams_detach = [](Target target, bool /*all*/) {
        for (int32_t i = 0; i < TeamPool.LiveCount(); ++i)
            TeamDetachTarget(*TeamPool.LiveObjectAt(i), target);
    };
    CombatHooks.disband_teams_below_priority = DisbandTeamsBelowPriority;
    BuildingHooks.next_base_plan_node = [](int32_t /*house*/, int32_t type, CellNumber& cell) {
        const BasePlanNode* node = NextBasePlanNode(TheBasePlan, type);
        // With no node to build, cell keeps the caller's value, so the caller must test the result
        // before using it.
        if (node == nullptr) return false;
        cell = CoordToCell(node->coordinate);
        return true;
    };
    BuildingHooks.send_air_delivery = [](int32_t house, int32_t kind, int32_t type, Target /*building*/) {
        // The type lookup is itself a hook, filled elsewhere, so it is tested before the first
        // call.
        if (HouseHooks.type_of == nullptr) return false;
        const CombatType* product = HouseHooks.type_of(TypeKindOfProduct(kind), type);
        const CombatType* plane = HouseHooks.type_of(ObjectKind::AircraftType, kCargoPlaneType);
        // Both the product and the cargo plane must resolve before a team is sent; otherwise the
        // delivery reports false.
        return product != nullptr && plane != nullptr &&
               SendTempTeamReinforcement(HouseAt(house), product, plane, -1, 0);
    };
}

void InstallTriggerHooks() {
    ObjectHooks.trigger_attacked = [](Trigger& trigger, GameObject& object) {
        TripObjectTrigger(trigger, object, TriggerEventId::Attacked);
    };
    // The combat level's events carry the same numbers as the first four trigger events.
    CombatHooks.trip_trigger = [](Trigger& trigger, TriggerEvent event, GameObject& object) {
        TripObjectTrigger(trigger, object, static_cast<TriggerEventId>(static_cast<int8_t>(event)));
    };
    BuildingHooks.find_trigger = [](const char* name) { return FindTriggerByName(name); };
    BuildingHooks.trigger_attached = [](Trigger& trigger) { ++trigger.holders; };
}
