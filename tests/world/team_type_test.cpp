/*
 * Covers the life of a team type: parsing it from a scenario line, choosing one by weight, making
 * teams from it and saving it. A line gives a side, five switches, the priority, the maximum of
 * teams, two further numbers, the counted members and the counted missions, then up to two
 * optional numbers. Parsed types sit in a shared pool of fixed size and are found by name, while
 * TeamTypeLiveTeams counts the teams of each by its pool index. Tests that need an empty pool in
 * mid-course have to reset that shared state themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/world/team_fixture.h"
#include "world/team.h"
#include "world/team_type.h"

namespace {

// The line stops after its last mission so that a test can append the optional trailing numbers to
// it.
constexpr const char* kExample = "GoodGuy,0,0,0,1,0,7,2,0,0,2,E1:5,MTNK:2,3,Move:0,Attack Base:30,Loop:1";

using TeamTypeTest = TeamTest;

TEST_F(TeamTypeTest, ParsesTheScenarioExample) {
    const TeamType& type = NewTeamType("ALPHA", kExample);
    EXPECT_STREQ(type.Name(), "ALPHA");
    EXPECT_EQ(type.house, HouseId::kGoodGuy);
    // The fourth of the five switches is the 1 in the example, so this flag alone of the three
    // checked here is set.
    EXPECT_TRUE(type.Has(TeamTypeFlag::kAlertOnly));
    EXPECT_FALSE(type.Has(TeamTypeFlag::kAvoidThreat) || type.Has(TeamTypeFlag::kSuicide));
    EXPECT_EQ(type.priority, 7);
    EXPECT_EQ(type.max_teams, 2);
    ASSERT_EQ(type.member_count, 2);
    EXPECT_EQ(type.members[0], &e1_);
    EXPECT_EQ(type.member_counts[0], 5);
    EXPECT_EQ(type.members[1], &tank_);
    EXPECT_EQ(type.member_counts[1], 2);
    ASSERT_EQ(type.mission_count, 3);
    EXPECT_EQ(type.missions[0].mission, TeamMission::Move);
    EXPECT_EQ(type.missions[0].argument, 0);
    EXPECT_EQ(type.missions[1].mission, TeamMission::AttackBase);
    // The argument is stored as written and turned into frames where it is used: 30 units of 90
    // frames make 2700.
    EXPECT_EQ(type.missions[1].argument * kTeamTimeUnit, 2700);
    EXPECT_EQ(type.missions[2].mission, TeamMission::Loop);
    EXPECT_EQ(type.missions[2].argument, 1);
    // Both flags are on when the line has no trailing numbers, so leaving the numbers out is not
    // the same as writing 0.
    EXPECT_TRUE(type.Has(TeamTypeFlag::kReinforce));
    EXPECT_TRUE(type.Has(TeamTypeFlag::kAutocreate));
}

TEST_F(TeamTypeTest, TrailingNumbersClearReinforceAndAutocreate) {
    const std::string value = std::string(kExample) + ",0,0";
    const TeamType& both = NewTeamType("BOTH", value.c_str());
    EXPECT_FALSE(both.Has(TeamTypeFlag::kReinforce));
    EXPECT_FALSE(both.Has(TeamTypeFlag::kAutocreate));
    const std::string one = std::string(kExample) + ",0";
    const TeamType& first = NewTeamType("ONE", one.c_str());
    // A single trailing number belongs to reinforce, and autocreate keeps its default.
    EXPECT_FALSE(first.Has(TeamTypeFlag::kReinforce));
    EXPECT_TRUE(first.Has(TeamTypeFlag::kAutocreate));
}

TEST_F(TeamTypeTest, UnknownNamesAndOverlongListsAreCut) {
    // An unknown side and member are skipped; six known members keep five; a bad mission reads -1.
    const TeamType& type = NewTeamType(
        "LONGNAME99", "Nobody,1,1,1,1,1,x,3,0,0,7,E1:1,ZZZ:4,E2:2,E1:3,MTNK:1,APC:1,HARV:1,1,Wander:5");
    // A name keeps its first eight characters.
    EXPECT_STREQ(type.Name(), "LONGNAME");
    EXPECT_EQ(type.house, HouseId::kNone);
    // The mask picks out the five switch bits, all set by the five 1s. It leaves aside the flags
    // that do not come from those switches.
    EXPECT_EQ(type.flags & 0x3E, 0x3E);
    // The text x is not a number and reads as 0.
    EXPECT_EQ(type.priority, 0);
    // Without ZZZ the known members are E1, E2, E1, MTNK, APC and HARV, and HARV no longer fits.
    // The second E1 stays an entry of its own and is not merged with the first.
    ASSERT_EQ(type.member_count, 5);
    EXPECT_EQ(type.members[1], &e2_);
    EXPECT_EQ(type.members[4], &apc_);
    // The reader must step over all seven member fields, including those it drops, or it would
    // take one of them for the mission count.
    ASSERT_EQ(type.mission_count, 1);
    // The -1 for an unknown name is kept in one byte and so reads back as 255. The step still
    // takes its place in the script.
    EXPECT_EQ(static_cast<uint8_t>(type.missions[0].mission), 255);
}

TEST_F(TeamTypeTest, MissionNamesIgnoreCase) {
    EXPECT_EQ(TeamMissionFromName("attack civil."), 2);
    EXPECT_EQ(TeamMissionFromName("MOVE TO CELL"), 6);
    EXPECT_EQ(TeamMissionFromName("Attack Tarcom"), 10);
    // The whole name has to match: the start of several names is not enough.
    EXPECT_EQ(TeamMissionFromName("Attack"), -1);
    EXPECT_EQ(TeamMissionFromName(nullptr), -1);
}

TEST_F(TeamTypeTest, ReadsTeamTypesBeforeTheOlderSection) {
    // The older section comes first in the text, which shows that the choice goes by section name
    // and not by position.
    const std::string both = std::string("[Teams]\r\nOLD=BadGuy,0,0,0,0,0,5,1,0,1,E1:2\r\n") +
                             "[TeamTypes]\r\nNEW=" + kExample + "\r\n";
    ReadTeamTypes(both.c_str());
    ASSERT_EQ(TeamTypePool.LiveCount(), 1);
    EXPECT_NE(FindTeamType("new"), nullptr);
    EXPECT_EQ(FindTeamType("OLD"), nullptr);

    // The types of the first read would otherwise still be there when the second begins.
    ResetPlansState();
    // The older line has one number fewer before its members and no script: after the switches
    // come priority 5, maximum 3, initial count 4 and the member count 99.
    ReadTeamTypes("[Teams]\r\nOLD=BadGuy,1,0,0,0,0,5,3,4,99,E1:2,MTNK:1,E2\r\n");
    const TeamType* old = FindTeamType("OLD");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->house, HouseId::kBadGuy);
    EXPECT_TRUE(old->Has(TeamTypeFlag::kAvoidThreat));
    EXPECT_EQ(old->priority, 5);
    EXPECT_EQ(old->max_teams, 3);
    EXPECT_EQ(old->initial_count, 4);
    // The older form has no field for this value, so it stays 0.
    EXPECT_EQ(old->fourth, 0);
    EXPECT_EQ(old->mission_count, 0);
    // The skipped count says 99; the pairs decide, and the incomplete last one ends the list.
    ASSERT_EQ(old->member_count, 2);
    EXPECT_EQ(old->members[1], &tank_);
}

TEST_F(TeamTypeTest, ReadingStopsWhenThePoolIsFull) {
    std::string ini = "[TeamTypes]\r\n";
    for (int i = 0; i < kTeamTypePoolCapacity + 5; ++i) {
        ini += "T" + std::to_string(i) + "=GoodGuy,0,0,0,0,0,1,1,0,0,1,E1:1,0\r\n";
    }
    ReadTeamTypes(ini.c_str());
    EXPECT_EQ(TeamTypePool.LiveCount(), kTeamTypePoolCapacity);
    // Lines are taken in order, so T0 to T39 fill the 40 places and the five later ones are
    // dropped. These names must change along with the capacity.
    EXPECT_NE(FindTeamType("T39"), nullptr);
    EXPECT_EQ(FindTeamType("T40"), nullptr);
}

TEST_F(TeamTypeTest, PickWeighsTypesBySidesOwnedMembers) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& owned = NewTeamType("OWNED", "BadGuy,0,0,0,0,0,10,1,0,0,1,E1:2,0");
    NewTeamType("OTHER", "BadGuy,0,0,0,0,0,15,1,0,0,1,MTNK:2,0");
    // With priority 99 this type would win both picks if the side were not checked first.
    NewTeamType("GOOD", "GoodGuy,0,0,0,0,0,99,1,0,0,1,E1:2,0");
    // Owning E1 gives the first weight 10; the second weighs 15 / 2 = 7.
    EXPECT_EQ(PickTeamType(house, 0, CensusBit(e1_.id), false), &owned);
    // Owning the tank instead: 5 against 15.
    EXPECT_STREQ(PickTeamType(house, CensusBit(tank_.id), 0, false)->Name(), "OTHER");
}

TEST_F(TeamTypeTest, PickSkipsFullAndAlertOnlyTypes) {
    House& house = NewHouse(HouseId::kBadGuy);
    TeamType& alert = NewTeamType("ALERT", "BadGuy,0,0,0,1,0,20,1,0,0,1,E1:1,0");
    TeamType& plain = NewTeamType("PLAIN", "BadGuy,0,0,0,0,0,4,1,0,0,1,E1:1,0");
    EXPECT_EQ(PickTeamType(house, 0, 0, false), &plain);
    // With no member type owned both weights are halved, to 10 and 2, so the alert-only type wins
    // once it is allowed.
    EXPECT_EQ(PickTeamType(house, 0, 0, true), &alert);
    ASSERT_NE(CreateTeamFromType(&plain), nullptr);
    // The one team allowed for PLAIN now exists and ALERT is still barred, so nothing is left to
    // pick.
    EXPECT_EQ(PickTeamType(house, 0, 0, false), nullptr);
}

TEST_F(TeamTypeTest, CreateKeepsTheMaximumExceptDuringSetup) {
    NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("ONE", "BadGuy,0,0,0,0,0,5,1,0,0,1,E1:1,0");
    Team* first = CreateTeamFromType(&type);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner(), HouseId::kBadGuy);
    EXPECT_EQ(TeamTypeLiveTeams[type.PoolIndex()], 1);
    EXPECT_EQ(CreateTeamFromType(&type), nullptr);
    // During setup the maximum is ignored, and the live count then goes to 2 for a type limited to
    // 1.
    ++ScenarioSetupDepth;
    EXPECT_NE(CreateTeamFromType(&type), nullptr);
    --ScenarioSetupDepth;
    EXPECT_EQ(TeamTypeLiveTeams[type.PoolIndex()], 2);
    DestroyTeamsOfType(&type);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    EXPECT_EQ(TeamTypeLiveTeams[type.PoolIndex()], 0);
}

TEST_F(TeamTypeTest, NoTeamForASideWithoutALiveHouse) {
    TeamType& type = NewTeamType("NOBODY", "Nobody,0,0,0,0,0,5,1,0,0,1,E1:1,0");
    EXPECT_EQ(CreateTeamFromType(&type), nullptr);
    // This side is known, but no house was made for it. The case above fails earlier, because its
    // side name is unknown.
    TeamType& absent = NewTeamType("ABSENT", "Multi6,0,0,0,0,0,5,1,0,0,1,E1:1,0");
    EXPECT_EQ(CreateTeamFromType(&absent), nullptr);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
}

TEST_F(TeamTypeTest, RecordRoundTripsThroughItsBytes) {
    TeamType& type = NewTeamType("ALPHA", kExample);
    type.temporary = true;
    // Values other than the defaults make sure that a field left out of the record would be
    // noticed.
    type.fourth = 9;
    uint8_t bytes[TeamType::kRecordSize] = {};
    RecordWriter writer(bytes, sizeof bytes);
    WriteRecordOf(writer, type);
    EXPECT_EQ(writer.Position(), TeamType::kRecordSize);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(std::memcmp(bytes, "ALPHA\0\0\0\0", 9), 0);
    EXPECT_EQ(bytes[17], TeamTypeFlag::kActive | TeamTypeFlag::kAlertOnly | TeamTypeFlag::kAutocreate |
                             TeamTypeFlag::kReinforce);
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[21], 7);
    EXPECT_EQ(bytes[26], 2);
    EXPECT_EQ(bytes[27], 9);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[29], 3);
    // Script steps take five bytes each from offset 33, one for the mission and four for its
    // argument. The second step therefore starts at 38, and twenty steps end at 133, where the
    // member count follows.
    EXPECT_EQ(bytes[33 + 5], static_cast<uint8_t>(TeamMission::AttackBase));
    EXPECT_EQ(bytes[33 + 6], 30);
    EXPECT_EQ(bytes[133], 2);
    EXPECT_EQ(bytes[134 + 4], tank_.id);
    // Member references take four bytes each from offset 134, with the id first and the kind next.
    // Five of them end at 154, where the counts per member begin.
    EXPECT_EQ(bytes[134 + 5], static_cast<uint8_t>(ObjectKind::UnitType));
    EXPECT_EQ(bytes[154], 5);
    EXPECT_EQ(bytes[155], 2);

    TeamType loaded{NoInit{}};
    RecordReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(ReadRecordInto(reader, loaded));
    uint8_t again[TeamType::kRecordSize] = {};
    RecordWriter rewriter(again, sizeof again);
    WriteRecordOf(rewriter, loaded);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
    // The member is a usable pointer straight after reading, with no separate decoding call.
    EXPECT_EQ(loaded.members[1], &tank_);

    // A mission count past the script, or a member reference no type answers, refuses the record.
    uint8_t bad[TeamType::kRecordSize];
    std::memcpy(bad, bytes, sizeof bad);
    // The script has room for 20 steps, so 21 would lead a reader past its end.
    bad[29] = 21;
    RecordReader bad_count(bad, sizeof bad);
    TeamType refused_count{NoInit{}};
    EXPECT_FALSE(ReadRecordInto(bad_count, refused_count));
    // A fresh copy undoes the first change, so the second refusal can come only from the member
    // id.
    std::memcpy(bad, bytes, sizeof bad);
    bad[134 + 4] = 99;
    RecordReader bad_member(bad, sizeof bad);
    TeamType refused_member{NoInit{}};
    EXPECT_FALSE(ReadRecordInto(bad_member, refused_member));
}

}  // namespace
