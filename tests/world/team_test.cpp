/*
 * Exercises how teams gain, hold and lose members, step through their mission scripts, disband and
 * come back from a save record. Most tests build a house and a team type from a scenario value
 * string, stand infantry on the map, put them in a team and then drive that team by calling
 * RunTeamAI themselves. GameFrame is shared global state that the tests advance by hand, so a time
 * limit runs out at the pace a test sets. A team can go away inside its own run, so tests that let
 * a script finish ask TeamLives before they read the team again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/target.h"
#include "tests/world/team_fixture.h"
#include "world/logic_pass.h"
#include "world/team.h"

namespace {

// Joining objects directly, instead of letting the team recruit, lets a test fix exactly who
// belongs to a team and in which order they came in.
class TeamRulesTest : public TeamTest {
  protected:
    // A team of the type with the given objects joined during setup, as a delivery makes them.
    Team* TeamOfMembers(TeamType& type, House& house, const std::vector<MobileUnit*>& members) {
        Team* team = AllocateTeam(&type, &house);
        EXPECT_NE(team, nullptr);
        // The counter is raised just around the joins and must come down again, or later calls in
        // the test would still run as scenario setup, where for instance the maximum number of
        // teams is not enforced.
        ++ScenarioSetupDepth;
        // Each join puts the object at the head of the team's list, so the last entry of members
        // ends up as first_member.
        for (MobileUnit* member : members) EXPECT_TRUE(AddTeamMember(*team, -1, member));
        --ScenarioSetupDepth;
        return team;
    }
    // Objects of a type standing in a row from a cell.
    std::vector<MobileUnit*> Row(const CombatType& type, HouseId house, int32_t count, int32_t column,
                                 int32_t row) {
        std::vector<MobileUnit*> made;
        // The column moves with i so that each object gets a cell of its own: three from (10, 10)
        // stand at columns 10, 11 and 12. The vector holds plain pointers and frees nothing.
        for (int32_t i = 0; i < count; ++i) made.push_back(Make(type, house, column + i, row));
        return made;
    }
};

TEST_F(TeamRulesTest, ReinforcingTeamRegroupsAtAThirdOfItsSize) {
    House& house = NewHouse(HouseId::kBadGuy);
    // E1:5 and MTNK:2 make a full size of 7. No number follows the script, so the type keeps its
    // reinforce flag, which is the case under test.
    TeamType& type = NewTeamType("SEVEN", "BadGuy,0,0,0,0,0,5,1,0,0,2,E1:5,MTNK:2,1,Guard:100");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 3, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    // The flags and the index are set by hand to skip the start-up: the team counts as already
    // running its first step, instead of waiting at index -1.
    team->Set(TeamFlag::kActive | TeamFlag::kStarted, true);
    team->mission_index = 0;

    team->RunTeamAI();  // 3 of 7: 7 / 3 = 2 is below 3, so the team keeps running
    EXPECT_FALSE(team->Has(TeamFlag::kUnderStrength));
    EXPECT_TRUE(team->Has(TeamFlag::kActive));

    RemoveTeamMember(*team, -1, members[0]);
    team->RunTeamAI();  // 2 of 7: under strength, so it stops its script and retreats
    EXPECT_FALSE(team->Has(TeamFlag::kActive));
    // Index -1 is the state before the first step, so the script will begin again from its start.
    // The two members left stay in the team while it regroups.
    EXPECT_EQ(team->mission_index, -1);
    EXPECT_EQ(team->member_count, 2);
}

TEST_F(TeamRulesTest, MemberRulesTable) {
    House& house = NewHouse(HouseId::kBadGuy);
    // This house has to exist because one row of the table gives its trooper to it.
    NewHouse(HouseId::kGoodGuy);
    // E1:9 leaves room for all nine rows, so no trooper can be turned away just because the slot
    // is full.
    TeamType& type = NewTeamType("GRUNTS", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:9,0");
    Team* team = AllocateTeam(&type, &house);
    struct Case {
        Mission mission;
        HouseId owner;
        bool off_map;
        bool joins;
    } const cases[] = {
        {Mission::Guard, HouseId::kBadGuy, false, true},
        {Mission::Hunt, HouseId::kBadGuy, false, false},
        {Mission::AreaGuard, HouseId::kBadGuy, false, false},
        {Mission::Sleep, HouseId::kBadGuy, false, false},
        {Mission::Sticky, HouseId::kBadGuy, false, false},
        {Mission::Harvest, HouseId::kBadGuy, false, false},
        {Mission::Attack, HouseId::kBadGuy, false, true},
        {Mission::Guard, HouseId::kGoodGuy, false, false},
        {Mission::Guard, HouseId::kBadGuy, true, false},
    };
    int32_t column = 5;
    for (const Case& c : cases) {
        // The column advances only when a trooper is really placed, since the off-map branch does
        // not evaluate it. The eight placed troopers stand at columns 5 to 12 of row 20.
        MobileUnit* trooper = c.off_map ? Make(e1_, c.owner) : Make(e1_, c.owner, column++, 20);
        trooper->SetMission(c.mission);
    }
    RecruitTeamMembers(*team, 0);
    int32_t index = 0;
    for (const Case& c : cases) {
        // This pairs troopers with rows by position, so it relies on the pool listing live
        // infantry in the order they were made and on nothing else having made any.
        const Infantry* trooper = InfantryPool.LiveObjectAt(index++);
        EXPECT_EQ(trooper->team == team, c.joins) << "mission " << static_cast<int>(c.mission) << " owner "
                                                  << IndexOf(c.owner) << " off map " << c.off_map;
    }
    // Two rows expect to join, Guard and Attack for the team's own side on the map. The team's
    // total and the count of slot 0 must agree on that.
    EXPECT_EQ(team->member_count, 2);
    EXPECT_EQ(team->recruited[0], 2);
}

TEST_F(TeamRulesTest, MembersStayWithTheHigherPriorityTeamAndLeaveCleanly) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& low = NewTeamType("LOW", "BadGuy,0,0,0,0,0,3,2,0,0,1,E1:3,0");
    TeamType& high = NewTeamType("HIGH", "BadGuy,0,0,0,0,0,9,2,0,0,1,E1:3,0");
    std::vector<MobileUnit*> troop = Row(e1_, HouseId::kBadGuy, 3, 10, 10);
    Team* strong = TeamOfMembers(high, house, {troop[0], troop[1]});
    Team* weak = AllocateTeam(&low, &house);
    EXPECT_FALSE(AddTeamMember(*weak, -1, troop[0]));  // priority 9 keeps it
    EXPECT_TRUE(AddTeamMember(*weak, -1, troop[2]));
    // The rival is a second team of the same type, which gives an exact tie at priority 9. A
    // strictly higher priority is needed to take a member away.
    Team* rival = AllocateTeam(&high, &house);
    EXPECT_FALSE(AddTeamMember(*rival, -1, troop[0]));  // equal priority keeps it too
    EXPECT_TRUE(AddTeamMember(*strong, -1, troop[2]));  // the higher team takes it from the lower
    // The transfer has to take the trooper out of the old team as well, or two teams would count
    // the same object.
    EXPECT_EQ(weak->member_count, 0);
    EXPECT_EQ(strong->member_count, 3);
    // The newest member is at the head, so the list now runs troop[2], troop[1], troop[0].
    EXPECT_EQ(strong->first_member, troop[2]);

    // The head of the list is the first joined; removing the only joined member passes the mark on.
    EXPECT_TRUE(IsTeamMemberJoined(*troop[0]));
    EXPECT_FALSE(IsTeamMemberJoined(*troop[2]));
    RemoveTeamMember(*strong, -1, troop[0]);
    // Removing a member resets the centre at once, so a position that included the departed
    // trooper is not kept.
    EXPECT_EQ(strong->centre, 0);
    EXPECT_TRUE(IsTeamMemberJoined(*strong->first_member));
    EXPECT_EQ(troop[0]->team, nullptr);
    // A member leaving the map leaves its team.
    troop[1]->RemoveFromMap();
    EXPECT_EQ(strong->member_count, 1);
    EXPECT_EQ(strong->first_member, troop[2]);
    // Both former neighbours have left, so the remaining member must end the list and not point at
    // an object that is no longer in the team.
    EXPECT_EQ(NextTeamMember(*troop[2]), nullptr);
}

// Runs until the team's mission index changes; the frames it took, or -1.
int32_t FramesUntilIndexChanges(TeamTest& test, Team* team, int32_t limit) {
    // The index is compared with its value on entry, so a step back to -1 ends the wait just as a
    // step forward does. The team is read after each run, so it must outlive the frames allowed by
    // limit.
    const int32_t from = team->mission_index;
    for (int32_t frame = 1; frame <= limit; ++frame) {
        team->RunTeamAI();
        ++GameFrame;
        if (team->mission_index != from) return frame;
    }
    (void)test;
    // Real counts start at 1, so a caller that asserts a result above 0 also catches a wait that
    // ran out.
    return -1;
}

TEST_F(TeamRulesTest, LoopZeroRestartsTheScript) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("LOOP", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:2,2,Guard:0,Loop:0");
    Team* team = TeamOfMembers(type, house, Row(e1_, HouseId::kBadGuy, 2, 10, 10));
    std::vector<int32_t> indexes;
    // Guard:0 has no time to wait out, so twelve frames are enough to see the script come round
    // again.
    for (int32_t frame = 0; frame < 12; ++frame) {
        team->RunTeamAI();
        ++GameFrame;
        // Only changes are recorded, so frames that stay on one step collapse into a single entry.
        if (indexes.empty() || indexes.back() != team->mission_index) indexes.push_back(team->mission_index);
    }
    ASSERT_TRUE(TeamLives(team));
    // The copy below takes four entries from the vector, so the test has to stop here if there are
    // fewer.
    ASSERT_GE(indexes.size(), 4u);
    // Guard, Loop, then the Guard again: the script never runs off its end.
    const std::vector<int32_t> start(indexes.begin(), indexes.begin() + 4);
    // The Loop step (index 1) sends the index back to -1 in the frame it is reached.
    EXPECT_EQ(start, (std::vector<int32_t>{-1, 0, -1, 0}));
}

TEST_F(TeamRulesTest, GuardEndsAfterItsTimeEvenWhenTheMembersNeverGather) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("GUARD", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:2,2,Guard:10,Guard:10");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 2, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    // The team first has to leave index -1, and a timeout gives -1 here and fails the assertion.
    ASSERT_GT(FramesUntilIndexChanges(*this, team, 20), 0);
    while (team->mission_index < 0) team->RunTeamAI(), ++GameFrame;
    ASSERT_EQ(team->mission_index, 0);
    // One member stands across the map and never comes back (the test does not drive it).
    members[1]->MarkOnMap(MarkMode::Lift);
    // The coordinate changes between Lift and Put so that the object is taken off its old cell
    // before it is entered at the new one.
    members[1]->coord = CellToCoord(CellXY(50, 50));
    members[1]->MarkOnMap(MarkMode::Put);
    int32_t frames = 0;
    while (!team->Has(TeamFlag::kAdvance) && frames < 2000) team->RunTeamAI(), ++GameFrame, ++frames;
    // A Guard argument counts units of 90 frames, so Guard:10 lasts 10 * 90 = 900 frames. The
    // loop's cap of 2000 just keeps a failure from running forever.
    EXPECT_EQ(frames, 900);
    EXPECT_EQ(team->member_count, 2);
    // The straggler is still a member and is still being sent to the team's centre when the time
    // runs out.
    EXPECT_EQ(members[1]->destination, CellToTarget(team->centre));
    team->RunTeamAI();
    // Advancing takes two runs: one raises kAdvance, and the next moves the index.
    EXPECT_EQ(team->mission_index, 1);
}

TEST_F(TeamRulesTest, MoveToCellGivesNoOrdersAndNeverAdvances) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("CELL", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:2,2,Move to Cell:1000,Guard:1");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 2, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    while (team->mission_index < 0 && GameFrame < 50) team->RunTeamAI(), ++GameFrame;
    ASSERT_EQ(team->mission_index, 0);
    // For this step the argument is a cell number, not a length of time.
    EXPECT_EQ(team->mission_target, CellToTarget(1000));
    // The orders are noted once the step has begun, so the long run below can show that the step
    // itself changes neither of them.
    const Target destination = members[0]->destination;
    const Mission queued = members[0]->queued_mission;
    for (int32_t frame = 0; frame < 5000; ++frame) team->RunTeamAI(), ++GameFrame;
    EXPECT_EQ(team->mission_index, 0);
    EXPECT_EQ(members[0]->destination, destination);
    EXPECT_EQ(members[0]->queued_mission, queued);
}

// The attack steps search the whole map for the first member; only the civilians' step keeps to the
// civilian side's objects, so the player's tank is the quarry of the other two.
TEST_F(TeamRulesTest, AttackMissionsSearchWithTheirQuarry) {
    House& house = NewHouse(HouseId::kBadGuy);
    SetPlayerHouse(&NewHouse(HouseId::kGoodGuy, true));
    NewHouse(HouseId::kNeutral);
    MobileUnit* enemy = Make(tank_, HouseId::kGoodGuy, 30, 30);
    // A civilian (C1) of the civilians' side, which the player has seen.
    MobileUnit* civilian = Make(*InfantryTypeAt(7), HouseId::kNeutral, 40, 40);
    // The type is fetched by its position in a table, so this stops the test if that position no
    // longer holds C1, before a wrong quarry can mislead.
    ASSERT_STREQ(civilian->TypeOf()->IniName(), "C1");
    civilian->discovery |= DiscoveryFlag::kByPlayer;
    TeamType& type =
        NewTeamType("RAID", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:1,3,Attack Units:1,Attack Civil.:1,Attack Base:1");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 1, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    // Starting from kNoTarget makes a step that was never reached show up as a mismatch.
    std::vector<Target> quarries(3, kNoTarget);
    // Three steps of one unit take about 3 * 90 = 270 frames, so 400 leaves room for the start and
    // the end of the script.
    for (int32_t frame = 0; frame < 400 && TeamLives(team); ++frame) {
        team->RunTeamAI(), ++GameFrame;
        // The run just above may have ended the team, so it is asked for again here. The index
        // limits keep the write inside the three entries.
        if (TeamLives(team) && team->mission_index >= 0 && team->mission_index < 3)
            quarries[static_cast<size_t>(team->mission_index)] = team->mission_target;
    }
    EXPECT_FALSE(TeamLives(team));  // the script ran out after three time limits
    EXPECT_EQ(quarries, (std::vector<Target>{enemy->AsTarget(), civilian->AsTarget(), enemy->AsTarget()}));
    EXPECT_EQ(members[0]->team, nullptr);
    // The member keeps its last target after the team has let it go.
    EXPECT_EQ(members[0]->target, enemy->AsTarget());
}

TEST_F(TeamRulesTest, HumanTeamIsNeverUnderStrengthAndGoesWithItsLastMember) {
    House& house = NewHouse(HouseId::kGoodGuy, true);
    // One member out of nine would be under strength for a computer side, since 9 / 3 = 3. Here
    // the human owner is what makes the difference.
    TeamType& type = NewTeamType("MINE", "GoodGuy,0,0,0,0,0,5,1,0,0,1,E1:9,1,Guard:100");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kGoodGuy, 1, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    // The team is started by force because it would otherwise still lack eight of its members.
    ForceTeamStart(*team);
    team->RunTeamAI();
    EXPECT_FALSE(team->Has(TeamFlag::kUnderStrength));
    EXPECT_TRUE(team->Has(TeamFlag::kActive));
    RemoveTeamMember(*team, -1, members[0]);
    // The empty team is cleared away in its own run, so this call relies on the removal having
    // left it in place.
    team->RunTeamAI();
    EXPECT_FALSE(TeamLives(team));
}

TEST_F(TeamRulesTest, DisbandedTeamsWaitBeforeRecruiting) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& low = NewTeamType("LOW", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:2,0");
    TeamType& high = NewTeamType("HIGH", "BadGuy,0,0,0,0,0,25,1,0,0,1,E1:2,0");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 2, 10, 10);
    Team* weak = TeamOfMembers(low, house, {members[0]});
    Team* strong = TeamOfMembers(high, house, {members[1]});
    // The limit of 20 lies between the two priorities, 5 and 25, so one team is emptied and the
    // other is untouched.
    DisbandTeamsBelowPriority(20);
    EXPECT_EQ(weak->member_count, 0);
    EXPECT_EQ(strong->member_count, 1);
    EXPECT_TRUE(weak->Has(TeamFlag::kSuspended));
    // The wait is 1800 frames: at 1799 the team must still be idle, and one frame later it
    // recruits again.
    GameFrame += 1799;
    weak->RunTeamAI();
    EXPECT_EQ(weak->member_count, 0);
    ++GameFrame;
    weak->RunTeamAI();
    EXPECT_FALSE(weak->Has(TeamFlag::kSuspended));
    // The type asks for two, but the other trooper is held by the team of priority 25, so just one
    // comes back.
    EXPECT_EQ(weak->member_count, 1);
}

TEST_F(TeamRulesTest, LogicPassRunsEveryTeamEvenWhenOneGoes) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("DONE", "BadGuy,0,0,0,0,0,5,3,0,0,1,E1:1,0");
    Team* first = AllocateTeam(&type, &house);
    Team* second = AllocateTeam(&type, &house);
    Team* third = AllocateTeam(&type, &house);
    // A started team without members is finished, and two of them side by side would reveal a pass
    // that skips the neighbour of a team it has just removed.
    first->Set(TeamFlag::kStarted, true);
    second->Set(TeamFlag::kStarted, true);
    RunAllTeams();  // the two started teams without members go in one pass; the third recruits on
    EXPECT_EQ(TeamPool.LiveCount(), 1);
    EXPECT_TRUE(TeamLives(third));
    FreeTeam(third);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    // The count of live teams per type must return to zero whether a team went during the pass or
    // through FreeTeam.
    EXPECT_EQ(TeamTypeLiveTeams[type.PoolIndex()], 0);
}

TEST_F(TeamRulesTest, TemporaryTypeGoesWithItsLastTeam) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("TEMP", "BadGuy,0,0,0,0,0,5,3,0,0,1,E1:1,0");
    type.temporary = true;
    Team* first = AllocateTeam(&type, &house);
    Team* second = AllocateTeam(&type, &house);
    FreeTeam(first);
    // The type has to outlast the first team because the second still refers to it.
    EXPECT_EQ(FindTeamType("TEMP"), &type);
    FreeTeam(second);
    // The reference type must not be used any more at this point, so the check goes by name.
    EXPECT_EQ(FindTeamType("TEMP"), nullptr);
}

TEST_F(TeamRulesTest, RecordRoundTripsThroughItsBytes) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("REC", "BadGuy,0,0,0,0,0,5,3,0,0,2,E1:2,MTNK:1,1,Guard:3");
    std::vector<MobileUnit*> members = Row(e1_, HouseId::kBadGuy, 2, 10, 10);
    Team* team = TeamOfMembers(type, house, members);
    team->attack_target = members[0]->AsTarget();
    team->mission_index = 0;
    team->time_limit = {77, 270};
    // The record holds target numbers in place of pointers, so this must come before the write.
    // Afterwards the test takes its members from the vector, not from the team.
    team->EncodePointers();
    uint8_t bytes[Team::kRecordSize] = {};
    RecordWriter writer(bytes, sizeof bytes);
    WriteRecordOf(writer, *team);
    EXPECT_EQ(writer.Position(), Team::kRecordSize);
    // Putting the value together from its lowest byte upwards checks the stored byte order
    // whatever the host's own order is.
    const auto u32 = [&](int at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
    };
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(u32(12), TeamTypeToTarget(&type));
    EXPECT_EQ(u32(16), 1u);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, team->flags);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, team->centre);
    EXPECT_EQ(bytes[30] | bytes[31] << 8, members[0]->AsTarget());
    EXPECT_EQ(u32(32), 2u);
    EXPECT_EQ(u32(40), 0xFFFFFFFFu);
    EXPECT_EQ(u32(48), 0u);
    EXPECT_EQ(u32(52), 77u);
    EXPECT_EQ(u32(56), 270u);
    // The head of the list is saved, which is the member that joined last.
    EXPECT_EQ(u32(60), members[1]->AsTarget());
    EXPECT_EQ(bytes[64], 2);

    Team loaded{NoInit{}};
    RecordReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(ReadRecordInto(reader, loaded));
    loaded.DecodePointers();
    EXPECT_EQ(loaded.type, &type);
    EXPECT_EQ(loaded.house, &house);
    EXPECT_EQ(loaded.first_member, members[1]);
    // The pointers have to be turned back into target numbers before the second write, or the two
    // records could not match.
    loaded.EncodePointers();
    uint8_t again[Team::kRecordSize] = {};
    RecordWriter rewriter(again, sizeof again);
    WriteRecordOf(rewriter, loaded);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

    bytes[16] = 12;  // no such side
    RecordReader bad(bytes, sizeof bytes);
    Team refused{NoInit{}};
    EXPECT_FALSE(ReadRecordInto(bad, refused));
}

}  // namespace
