#include "world/plans_state.h"

#include <algorithm>

#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

// The plans' pools are built where the team types, the teams and the triggers are whole classes: a
// pool takes its element's size and its release from them.
PlansState ThePlans;

PlansState::PlansState()
    : team_types(TargetKind::TeamType), teams(TargetKind::Team), triggers(TargetKind::Trigger) {
    std::fill(std::begin(waypoints), std::end(waypoints), int16_t{-1});
}

PlansState::~PlansState() = default;
