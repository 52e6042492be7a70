#pragma once

#include <cstdint>
#include <initializer_list>

#include "objects/combat_type.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/team.h"
#include "world/team_type.h"

// A team of a real side, whose type asks for up to nine of each member type given, for tests of
// objects that leave their team. Members join as the scenario's set-up joins them (off the map too).
// The sides' plans (the team and team type pools among them) and the sides are emptied when it goes.
class RealTeam {
  public:
    RealTeam(HouseId house_id, std::initializer_list<const CombatType*> member_types) {
        ResetPlansState();
        ResetHouseState();
        House* house = AllocateHouse(house_id);
        if (TeamTypePool.Capacity() == 0) TeamTypePool.SetPoolCapacity(kTeamTypePoolCapacity);
        TeamType* type = AllocateTeamType();
        if (house == nullptr || type == nullptr) return;
        type->house = house_id;
        for (const CombatType* member : member_types) {
            type->members[type->member_count] = member;
            type->member_counts[type->member_count] = 9;
            ++type->member_count;
        }
        team_ = AllocateTeam(type, house);
    }
    ~RealTeam() {
        ResetPlansState();
        ResetHouseState();
    }
    RealTeam(const RealTeam&) = delete;
    RealTeam& operator=(const RealTeam&) = delete;

    bool Join(GameObject* member) {
        ++ScenarioSetupDepth;
        const bool joined = team_ != nullptr && AddTeamMember(*team_, -1, member);
        --ScenarioSetupDepth;
        return joined;
    }
    Team* get() const { return team_; }
    Team* operator->() const { return team_; }

  private:
    Team* team_ = nullptr;
};
