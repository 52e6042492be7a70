#include <gtest/gtest.h>

#include "core/game_build.h"
#include "core/random.h"
#include "objects/building.h"
#include "objects/combat_rules.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/unit.h"
#include "tests/objects/building_fixture.h"

using BuildingDamageTest = BuildingTest;

namespace {

// The survivors standing on the map, taken off it again so that a later run finds the same room.
int32_t TakeSurvivors() {
    int32_t count = 0;
    while (InfantryPool.LiveCount() > 0) {
        Infantry* man = InfantryPool.LiveObjectAt(0);
        count += man->IsOffMap() ? 0 : 1;
        man->RemoveFromMap();
        delete man;
    }
    return count;
}

int32_t StrengthLost(Building* b, int32_t damage, int32_t warhead) {
    const int32_t before = b->strength;
    b->TakeDamage(damage, 0, warhead, nullptr);
    return before - b->strength;
}

}  // namespace

TEST_F(BuildingDamageTest, ClosedSamAndStruckTemple) {
    Building* sam = Standing(BuildingId::kSam, HouseId::kBadGuy, 10, 10);
    sam->mission_status = 0;
    EXPECT_EQ(StrengthLost(sam, 100, 0), ModifyDamage(51, 0, 3, 0));
    sam->mission_status = 2;
    EXPECT_EQ(StrengthLost(sam, 100, 0), ModifyDamage(100, 0, 3, 0));

    Building* temple = Standing(BuildingId::kTmpl, HouseId::kBadGuy, 20, 20);
    EXPECT_EQ(StrengthLost(temple, 100, 5), ModifyDamage(150, 5, 2, 0));
    EXPECT_EQ(StrengthLost(temple, 100, 4), ModifyDamage(100, 4, 2, 0));
    GameType = GameMode::Ipx;
    EXPECT_EQ(StrengthLost(temple, 100, 5), ModifyDamage(100, 5, 2, 0));
    GameType = GameMode::Single;

    // Destroyed by warhead 5, the temple-struck flag is set; any later destruction clears it.
    int32_t all = 30000;
    EXPECT_EQ(temple->TakeDamage(all, 0, 5, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(TempleStruck, 1);
    int32_t more = 30000;
    EXPECT_EQ(sam->TakeDamage(more, 0, 0, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(TempleStruck, 0);
    EXPECT_GE(Count("sound CRUMBLE"), 2);
}

TEST_F(BuildingDamageTest, DestroyedBuildingIsRemovedAfterItsCountdown) {
    Building* slow = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 10, 10);
    Building* sold = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 20, 10);
    sold->mission = Mission::Selling;
    int32_t d1 = 30000, d2 = 30000;
    const DamageResult r1 = slow->TakeDamage(d1, 0, 0, nullptr);
    EXPECT_EQ(r1, DamageResult::Destroyed) << slow->strength << " " << d1;
    sold->TakeDamage(d2, 0, 0, nullptr);
    sold->AI();
    EXPECT_FALSE(sold->IsLive());
    for (int32_t i = 0; i < 7; ++i) {
        slow->AI();
        ++GameFrame;
        ASSERT_TRUE(slow->IsLive()) << i;
    }
    ++GameFrame;
    slow->AI();
    EXPECT_FALSE(slow->IsLive());
}

TEST_F(BuildingDamageTest, SurvivorsFollowTheSeedAndTheirFlag) {
    auto run = [](uint32_t seed, bool no_survivors) {
        calls.clear();
        SeedRandomNumbers(seed);
        Building* fact = Standing(BuildingId::kFact, HouseId::kBadGuy, 10, 10);
        fact->SetBuildingFlag(BuildingFlag::kNoSurvivors, no_survivors);
        int32_t all = 30000;
        fact->TakeDamage(all, 0, 0, nullptr);
        for (int32_t i = 0; i < 10 && fact->IsLive(); ++i) {
            fact->AI();
            ++GameFrame;
        }
        EXPECT_FALSE(fact->IsLive());
        return TakeSurvivors();
    };
    const int32_t first = run(77, false);
    EXPECT_EQ(run(77, false), first);
    EXPECT_EQ(run(77, true), 0);
    int32_t total = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) total += run(seed, false);
    EXPECT_GT(total, 0);  // about one cell in three leaves a survivor
    EXPECT_LT(total, 60);
}

// Repair (control): the flag before, the control, the flag after, the sound heard.
TEST_F(BuildingDamageTest, RepairControlTable) {
    struct Row {
        bool before;
        int32_t control;
        bool full;
        bool after;
        const char* sound;
    };
    const Row rows[] = {
        {false, 1, false, true, "sound BUTTON"},  {true, 1, false, true, nullptr},
        {false, 0, false, false, nullptr},        {true, 0, false, false, "sound BUTTON"},
        {false, -1, false, true, "sound BUTTON"}, {true, -1, false, false, "sound BUTTON"},
        {false, 1, true, true, "sound SCOLD2"},   {true, 7, false, true, "sound BUTTON"},
    };
    for (const Row& r : rows) {
        calls.clear();
        Building* b = Standing(BuildingId::kGtwr, HouseId::kGoodGuy, 10, 10);
        b->strength = r.full ? 400 : 300;
        b->SetBuildingFlag(BuildingFlag::kRepairing, r.before);
        b->Repair(r.control);
        EXPECT_EQ(b->HasBuildingFlag(BuildingFlag::kRepairing), r.after) << r.control;
        if (r.sound == nullptr) {
            EXPECT_TRUE(calls.empty()) << r.control;
        } else {
            ASSERT_EQ(calls.size(), 1u) << r.control;
            EXPECT_EQ(calls[0], r.sound) << r.control;
        }
        delete b;
    }
}

TEST_F(BuildingDamageTest, RepairStepsEveryFifteenFramesUntilMoneyOrStrengthRunsOut) {
    Building* b = Standing(BuildingId::kWeap, HouseId::kGoodGuy, 10, 10);
    const int32_t cost = b->Type()->RepairCost();
    ASSERT_EQ(cost, 5);
    b->strength = 380;
    TestSides::SetMoney(HouseId::kGoodGuy, 12);
    b->Repair(1);
    Run(b, 15);  // frames 0 to 14: one step at frame 0
    EXPECT_EQ(b->strength, 385);
    EXPECT_EQ(TestSides::MoneyOf(HouseId::kGoodGuy), 7);
    Run(b, 15);
    EXPECT_EQ(b->strength, 390);
    Run(b, 15);  // 2 left, less than a step costs
    EXPECT_EQ(b->strength, 390);
    EXPECT_FALSE(b->HasBuildingFlag(BuildingFlag::kRepairing));

    TestSides::SetMoney(HouseId::kGoodGuy, 1000);
    b->strength = 398;
    b->Repair(1);
    Run(b, 15);
    EXPECT_EQ(b->strength, 400);
    EXPECT_FALSE(b->HasBuildingFlag(BuildingFlag::kRepairing));
}

// Sell (control): selling before, the control, selling after, clicks heard.
TEST_F(BuildingDamageTest, SellControlTable) {
    struct Row {
        bool before;
        int32_t control;
        bool after;
        int32_t clicks;
    };
    const Row rows[] = {
        {false, 1, true, 1},  {true, 1, true, 0},  {false, 0, false, 0}, {true, 0, true, 1},
        {false, -1, true, 1}, {true, -1, true, 1}, {false, 5, false, 1},
    };
    for (const Row& r : rows) {
        calls.clear();
        Building* b = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
        if (r.before) b->mission = Mission::Selling;
        b->Sell(r.control);
        const bool selling = b->mission == Mission::Selling || b->queued_mission == Mission::Selling;
        EXPECT_EQ(selling, r.after) << r.before << " " << r.control;
        EXPECT_EQ(Count("sound BUTTON"), r.clicks) << r.before << " " << r.control;
        delete b;
    }
}

TEST_F(BuildingDamageTest, SellingRefundsAndRemovesTheBuilding) {
    const House& side = Side(HouseId::kGoodGuy);
    Building* b = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    b->SetBuildingFlag(BuildingFlag::kRepairing, true);
    b->Sell(1);
    b->CommenceMission();
    b->MissionSelling();
    EXPECT_FALSE(b->HasBuildingFlag(BuildingFlag::kRepairing));
    for (int32_t i = 0; i < 200 && b->IsLive(); ++i) {
        b->AI();
        ++GameFrame;
    }
    EXPECT_FALSE(b->IsLive());
    EXPECT_EQ(side.Credits(), RefundFor(300, 0, true));
    EXPECT_EQ(Count("sound CASHTURN"), 1);
    EXPECT_GE(InfantryPool.LiveCount(), 1);  // 300 / 200 rounded up: two crew leave
    EXPECT_LE(InfantryPool.LiveCount(), 2);
}

TEST_F(BuildingDamageTest, WhatCannotBeSold) {
    Building* hosp = Standing(BuildingId::kHosp, HouseId::kGoodGuy, 10, 10);
    EXPECT_EQ(hosp->CanSell(), !GameBuild::AtLeast(GameVersion::V120));
    Building* fresh = new Building(BuildingId::kPyle, HouseId::kGoodGuy);
    ASSERT_TRUE(fresh->PlaceOnMap(MakeCoord(20 * 256, 20 * 256), 0));
    EXPECT_FALSE(fresh->CanSell());  // still building up
    Building* proc = Standing(BuildingId::kProc, HouseId::kGoodGuy, 30, 30);
    EXPECT_TRUE(proc->CanSell());
    CargoAttach(proc->cargo, MakeUnit(harvester_type, HouseId::kGoodGuy));
    EXPECT_FALSE(proc->CanSell());
}

TEST_F(BuildingDamageTest, CaptureMovesPowerDrainStorageAndTheHarvester) {
    House& taker = Side(HouseId::kGoodGuy);
    House& loser = Side(HouseId::kBadGuy);
    Building* proc = Standing(BuildingId::kProc, HouseId::kBadGuy, 10, 10);
    Run(proc, 1);
    ASSERT_EQ(loser.PowerOutput(), 10);
    ASSERT_EQ(loser.PowerDrain(), 40);
    ASSERT_EQ(loser.Capacity(), 1000);
    Combatant* harvester = MakeUnit(harvester_type, HouseId::kBadGuy);
    CargoAttach(proc->cargo, harvester);
    // The mineral the loser can no longer store goes to the taker, up to what the taker can store
    // before the refinery's storage is his; the loser is not paid for it as well.
    loser.SetStored(600);
    const int32_t loser_credits = loser.Credits();
    taker.SetCapacity(400);
    EXPECT_FALSE(Standing(BuildingId::kGtwr, HouseId::kNeutral, 30, 30)
                     ->CaptureBy(HouseId::kGoodGuy));  // not capturable
    EXPECT_FALSE(proc->CaptureBy(HouseId::kBadGuy));
    EXPECT_TRUE(proc->CaptureBy(HouseId::kGoodGuy));
    EXPECT_EQ(proc->owner, HouseId::kGoodGuy);
    EXPECT_EQ(harvester->owner, HouseId::kGoodGuy);
    EXPECT_TRUE(proc->HasBuildingFlag(BuildingFlag::kForeign));
    EXPECT_EQ(loser.PowerOutput(), 0);
    EXPECT_EQ(loser.PowerDrain(), 0);
    EXPECT_EQ(loser.Capacity(), 0);
    EXPECT_EQ(loser.Stored(), 0);
    EXPECT_EQ(loser.Credits(), loser_credits);
    EXPECT_TRUE(loser.Has(HouseFlag::kStorageFull));
    EXPECT_EQ(taker.Stored(), 400);
    EXPECT_EQ(taker.PowerDrain(), 40);
    EXPECT_EQ(taker.Capacity(), 1400);
    EXPECT_EQ(Count("speech 24"), 1);
    Run(proc, 1);
    EXPECT_EQ(taker.PowerOutput(), 10);
    EXPECT_EQ(UnitPool.LiveCount(), 0);  // a captured refinery brings no harvester
}

// A factory building captured while it trains: what its old owner spent on the job comes back to him,
// once, and the taker gains nothing from it. The player's job runs in his side's production slot, which
// goes when his only barracks does; a computer side's in the building's own factory.
TEST_F(BuildingDamageTest, ACapturedFactoryRefundsTheSideThatPaidForItsJob) {
    const InfantryType* rifleman = InfantryTypeAt(0);
    ASSERT_NE(rifleman, nullptr);
    const int32_t spent = rifleman->Cost() / 2;
    const int32_t slot = ProductionSlotOf(2);
    struct Case {
        int32_t type;
        int32_t owner;
        bool own_factory;  // the job runs in the building's factory rather than the side's slot
    };
    for (const Case& c : {Case{BuildingId::kPyle, 0, false}, Case{BuildingId::kHand, 1, true}}) {
        SCOPED_TRACE(c.owner);
        House& loser = Side(HouseIdOf(c.owner));
        House& taker = Side(HouseIdOf(1 - c.owner));
        loser.SetCredits(1000);
        taker.SetCredits(500);
        Building* b = Standing(c.type, HouseIdOf(c.owner), 10 + 20 * c.owner, 10);
        Factory* job = AllocateFactory();
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(SetProductType(*job, &loser, rifleman));
        job->balance -= spent;
        if (c.own_factory) {
            b->factory = job;
        } else {
            loser.SetFactoryIndex(slot, FactoryPool.PoolIndexOf(job));
        }
        ASSERT_TRUE(b->CaptureBy(HouseIdOf(1 - c.owner)));
        EXPECT_EQ(b->factory, nullptr);
        EXPECT_EQ(loser.FactoryIndex(slot), -1);
        EXPECT_EQ(FactoryPool.LiveCount(), 0);
        EXPECT_EQ(loser.Credits(), 1000 + spent);
        EXPECT_EQ(taker.Credits(), 500);
    }
}

TEST_F(BuildingDamageTest, ComputerSellsADamagedBuildingItCannotRepair) {
    BuildLevel = 11;
    TestSides::SetMoney(HouseId::kBadGuy, 999);
    int32_t sold = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SeedRandomNumbers(seed);
        Building* b = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 10, 10);
        b->strength = 300;  // 192 / 256
        b->SetCombatFlag(CombatFlag::kAttacked, true);
        b->AI();
        sold += b->queued_mission == Mission::Selling ? 1 : 0;
        delete b;
    }
    EXPECT_GT(sold, 20);  // 11 in 51
    EXPECT_LT(sold, 70);
    Building* temple = Standing(BuildingId::kTmpl, HouseId::kBadGuy, 20, 20);
    temple->strength = 100;
    temple->SetCombatFlag(CombatFlag::kAttacked, true);
    for (int32_t i = 0; i < 50; ++i) temple->AI();
    EXPECT_NE(temple->queued_mission, Mission::Selling);
    TestSides::SetMoney(HouseId::kBadGuy, 1000);
    Building* rich = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 30, 30);
    rich->strength = 100;
    rich->AI();
    EXPECT_TRUE(rich->HasBuildingFlag(BuildingFlag::kRepairing));
}

// The people of a sold silo come out of its own cell, the one half a cell above its centre, not out
// of the cell above it (a wall, water or a cliff as often as not), and each is a survivor, not a civilian
// named by its type.
TEST_F(BuildingDamageTest, TheSurvivorsOfASoldSiloLeaveItsOwnCell) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandomNumbers(seed);
        Building* silo = Standing(BuildingId::kSilo, HouseId::kGoodGuy, 10, 10);
        ASSERT_NE(silo, nullptr);
        silo->Sell(1);
        silo->CommenceMission();
        silo->MissionSelling();
        ASSERT_EQ(silo->mission_status, 1);
        silo->MissionSelling();
        ASSERT_EQ(silo->mission_status, 2);
        ASSERT_EQ(InfantryPool.LiveCount(), 1);  // a price of 150 at 200 a survivor
        Infantry* man = InfantryPool.LiveObjectAt(0);
        EXPECT_EQ(CoordToCell(man->coord), CellXY(10, 10));
        EXPECT_TRUE(man->Type().IsCivilian());
        EXPECT_NE(man->infantry_flags & InfantryState::kSurvivor, 0u);
        EXPECT_FALSE(man->IsCivilianEvacuee());
        TakeSurvivors();
        silo->RemoveFromMap();
        delete silo;
    }
}
