#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/random.h"
#include "house_fixture.h"
#include "objects/anim.h"
#include "objects/damage.h"
#include "tests/support/front_end_entry.h"
#include "tests/support/pool_capacity.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/house_ai.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

namespace {

int32_t games_ended = 0;

class HouseAiTest : public HouseTest {
  protected:
    void SetUp() override {
        HouseTest::SetUp();
        games_ended = 0;
        SeedRandomNumbers(12345);
        ResetPlansState();
        SetFrontEndEntry(&FrontEndServices::end_multiplayer_game, [](bool) { ++games_ended; });
        ReadHouses("");
    }
    void TearDown() override {
        InstallFrontEndServices(NullFrontEndServices());
        ResetPlansState();
        HouseTest::TearDown();
    }

    // A team type of the side with the flags, its members one of each type given.
    static TeamType& NewTeamType(HouseId house, uint8_t flags,
                                 std::initializer_list<const CombatType*> members, uint8_t count = 1) {
        TeamType* type = AllocateTeamType();
        EXPECT_NE(type, nullptr);
        type->house = house;
        type->flags = flags;
        type->max_teams = 10;
        for (const CombatType* member : members) {
            type->members[type->member_count] = member;
            type->member_counts[type->member_count] = count;
            ++type->member_count;
        }
        return *type;
    }
};

TEST_F(HouseAiTest, AllowWinBlocksAWinButNotALoss) {
    House& player = *HouseAt(HouseId::kGoodGuy);
    SetPlayerHouse(&player);
    ScheduleWin(player);
    player.AddWinBlocker();
    GameFrame = 100;
    RunHouseAI(player);
    EXPECT_FALSE(GameWinFlag);
    EXPECT_TRUE(player.Has(HouseFlag::kWinScheduled));
    player.ReleaseWinBlocker();
    EXPECT_EQ(player.WinBlockers(), 0);
    RunHouseAI(player);
    EXPECT_TRUE(GameWinFlag);
    EXPECT_FALSE(GameLoseFlag);

    // Another side's loss is the player's win; its win the player's loss.
    GameWinFlag = false;
    House& enemy = *HouseAt(HouseId::kBadGuy);
    ScheduleLoss(enemy);
    for (int i = 0; i < 5; ++i) enemy.AddWinBlocker();
    GameFrame = 200;
    RunHouseAI(enemy);
    EXPECT_TRUE(GameWinFlag);
    ScheduleWin(enemy);
    for (int i = 0; i < 5; ++i) enemy.ReleaseWinBlocker();
    EXPECT_EQ(enemy.WinBlockers(), 0);
    GameFrame = 214;
    RunHouseAI(enemy);
    EXPECT_FALSE(GameLoseFlag);  // the 15-frame delay has not run out
    GameFrame = 215;
    RunHouseAI(enemy);
    EXPECT_TRUE(GameLoseFlag);
}

TEST_F(HouseAiTest, MultiplayerIgnoresScheduledWinsButSelfDestructs) {
    GameType = GameMode::Ipx;
    House& side = *HouseAt(HouseId::kMulti1);
    const UnitType& tank = *UnitTypeAt(UnitTypeId::kMediumTank);
    Make(tank, HouseId::kMulti1);
    Make(tank, HouseId::kMulti1, true);  // off the map: spared
    ScheduleWin(side);
    GameFrame = 100;
    RunHouseAI(side);
    EXPECT_TRUE(side.Has(HouseFlag::kWinScheduled));
    EXPECT_FALSE(GameWinFlag || GameLoseFlag);

    side.Set(HouseFlag::kWinScheduled, false);
    ScheduleHouseDestruction(side);
    GameFrame = 200;
    RunHouseAI(side);
    EXPECT_FALSE(side.Has(HouseFlag::kDestructScheduled));
    EXPECT_EQ(UnitPool.LiveCount(), 1);
}

TEST_F(HouseAiTest, StrikeWaveSizesByLevel) {
    struct Case {
        int32_t level, low, high;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{0, 1, 2}, Case{10, 2, 4}, Case{4, 2, 2}}) {
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) seen.insert(StrikeWaveSize(c.level));
        EXPECT_EQ(*seen.begin(), c.low) << c.level;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.level;
    }

    House& enemy = *HouseAt(HouseId::kBadGuy);
    NewTeamType(HouseId::kBadGuy, TeamTypeFlag::kAlertOnly, {});
    BuildLevel = 10;
    GameFrame = 5;
    RunHouseAI(enemy);
    EXPECT_EQ(TeamPool.LiveCount(), 0);  // not alerted
    enemy.Set(HouseFlag::kAlerted, true);
    RunHouseAI(enemy);
    const int32_t teams_made = TeamPool.LiveCount();
    EXPECT_GE(teams_made, 2);
    EXPECT_LE(teams_made, 4);
    EXPECT_EQ(enemy.Strike().start, 5);
    EXPECT_EQ(enemy.Strike().duration % 900, 0);
    EXPECT_GE(enemy.Strike().duration, 900 * 5);
    EXPECT_LE(enemy.Strike().duration, 900 * 20);
    RunHouseAI(enemy);
    EXPECT_EQ(TeamPool.LiveCount(), teams_made);  // the next wave waits
}

TEST_F(HouseAiTest, LowPowerWearStopsAtHalfStrength) {
    House& side = *HouseAt(HouseId::kBadGuy);
    const BuildingType& plant = *BuildingTypeAt(BuildingId::kAtwr);
    CombatObject* building = Make(plant, HouseId::kBadGuy);
    CombatObject* weak = Make(plant, HouseId::kBadGuy);
    side.SetPowerOutput(50);
    side.SetPowerDrain(100);
    const int32_t half = plant.max_strength / 2;
    weak->strength = static_cast<uint16_t>(half);
    // Each wear is one point of warhead 2 against the building's armour.
    const int32_t wear = ModifyDamage(1, 2, plant.armour, 0);
    ASSERT_GT(wear, 0);
    GameFrame = 900;
    RunHouseAI(side);
    EXPECT_EQ(building->strength, plant.max_strength - wear);
    EXPECT_EQ(weak->strength, half);
    for (int32_t step = 2; step <= 2 * plant.max_strength; ++step) {
        GameFrame = static_cast<uint32_t>(900 * step);
        RunHouseAI(side);
    }
    // Worn down to half strength (a health ratio of 128), and not one wear further.
    EXPECT_LE(building->HealthRatio(), 128);
    EXPECT_GT((building->strength + wear) * 256 / plant.max_strength, 128);
    EXPECT_EQ(weak->strength, half);

    side.SetPowerOutput(100);
    building->strength = static_cast<uint16_t>(plant.max_strength - 1);
    GameFrame += 900;
    RunHouseAI(side);
    EXPECT_EQ(building->strength, plant.max_strength - 1);
}

TEST_F(HouseAiTest, MultiplayerDefeatWhenNothingIsLeft) {
    GameType = GameMode::Ipx;
    PlayerCount = 2;
    House& side = *HouseAt(HouseId::kMulti1);
    CombatObject* last = Make(*UnitTypeAt(UnitTypeId::kMediumTank), HouseId::kMulti1, true);
    side.Census(CensusClass::Unit).acc_all = 1;
    GameFrame = 0;
    RunHouseAI(side);  // frame 0 never defeats
    EXPECT_FALSE(side.IsDefeated());
    GameFrame = 10;
    TakeCensus();
    RunHouseAI(side);
    EXPECT_FALSE(side.IsDefeated());  // a vehicle off the map still counts
    delete last;
    TakeCensus();
    RunHouseAI(side);
    EXPECT_TRUE(side.IsDefeated());
    EXPECT_EQ(games_ended, 1);  // only one multiplayer side is left
}

TEST_F(HouseAiTest, ComputerWeaponWithoutTargetKeepsItsCharge) {
    House& enemy = *HouseAt(HouseId::kBadGuy);
    Make(*BuildingTypeAt(BuildingId::kEye), HouseId::kBadGuy);
    // The blast is an animation on the map.
    GameRunning = true;
    const KeptPoolCapacity anim_capacity(AnimPool);
    ASSERT_TRUE(AnimPool.SetPoolCapacity(4));
    GameType = GameMode::Ipx;  // a computer side gets the ion cannon in multiplayer
    enemy.SetPowerOutput(100);
    TakeCensus();
    GameFrame = 1;
    RunHouseAI(enemy);
    ASSERT_TRUE(enemy.IonCannon().IsPresent());
    ForceChargeReady(enemy.IonCannon(), false);
    TakeCensus();
    RunHouseAI(enemy);
    EXPECT_EQ(AnimPool.LiveCount(), 0);
    EXPECT_TRUE(enemy.IonCannon().IsReady());

    CombatObject* cheap = Make(*BuildingTypeAt(BuildingId::kSilo), HouseId::kGoodGuy);
    CombatObject* dear = MakeAt(*BuildingTypeAt(BuildingId::kObli), HouseId::kGoodGuy, 10, 20);
    ASSERT_LT(cheap->Value(), dear->Value());
    TakeCensus();
    RunHouseAI(enemy);
    // The blast stands on the dearest building's cell, for the side that fired.
    ASSERT_EQ(AnimPool.LiveCount(), 1);
    EXPECT_EQ(CoordToCell(AnimPool.LiveObjectAt(0)->coord), CoordToCell(dear->CenterCoord()));
    EXPECT_EQ(AnimPool.LiveObjectAt(0)->owner, HouseId::kBadGuy);
    EXPECT_FALSE(enemy.IonCannon().IsReady());  // charging again
    // The pool is emptied before it takes its capacity back.
    AnimPool.ResetPool();
    GameRunning = false;
}

TEST_F(HouseAiTest, HumanNukeNeedsTempleAndPieces) {
    House& player = *HouseAt(HouseId::kBadGuy);
    SetPlayerHouse(&player);
    player.Set(HouseFlag::kHuman, true);
    player.SetPowerOutput(100);
    // The player's own objects count once discovered; the census is set here directly.
    HouseAt(HouseId::kGoodGuy)->Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(*HouseAt(HouseId::kGoodGuy));  // a computer side never gets it from a temple
    EXPECT_FALSE(HouseAt(HouseId::kGoodGuy)->NuclearMissile().IsPresent());

    player.Set(HouseFlag::kNukePiece2, false);
    player.Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(player);
    EXPECT_FALSE(player.NuclearMissile().IsPresent());
    player.Set(HouseFlag::kNukePiece2, true);
    player.Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(player);
    EXPECT_TRUE(player.NuclearMissile().IsPresent());
    EXPECT_TRUE(player.NuclearMissile().IsOneShot());
}

TEST_F(HouseAiTest, GrantedAirstrikeIsReadyAtOnce) {
    House& player = *HouseAt(HouseId::kGoodGuy);
    SetPlayerHouse(&player);
    player.Set(HouseFlag::kAirstrikeGranted, true);
    RunHouseAI(player);
    EXPECT_FALSE(player.Has(HouseFlag::kAirstrikeGranted));
    EXPECT_TRUE(player.Airstrike().IsReady());
    EXPECT_EQ(calls.back(), "speech 34");
}

TEST_F(HouseAiTest, PickAiProduction) {
    House& enemy = *HouseAt(HouseId::kBadGuy);
    const UnitType& light = *UnitTypeAt(UnitTypeId::kLightTank);
    const UnitType& dear = *UnitTypeAt(UnitTypeId::kFlameTank);
    ASSERT_LT(light.Cost(), dear.Cost());
    enemy.SetMaxUnit(150);
    enemy.SetCredits(dear.Cost());

    // A refinery and no harvester: a harvester first.
    enemy.Census(CensusClass::Building).on_map = CensusBit(7);
    EXPECT_EQ(PickAiProduction(enemy, 3), kHarvesterType);
    enemy.Census(CensusClass::Unit).all = CensusBit(kHarvesterType);

    // Single player: no weight without teams.
    EXPECT_EQ(PickAiProduction(enemy, 3), -1);
    // An autocreate team type asks for three of each.
    NewTeamType(HouseId::kBadGuy, TeamTypeFlag::kAutocreate, {&light, &dear}, 3);
    std::set<int32_t> picks;
    for (int i = 0; i < 50; ++i) picks.insert(PickAiProduction(enemy, 3));
    EXPECT_EQ(picks, (std::set<int32_t>{light.id, dear.id}));
    enemy.SetCredits(dear.Cost() - 1);  // only the light one is affordable
    EXPECT_EQ(PickAiProduction(enemy, 4), light.id);

    // A live vehicle of the side in no team and on a busy mission lowers its type's need.
    auto* busy = static_cast<MissionObject*>(Make(light, HouseId::kBadGuy));
    busy->mission = Mission::Attack;
    enemy.SetCredits(dear.Cost());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickAiProduction(enemy, 3), dear.id);

    enemy.SetLiveUnits(150);
    EXPECT_EQ(PickAiProduction(enemy, 3), -1);
    EXPECT_EQ(PickAiProduction(enemy, 5), -1);
    enemy.SetMaxBuilding(150);
    EXPECT_EQ(PickAiProduction(enemy, 7), -1);  // no base plan
}

TEST_F(HouseAiTest, ProductionSlots) {
    House& player = *HouseAt(HouseId::kGoodGuy);
    player.SetCredits(5000);
    player.SetPowerOutput(100);
    EXPECT_EQ(StartProduction(player, 1, 9), 2);
    EXPECT_EQ(HoldProduction(player, 3), 3);
    ASSERT_EQ(StartProduction(player, 1, 3), 0);
    EXPECT_GE(player.FactoryIndex(static_cast<int>(ProductionSlot::Vehicle)), 0);
    EXPECT_EQ(StartProduction(player, 1, 4), 3);  // running
    EXPECT_EQ(HoldProduction(player, 3), 0);
    EXPECT_EQ(StartProduction(player, 1, 3), 0);        // resumed
    EXPECT_EQ(PlaceFinishedObject(player, 100, 3), 1);  // nothing finished
    EXPECT_EQ(PlaceFinishedObject(player, 100, kSpecialItemKind), 1);
    GameRunning = true;
    EXPECT_EQ(CancelProduction(player, 3), 0);
    GameRunning = false;
    EXPECT_EQ(player.FactoryIndex(static_cast<int>(ProductionSlot::Vehicle)), -1);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    EXPECT_EQ(player.Credits(), 5000);
}

TEST_F(HouseAiTest, FiringAndDeletingASide) {
    House& player = *HouseAt(HouseId::kGoodGuy);
    SetPlayerHouse(&player);
    EXPECT_EQ(FireSpecialWeapon(player, 100, kNuclearMissile), 1);  // not ready
    EnableCharge(player.NuclearMissile(), true, false, false);
    ForceChargeReady(player.NuclearMissile(), false);
    EXPECT_EQ(FireSpecialWeapon(player, 100, kNuclearMissile), 0);  // no temple in single player
    EXPECT_TRUE(player.NuclearMissile().IsReady());

    BuildLevel = 13;
    EnableCharge(player.Airstrike(), false, false, false);
    ForceChargeReady(player.Airstrike(), false);
    EXPECT_EQ(FireSpecialWeapon(player, 5, kAirstrike), 1);
    EXPECT_FALSE(player.Airstrike().IsReady());
    EXPECT_TRUE(player.Airstrike().IsPresent());

    // A side's triggers and team types (with their teams) go with it; another side's stay.
    for (const HouseId house : {HouseId::kMulti3, HouseId::kMulti4}) {
        Trigger* trigger = AllocateTrigger();
        ASSERT_NE(trigger, nullptr);
        trigger->house = house;
        ASSERT_NE(CreateTeamFromType(&NewTeamType(house, 0, {})), nullptr);
    }
    const UnitType& tank = *UnitTypeAt(UnitTypeId::kMediumTank);
    Make(tank, HouseId::kMulti3);
    Make(*BuildingTypeAt(BuildingId::kFact), HouseId::kMulti3, true);
    Make(tank, HouseId::kMulti4);
    DeleteHouseAndAssets(HouseAt(HouseId::kMulti3));
    EXPECT_EQ(HouseAt(HouseId::kMulti3), nullptr);
    EXPECT_EQ(UnitPool.LiveCount(), 1);
    EXPECT_EQ(BuildingPool.LiveCount(), 0);
    ASSERT_EQ(TriggerPool.LiveCount(), 1);
    EXPECT_EQ(TriggerPool.LiveObjectAt(0)->house, HouseId::kMulti4);
    ASSERT_EQ(TeamTypePool.LiveCount(), 1);
    EXPECT_EQ(TeamTypePool.LiveObjectAt(0)->house, HouseId::kMulti4);
    ASSERT_EQ(TeamPool.LiveCount(), 1);
    EXPECT_EQ(TeamPool.LiveObjectAt(0)->house, HouseAt(HouseId::kMulti4));
}

}  // namespace

// The player's reminders of low power, of full storage and of a base under attack wait a pause that
// the game's speed scales: at the standard speed 4 the side's 1800 frames become 2880, so that they
// come as often in real time as at any other speed. The attacked pause also holds back the side's
// triggers of attack until it has run out.
TEST_F(HouseAiTest, RemindersWaitAPauseScaledByTheGameSpeed) {
    SetFrontEndEntry(&FrontEndServices::speed_scaled_delay, [](int32_t frames) { return frames * 8 / 5; });
    constexpr int32_t kPause = 2880;
    House& player = *HouseAt(HouseId::kGoodGuy);
    SetPlayerHouse(&player);
    player.Set(HouseFlag::kHuman, true);
    player.Census(CensusClass::Building).acc_all = CensusBit(BuildingId::kFact);
    player.SetPowerOutput(50);
    player.SetPowerDrain(100);
    player.SetCapacity(1000);
    player.SetStored(900);
    player.Set(HouseFlag::kStorageFull, true);
    GameFrame = 1000;
    calls.clear();
    RunHouseAI(player);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 15"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 39"), 1);
    EXPECT_EQ(player.LowPowerPause().Remaining(), kPause);
    EXPECT_EQ(player.StorageFullPause().Remaining(), kPause);

    AnnounceBaseAttacked(player);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 18"), 1);
    EXPECT_EQ(player.BaseAttackedPause().Remaining(), kPause);
    // 1800 frames on, every pause still runs: no reminder comes again.
    GameFrame += 1800;
    player.Census(CensusClass::Building).acc_all = CensusBit(BuildingId::kFact);
    player.Set(HouseFlag::kStorageFull, true);
    RunHouseAI(player);
    AnnounceBaseAttacked(player);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 15"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 39"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 18"), 1);
    // Once they have run out, each reminder comes again.
    GameFrame += kPause - 1800;
    player.Census(CensusClass::Building).acc_all = CensusBit(BuildingId::kFact);
    RunHouseAI(player);
    AnnounceBaseAttacked(player);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 15"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 39"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "speech 18"), 2);
}
