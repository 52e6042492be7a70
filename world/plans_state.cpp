#include "world/plans_state.h"

#include <algorithm>

// The pools are emptied through their own calls, which need no more of their element classes than
// their names; the plans themselves are made in world/plans_pools.cpp.
void ResetPlansState() {
    PlansState& plans = ThePlans;
    plans.team_types.ResetPool();
    plans.teams.ResetPool();
    std::fill(std::begin(plans.team_type_live_teams), std::end(plans.team_type_live_teams), uint8_t{0});
    for (TeamMemberLink* links : {plans.unit_links, plans.infantry_links, plans.aircraft_links})
        std::fill(links, links + kTeamLinkSlots, TeamMemberLink{});
    plans.triggers.ResetPool();
    for (GrowingVector<Trigger*>& list : plans.house_trigger_lists) list.Clear();
    plans.base_plan.Clear();
    std::fill(std::begin(plans.waypoints), std::end(plans.waypoints), int16_t{-1});
    plans.pending_placement_type = nullptr;
    plans.pending_placement_house = kNoPendingHouse;
}
