#include <gtest/gtest.h>

#include <algorithm>

#include "tests/world/team_fixture.h"
#include "world/placement_cursor.h"
#include "world/plans_state.h"
#include "world/tactical_map.h"

namespace {

using PlansStateTest = TeamTest;

// Everything the sides' plans hold goes with a game's reset (the test world begun again runs it), and their
// pools hand out their slots from the first again, so that a game read after another lays out its teams and
// triggers as the first game of the program did.
TEST_F(PlansStateTest, AGamesResetEmptiesThePlansAndHandsOutTheSameSlotsAgain) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("GRUNTS", "BadGuy,0,0,0,0,0,5,2,0,0,1,E1:2,0");
    Team* team = AllocateTeam(&type, &house);
    ASSERT_NE(team, nullptr);
    MobileUnit* first = Make(e1_, HouseId::kBadGuy, 5, 20);
    MobileUnit* second = Make(e1_, HouseId::kBadGuy, 6, 20);
    ++ScenarioSetupDepth;
    ASSERT_TRUE(AddTeamMember(*team, -1, first));
    ASSERT_TRUE(AddTeamMember(*team, -1, second));
    --ScenarioSetupDepth;
    ASSERT_TRUE(first->team == team && second->team == team);
    const int32_t member_slot = TargetIndexOf(first->AsTarget());
    Trigger& trigger = NewTrigger("TICK", "Time,Autocreate,3,BadGuy,None,2");
    HouseTriggerLists[1].Add(&trigger);
    TheBasePlan.nodes.Add(BasePlanNode{0, 0});
    Waypoints[5] = 100;
    PendingPlacementType = &e1_;
    PendingPlacementHouse = HouseId::kBadGuy;
    ASSERT_EQ(TeamTypeLiveTeams[type.PoolIndex()], 1);
    const TeamType* first_type = &type;
    const Team* first_team = team;
    const Trigger* first_trigger = &trigger;

    world_.Begin(map_);

    EXPECT_EQ(TeamTypePool.LiveCount(), 0);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    EXPECT_EQ(TriggerPool.LiveCount(), 0);
    EXPECT_TRUE(std::all_of(std::begin(TeamTypeLiveTeams), std::end(TeamTypeLiveTeams),
                            [](uint8_t count) { return count == 0; }));
    for (const GrowingVector<Trigger*>& list : HouseTriggerLists) EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(TheBasePlan.Count(), 0);
    EXPECT_TRUE(
        std::all_of(std::begin(Waypoints), std::end(Waypoints), [](int16_t cell) { return cell == -1; }));
    EXPECT_EQ(PendingPlacementType, nullptr);
    EXPECT_EQ(PendingPlacementHouse, kNoPendingHouse);

    // The new game's first team type, team and trigger take the slots the old game's first took, and
    // a soldier in the old member's slot is no team's.
    House& again = NewHouse(HouseId::kBadGuy);
    TeamType& new_type = NewTeamType("GRUNTS", "BadGuy,0,0,0,0,0,5,2,0,0,1,E1:2,0");
    EXPECT_EQ(&new_type, first_type);
    EXPECT_EQ(AllocateTeam(&new_type, &again), first_team);
    EXPECT_EQ(&NewTrigger("TICK", "Time,Autocreate,3,BadGuy,None,2"), first_trigger);
    MobileUnit* soldier = Make(e1_, HouseId::kBadGuy, 5, 20);
    ASSERT_EQ(static_cast<int32_t>(TargetIndexOf(soldier->AsTarget())), member_slot);
    EXPECT_FALSE(IsTeamMemberJoined(*soldier));
    EXPECT_EQ(NextTeamMember(*soldier), nullptr);
}

}  // namespace
