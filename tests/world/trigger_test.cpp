/*
 * Tests when triggers spring, what their actions do and how they are let go and saved. A trigger
 * can be held by a side's list, by objects and by cells, and each of these has its own way in:
 * TripHouseTriggers, TripObjectTrigger, and TripCellTrigger or TripCellTriggerOfSide. Many tests
 * use the Autocreate action simply because it leaves a visible mark, the side's kAlerted flag.
 * Springing usually deletes a trigger, so the tests look it up by name afterwards and do not read
 * through an old reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objects/anim.h"
#include "objects/anim_type.h"
#include "tests/world/team_fixture.h"
#include "world/cell_map.h"
#include "world/trigger.h"

namespace {

class TriggerTest : public TeamTest {
  protected:
    // A side trigger as [Triggers] makes it: listed with its side.
    Trigger& SideTrigger(const char* name, const char* value) {
        // The value must name a real side, because that side picks the list the trigger is added
        // to. The holder count goes up along with it, since the list is one holder.
        Trigger& trigger = NewTrigger(name, value);
        HouseTriggerLists[IndexOf(trigger.house)].Add(&trigger);
        ++trigger.holders;
        return trigger;
    }
    // Looking up the name is valid even after the trigger has been deleted, when a kept reference
    // no longer is.
    bool Live(const char* name) { return FindTriggerByName(name) != nullptr; }
};

TEST_F(TriggerTest, TimeSpringsEveryThirdPeriodWhenPersistent) {
    House& house = NewHouse(HouseId::kBadGuy);
    // The fields are event, action, data, side, team type and persistence: every 3 periods, and 2
    // keeps the trigger after it springs.
    SideTrigger("TICK", "Time,Autocreate,3,BadGuy,None,2");
    std::string sprung;
    for (int32_t period = 1; period <= 9; ++period) {
        // The flag is cleared before each period so that the mark shows what this period alone
        // did.
        house.Set(HouseFlag::kAlerted, false);
        TripHouseTriggers(house, true);
        sprung += house.Has(HouseFlag::kAlerted) ? '*' : '.';
        TripHouseTriggers(house, false);  // frames between periods count nothing
    }
    // The counter starts over from 3 after each springing, which gives periods 3, 6 and 9.
    EXPECT_EQ(sprung, "..*..*..*");
    EXPECT_TRUE(Live("TICK"));
}

TEST_F(TriggerTest, PersistenceOneWaitsForTheLastHolder) {
    NewHouse(HouseId::kBadGuy);
    Trigger& trigger = NewTrigger("HOLD", "Destroyed,Autocreate,0,BadGuy,None,1");
    MobileUnit* holders[3];
    for (int32_t i = 0; i < 3; ++i) {
        holders[i] = Make(tank_, HouseId::kBadGuy, 10 + i, 10);
        holders[i]->trigger = &trigger;
        // The count has to match the objects that point at the trigger, because persistence 1 acts
        // when the last of them reports.
        ++trigger.holders;
    }
    // The first two reports just detach their holder and return false, and the action has not run
    // yet.
    EXPECT_FALSE(TripObjectTrigger(trigger, *holders[0], TriggerEventId::Destroyed));
    EXPECT_FALSE(TripObjectTrigger(trigger, *holders[1], TriggerEventId::Destroyed));
    EXPECT_EQ(holders[0]->trigger, nullptr);
    EXPECT_EQ(holders[1]->trigger, nullptr);
    EXPECT_EQ(holders[2]->trigger, &trigger);
    EXPECT_FALSE(HouseAt(HouseId::kBadGuy)->Has(HouseFlag::kAlerted));
    EXPECT_TRUE(TripObjectTrigger(trigger, *holders[2], TriggerEventId::Destroyed));
    EXPECT_TRUE(HouseAt(HouseId::kBadGuy)->Has(HouseFlag::kAlerted));
    EXPECT_FALSE(Live("HOLD"));
    // The last holder is cleared too, as the trigger it pointed at is gone.
    EXPECT_EQ(holders[2]->trigger, nullptr);
}

TEST_F(TriggerTest, AnyObjectEventSpringsOnTheFirstHit) {
    House& player = NewHouse(HouseId::kGoodGuy, true);
    SetPlayerHouse(&player);
    NewHouse(HouseId::kBadGuy);
    // The persistence field is left out here, and the trigger goes after springing once.
    Trigger& trigger = NewTrigger("ANY", "Any,Lose,0,GoodGuy,None");
    MobileUnit* holder = Make(tank_, HouseId::kGoodGuy, 10, 10);
    MobileUnit* shooter = Make(tank_, HouseId::kBadGuy, 12, 10);
    holder->trigger = &trigger;
    ++trigger.holders;
    int32_t damage = 5;
    // The hit reaches the trigger through the normal damage path, and Any accepts whichever object
    // event that path reports.
    holder->TakeDamage(damage, 0, 0, shooter);
    EXPECT_TRUE(player.Has(HouseFlag::kLossScheduled));
    EXPECT_FALSE(Live("ANY"));
    EXPECT_EQ(holder->trigger, nullptr);
}

TEST_F(TriggerTest, SideEventTestsTable) {
    House& house = NewHouse(HouseId::kBadGuy);
    // Each row names a trigger, a change to an otherwise plain house and whether one period should
    // then spring it.
    struct Case {
        const char* value;
        void (*prepare)(House&);
        bool springs;
    } const cases[] = {
        // Credits compares the credits, not the money on hand with the stored mineral.
        {"Credits,Autocreate,5000,BadGuy,None", [](House& h) { h.SetCredits(4999), h.SetStored(9000); },
         false},
        {"Credits,Autocreate,5000,BadGuy,None", [](House& h) { h.SetCredits(5000); }, true},
        {"Built It,Autocreate,12,BadGuy,None", [](House& h) { h.SetBuiltIt(11); }, false},
        {"Built It,Autocreate,12,BadGuy,None", [](House& h) { h.SetBuiltIt(12); }, true},
        {"# Bldgs Dstr.,Autocreate,3,BadGuy,None", [](House& h) { h.SetBuildingsLost(2); }, false},
        {"# Units Dstr.,Autocreate,3,BadGuy,None", [](House& h) { h.SetUnitsLost(3); }, true},
        {"House Discov.,Autocreate,0,BadGuy,None", [](House&) {}, false},
        {"House Discov.,Autocreate,0,BadGuy,None", [](House& h) { h.Set(HouseFlag::kDiscovered, true); },
         true},
        {"No Factories,Autocreate,0,BadGuy,None",
         [](House& h) { h.Census(CensusClass::Building).all = CensusBit(11); }, false},
        {"No Factories,Autocreate,0,BadGuy,None",
         [](House& h) { h.Census(CensusClass::Building).all = CensusBit(12); }, true},
        {"Units Destr.,Autocreate,0,BadGuy,None",
         [](House& h) { h.Census(CensusClass::Unit).on_map = CensusBit(15); }, true},
        {"Units Destr.,Autocreate,0,BadGuy,None", [](House& h) { h.Census(CensusClass::Infantry).all = 1; },
         false},
        {"Bldgs Destr.,Autocreate,0,BadGuy,None",
         [](House& h) {
             h.Census(CensusClass::Building).on_map = 1, h.Census(CensusClass::Building).all = 1;
         },
         false},
        {"Time,Autocreate,1,GoodGuy,None", [](House&) {}, false},  // another side's trigger
    };
    for (const Case& c : cases) {
        house.SetCredits(0);
        house.SetStored(0);
        // The value -1 means that nothing was built, so the row for type 12 has to set it itself.
        house.SetBuiltIt(-1);
        house.SetBuildingsLost(0);
        house.SetUnitsLost(0);
        // This replaces the whole set of flags, so neither the alert nor the discovery of an
        // earlier row carries over.
        house.SetFlags(HouseFlag::kActive);
        for (CensusClass kind : kCensusClasses) house.Census(kind) = {};
        // The side is given a building on purpose: an entirely empty census could spring the
        // events about losses in rows that do not mean to test them.
        house.Census(CensusClass::Building).all = CensusBit(0);
        house.Census(CensusClass::Building).on_map = CensusBit(0);
        // The row's change comes after the reset, which would otherwise wipe it out.
        c.prepare(house);
        Trigger& trigger = NewTrigger("CASE", c.value);
        // The trigger goes into the list of side 1 by index, not through SideTrigger, which would
        // list the GoodGuy row with its own side. That row then shows that a trigger of another
        // side does not spring even when it is found in this list.
        HouseTriggerLists[1].Add(&trigger);
        TripHouseTriggers(house, true);
        EXPECT_EQ(house.Has(HouseFlag::kAlerted), c.springs) << c.value;
        EXPECT_EQ(Live("CASE"), !c.springs) << c.value;
        if (c.springs && std::strncmp(c.value, "Built It", 8) == 0) {
            // Springing uses up the report, so the same building cannot spring a later trigger
            // again.
            EXPECT_EQ(house.BuiltIt(), -1);
        }
        if (c.springs && std::strncmp(c.value, "House", 5) == 0) {
            // The discovery is used up in the same way.
            EXPECT_FALSE(house.Has(HouseFlag::kDiscovered));
        }
        // A row that did not spring leaves its trigger behind, and the next row looks up the same
        // name.
        if (Trigger* left = FindTriggerByName("CASE")) DeleteTrigger(left);
    }
}

TEST_F(TriggerTest, TwoSideTriggersSpringInOneFrame) {
    House& house = NewHouse(HouseId::kBadGuy);
    NewHouse(HouseId::kGoodGuy);
    SideTrigger("ONE", "Time,Production,1,BadGuy,None");
    SideTrigger("TWO", "Time,Autocreate,1,BadGuy,None");
    // Springing ONE takes it out of the list while the list is being walked, and TWO must still
    // get its turn in the same call.
    TripHouseTriggers(house, true);
    EXPECT_TRUE(house.Has(HouseFlag::kProductionAllowed));
    EXPECT_TRUE(house.Has(HouseFlag::kAlerted));
    EXPECT_FALSE(Live("ONE"));
    EXPECT_FALSE(Live("TWO"));
    EXPECT_EQ(HouseTriggerLists[1].Count(), 0);
}

TEST_F(TriggerTest, FailedReinforcementKeepsTheTrigger) {
    House& house = NewHouse(HouseId::kBadGuy);
    house.SetEdge(0);  // North, whose row above the map is all rock
    // With the whole row blocked the tanks have no place to enter the map.
    for (int32_t column = 0; column < 64; ++column) map_.CellAt(CellXY(column, 0)).land = LandType::Rock;
    NewTeamType("WAVE", "BadGuy,0,0,0,0,0,5,1,0,0,1,MTNK:2,1,Guard:5");
    Trigger& trigger = SideTrigger("RNF", "Time,Reinforce.,1,BadGuy,WAVE");
    TripHouseTriggers(house, true);
    EXPECT_TRUE(Live("RNF"));
    // The failed attempt puts the counter back to 1, so the next period tries again without a
    // longer wait.
    EXPECT_EQ(trigger.counter, 1);  // tried again at the next period
    // A failed delivery must leave neither units nor a team behind, or repeated attempts would
    // pile them up.
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    // With a free edge it goes through and the trigger goes.
    for (int32_t column = 0; column < 64; ++column) map_.CellAt(CellXY(column, 0)).land = LandType::Clear;
    TripHouseTriggers(house, true);
    EXPECT_FALSE(Live("RNF"));
    // Both tanks of MTNK:2 arrive once the edge is open.
    EXPECT_EQ(UnitPool.LiveCount(), 2);
}

TEST_F(TriggerTest, DestroyTriggerByNameSpringsWhetherOrNotTheNameExists) {
    NewHouse(HouseId::kBadGuy);
    // No trigger has the name XXXX yet. The action still counts as done, so KILL springs and goes.
    Trigger& missing = SideTrigger("KILL", "Time,Dstry Trig 'XXXX',1,BadGuy,None");
    // This bystander shows that the action removes the named trigger and not just another one.
    NewTrigger("OTHR", "Attacked,Win,0,BadGuy,None");
    TripHouseTriggers(*HouseAt(HouseId::kBadGuy), true);
    EXPECT_FALSE(Live("KILL"));
    EXPECT_TRUE(Live("OTHR"));
    (void)missing;
    NewTrigger("XXXX", "Attacked,Win,0,BadGuy,None");
    SideTrigger("KIL2", "Time,Dstry Trig 'XXXX',1,BadGuy,None");
    TripHouseTriggers(*HouseAt(HouseId::kBadGuy), true);
    EXPECT_FALSE(Live("XXXX"));
    // A trigger named XXXX that destroys XXXX takes itself out once.
    SideTrigger("XXXX", "Time,Dstry Trig 'XXXX',1,BadGuy,None");
    TripHouseTriggers(*HouseAt(HouseId::kBadGuy), true);
    EXPECT_FALSE(Live("XXXX"));
    // Only OTHR is left. A trigger that deletes itself must not be released a second time by the
    // code that sprang it, and the count would show that.
    EXPECT_EQ(TriggerPool.LiveCount(), 1);
}

TEST_F(TriggerTest, DeleteLetsGoEverywhereAndReleasesAWinBlocker) {
    House& house = NewHouse(HouseId::kBadGuy);
    ReadTriggers("[Triggers]\r\nWAIT=Destroyed,Allow Win,0,BadGuy,None\r\n");
    Trigger* trigger = FindTriggerByName("wait");
    ASSERT_NE(trigger, nullptr);
    // Reading an Allow Win trigger adds a win blocker to its side, which deletion has to take
    // back.
    EXPECT_EQ(house.WinBlockers(), 1);
    EXPECT_EQ(trigger->holders, 1);
    ASSERT_EQ(HouseTriggerLists[1].Count(), 1);
    MobileUnit* unit = Make(tank_, HouseId::kBadGuy, 10, 10);
    Building* tree = MakeBuilding(fact_, HouseId::kBadGuy, 20,
                                  20);  // any pooled holder; terrain holders are cleared alike
    unit->trigger = trigger;
    tree->trigger = trigger;
    const CellNumber cell = CellXY(30, 30);
    // The cell is tied to the trigger twice, by the table entry and by the flag on the map.
    // Deletion must clear both, or the flag would point to an empty entry.
    CellTriggers[static_cast<uint32_t>(cell)] = trigger;
    map_.CellAt(cell).flags |= kCellHasTrigger;
    // A frame other than 0 shows that the delay checked below is counted from the moment of
    // deletion.
    GameFrame = 500;
    DeleteTrigger(trigger);
    EXPECT_EQ(unit->trigger, nullptr);
    EXPECT_EQ(tree->trigger, nullptr);
    EXPECT_EQ(CellTriggers[static_cast<uint32_t>(cell)], nullptr);
    EXPECT_EQ(map_.CellAt(cell).flags & kCellHasTrigger, 0);
    EXPECT_EQ(HouseTriggerLists[1].Count(), 0);
    EXPECT_EQ(house.WinBlockers(), 0);
    // Releasing the last blocker starts the end delay, with 60 still to run.
    EXPECT_EQ(house.EndDelay().Remaining(), 60);
    EXPECT_EQ(TriggerPool.LiveCount(), 0);
}

TEST_F(TriggerTest, CellTriggerSpringsForItsOwnSide) {
    House& player = NewHouse(HouseId::kGoodGuy, true);
    SetPlayerHouse(&player);
    NewHouse(HouseId::kBadGuy);
    ReadTriggers("[Triggers]\r\nGATE=Player Enters,Win,0,None,None,0\r\n");
    Trigger* trigger = FindTriggerByName("GATE");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->house, HouseId::kGoodGuy);  // Player Enters without a side takes the player's
    const CellNumber cell = CellXY(15, 15);
    CellTriggers[static_cast<uint32_t>(cell)] = trigger;
    map_.CellAt(cell).flags |= kCellHasTrigger;
    MobileUnit* enemy = Make(tank_, HouseId::kBadGuy, 15, 15);
    // The unit's side is compared with the trigger's side, so the enemy tank leaves the gate
    // unsprung.
    TripCellTriggerOfSide(cell, *enemy);
    EXPECT_FALSE(player.Has(HouseFlag::kWinScheduled));
    // This tank stands one cell to the side of the gate. The cell is passed in by the caller, so
    // the unit's own position does not decide the outcome.
    MobileUnit* own = Make(tank_, HouseId::kGoodGuy, 16, 15);
    TripCellTriggerOfSide(cell, *own);
    EXPECT_TRUE(player.Has(HouseFlag::kWinScheduled));
    EXPECT_FALSE(Live("GATE"));
    EXPECT_EQ(map_.CellAt(cell).flags & kCellHasTrigger, 0);
}

TEST_F(TriggerTest, ActionsOnTheirHolders) {
    House& player = NewHouse(HouseId::kGoodGuy, true);
    SetPlayerHouse(&player);
    House& enemy = NewHouse(HouseId::kBadGuy);
    // Production from a cell goes to the side opposite the player.
    Trigger& made = NewTrigger("PROD", "Player Enters,Production,0,GoodGuy,None");
    // The trigger is handed over directly and need not be attached to the cell for this call.
    TripCellTrigger(made, CellXY(5, 5), TriggerEventId::PlayerEnters);
    EXPECT_TRUE(enemy.Has(HouseFlag::kProductionAllowed));
    EXPECT_FALSE(player.Has(HouseFlag::kProductionAllowed));
    // The drop zone flare at waypoint 25.
    Trigger& zone = NewTrigger("DZ", "Player Enters,DZ at 'Z',0,GoodGuy,None");
    TripCellTrigger(zone, CellXY(5, 5), TriggerEventId::PlayerEnters);
    ASSERT_EQ(AnimPool.LiveCount(), 1);
    EXPECT_EQ(static_cast<const AnimType*>(AnimPool.LiveObjectAt(0)->TypeOf())->id, 58);
    // The sum is 675, which is 25 cells past cell 650.
    EXPECT_EQ(CoordToCell(AnimPool.LiveObjectAt(0)->coord), 64 * 10 + 10 + 25);
    // An airstrike from a side trigger of the player's side is ready at once and on the strip.
    Trigger& strike = SideTrigger("AIR", "Time,Airstrike,1,GoodGuy,None");
    TripHouseTriggers(player, true);
    EXPECT_TRUE(player.Airstrike().IsPresent());
    EXPECT_TRUE(player.Airstrike().IsReady());
    EXPECT_EQ(calls.back(), "strip 3 24");
    (void)strike;
    // The nuclear missile always goes to side 1 as a one-shot.
    Trigger& nuke = NewTrigger("NUKE", "Attacked,Nuclear Missile,0,GoodGuy,None");
    MobileUnit* holder = Make(tank_, HouseId::kGoodGuy, 20, 20);
    TripObjectTrigger(nuke, *holder, TriggerEventId::Attacked);
    EXPECT_TRUE(enemy.NuclearMissile().IsOneShot());
    EXPECT_TRUE(enemy.NuclearMissile().IsReady());
    EXPECT_FALSE(player.NuclearMissile().IsPresent());
    // Cap=Win/Des=Lose: a capture wins, an attack does not spring it.
    Trigger& capture = NewTrigger("CAP", "Any,Cap=Win/Des=Lose,0,GoodGuy,None");
    // An event that does not fit leaves the trigger in place, so the same one can be tried again
    // below.
    EXPECT_FALSE(TripObjectTrigger(capture, *holder, TriggerEventId::Attacked));
    // For this action PlayerEnters stands for the capture of the object.
    EXPECT_TRUE(TripObjectTrigger(capture, *holder, TriggerEventId::PlayerEnters));
    EXPECT_TRUE(player.Has(HouseFlag::kWinScheduled));
}

TEST_F(TriggerTest, AllToHuntSparesHumanSides) {
    NewHouse(HouseId::kGoodGuy, true);
    House& enemy = NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("T", "BadGuy,0,0,0,0,0,5,1,0,0,1,MTNK:2,0");
    MobileUnit* mine = Make(tank_, HouseId::kGoodGuy, 10, 10);
    MobileUnit* theirs = Make(tank_, HouseId::kBadGuy, 12, 10);
    Team* team = AllocateTeam(&type, &enemy);
    // The tank is put in a team so that the test can show it being released as well as sent to
    // hunt.
    ASSERT_TRUE(AddTeamMember(*team, -1, theirs));
    SendAllToHunt();
    // The order is found in the queued mission, not in the current one.
    EXPECT_EQ(theirs->queued_mission, Mission::Hunt);
    EXPECT_EQ(theirs->team, nullptr);
    EXPECT_NE(mine->queued_mission, Mission::Hunt);
}

TEST_F(TriggerTest, RecordRoundTripsThroughItsBytes) {
    NewHouse(HouseId::kBadGuy);
    TeamType& type = NewTeamType("WAVE", "BadGuy,0,0,0,0,0,5,1,0,0,1,MTNK:2,0");
    // This line tests three readings at once: the name is cut to four characters, the team type is
    // found in spite of its lower case, and the data may be negative.
    Trigger& trigger = NewTrigger("LONGER", "Time,Reinforce.,-7,BadGuy,wave,2");
    EXPECT_STREQ(trigger.Name(), "LONG");
    EXPECT_EQ(trigger.team_type, &type);
    trigger.holders = 3;
    // The team type pointer becomes a target number here, which the first four bytes of the record
    // hold.
    trigger.EncodePointers();
    uint8_t bytes[Trigger::kRecordSize] = {};
    RecordWriter writer(bytes, sizeof bytes);
    WriteRecordOf(writer, trigger);
    EXPECT_EQ(writer.Position(), Trigger::kRecordSize);
    // The record is spelled out byte by byte so that a moved field is noticed even if reading and
    // writing still agree. The numbers have their lowest byte first: -7 is 0xFFFFFFF9 and is
    // stored as F9 FF FF FF.
    const uint8_t expected[Trigger::kRecordSize] = {
        static_cast<uint8_t>(TeamTypeToTarget(&type)),
        static_cast<uint8_t>(TeamTypeToTarget(&type) >> 8),
        0,
        0,
        1,
        0,
        0,
        0,  // flags and unused
        2,
        3,
        0,
        0,
        0,  // persistence, holders
        10,
        6,
        1,  // event, action, side
        0xF9,
        0xFF,
        0xFF,
        0xFF,  // counter -7
        0xF9,
        0xFF,
        0xFF,
        0xFF,  // data -7
        'L',
        'O',
        'N',
        'G',
        0,
    };
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    Trigger loaded{NoInit{}};
    RecordReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(ReadRecordInto(reader, loaded));
    loaded.DecodePointers();
    EXPECT_EQ(loaded.team_type, &type);
    // The sign survives the trip, so the counter does not come back as a huge positive number.
    EXPECT_EQ(loaded.counter, -7);
    bytes[14] = 17;  // an action past the table
    RecordReader bad(bytes, sizeof bytes);
    Trigger refused{NoInit{}};
    EXPECT_FALSE(ReadRecordInto(bad, refused));
}

}  // namespace
