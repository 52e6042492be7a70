#include <gtest/gtest.h>

#include <set>

#include "core/random.h"
#include "house_fixture.h"
#include "world/game_session.h"
#include "world/house_ai.h"

namespace {

int32_t teams_made = 0;
int32_t games_ended = 0;
int dummy_team_type = 0;

class HouseAiTest : public HouseTest {
  protected:
    void SetUp() override {
        HouseTest::SetUp();
        teams_made = 0;
        games_ended = 0;
        SeedRandomNumbers(12345);
        HouseHooks.pick_team_type = [](House&, uint32_t, uint32_t, bool) -> void* {
            return &dummy_team_type;
        };
        HouseHooks.create_team = [](void*) { ++teams_made; };
        HouseHooks.end_multiplayer_game = [](bool) { ++games_ended; };
        ReadHouses("");
    }
};

TEST_F(HouseAiTest, AllowWinBlocksAWinButNotALoss) {
    House& player = *HouseAt(0);
    SetPlayerHouse(&player);
    ScheduleWin(player);
    player.win_blockers = 1;
    GameFrame = 100;
    RunHouseAI(player);
    EXPECT_FALSE(GameWinFlag);
    EXPECT_TRUE(player.Has(HouseFlag::kWinScheduled));
    player.win_blockers = 0;
    RunHouseAI(player);
    EXPECT_TRUE(GameWinFlag);
    EXPECT_FALSE(GameLoseFlag);

    // Another side's loss is the player's win; its win the player's loss.
    GameWinFlag = false;
    House& enemy = *HouseAt(1);
    ScheduleLoss(enemy);
    enemy.win_blockers = 5;
    GameFrame = 200;
    RunHouseAI(enemy);
    EXPECT_TRUE(GameWinFlag);
    ScheduleWin(enemy);
    enemy.win_blockers = 0;
    GameFrame = 214;
    RunHouseAI(enemy);
    EXPECT_FALSE(GameLoseFlag);  // the 15-frame delay has not run out
    GameFrame = 215;
    RunHouseAI(enemy);
    EXPECT_TRUE(GameLoseFlag);
}

TEST_F(HouseAiTest, MultiplayerIgnoresScheduledWinsButSelfDestructs) {
    GameType = GameMode::Ipx;
    House& side = *HouseAt(4);
    SideType tank(ObjectKind::UnitType, 1);
    Make(tank, 4);
    Make(tank, 4, true);  // off the map: spared
    ScheduleWin(side);
    GameFrame = 100;
    RunHouseAI(side);
    EXPECT_TRUE(side.Has(HouseFlag::kWinScheduled));
    EXPECT_FALSE(GameWinFlag || GameLoseFlag);

    side.flags &= ~HouseFlag::kWinScheduled;
    ScheduleHouseDestruction(side);
    GameFrame = 200;
    RunHouseAI(side);
    EXPECT_FALSE(side.Has(HouseFlag::kDestructScheduled));
    EXPECT_EQ(units_.LiveCount(), 1);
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

    House& enemy = *HouseAt(1);
    BuildLevel = 10;
    GameFrame = 5;
    RunHouseAI(enemy);
    EXPECT_EQ(teams_made, 0);  // not alerted
    enemy.Set(HouseFlag::kAlerted, true);
    RunHouseAI(enemy);
    EXPECT_GE(teams_made, 2);
    EXPECT_LE(teams_made, 4);
    EXPECT_EQ(enemy.strike.start, 5);
    EXPECT_EQ(enemy.strike.duration % 900, 0);
    EXPECT_GE(enemy.strike.duration, 900 * 5);
    EXPECT_LE(enemy.strike.duration, 900 * 20);
    const int32_t made = teams_made;
    RunHouseAI(enemy);
    EXPECT_EQ(teams_made, made);  // the next wave waits
}

TEST_F(HouseAiTest, LowPowerWearStopsAtHalfStrength) {
    House& side = *HouseAt(1);
    side.power_output = 50;
    side.power_drain = 100;
    SideType plant(ObjectKind::BuildingType, 2);
    SideObject* building = Make(plant, 1);
    SideObject* weak = Make(plant, 1);
    weak->strength = 128;
    std::vector<std::string> log;
    building->log = &log;
    weak->log = &log;
    for (int32_t step = 1; step <= 200; ++step) {
        GameFrame = static_cast<uint32_t>(900 * step);
        RunHouseAI(side);
    }
    EXPECT_EQ(building->strength, 128);
    EXPECT_EQ(weak->strength, 128);
    ASSERT_EQ(log.size(), 128u);
    EXPECT_EQ(log[0], "damage 1 warhead 2");

    side.power_output = 100;
    building->strength = 200;
    GameFrame += 900;
    RunHouseAI(side);
    EXPECT_EQ(building->strength, 200);
}

TEST_F(HouseAiTest, MultiplayerDefeatWhenNothingIsLeft) {
    GameType = GameMode::Ipx;
    PlayerCount = 2;
    House& side = *HouseAt(4);
    SideType tank(ObjectKind::UnitType, 1);
    SideObject* last = Make(tank, 4, true);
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
    House& enemy = *HouseAt(1);
    SideType eye(ObjectKind::BuildingType, 21);
    Make(eye, 1);
    static int32_t blasts = 0;
    static CellNumber blasted = 0;
    blasts = 0;
    HouseHooks.ion_blast = [](House&, CellNumber cell) {
        ++blasts;
        blasted = cell;
    };
    GameType = GameMode::Ipx;  // a computer side gets the ion cannon in multiplayer
    enemy.power_output = 100;
    TakeCensus();
    GameFrame = 1;
    RunHouseAI(enemy);
    ASSERT_TRUE(enemy.ion_cannon.IsPresent());
    ForceChargeReady(enemy.ion_cannon, false);
    TakeCensus();
    RunHouseAI(enemy);
    EXPECT_EQ(blasts, 0);
    EXPECT_TRUE(enemy.ion_cannon.IsReady());

    SideType yard(ObjectKind::BuildingType, 0);
    SideObject* cheap = Make(yard, 0);
    SideObject* dear = Make(yard, 0);
    cheap->value = 5;
    dear->value = 9;
    dear->coord = MakeCoord(10 * 256 + 128, 20 * 256 + 128);
    TakeCensus();
    RunHouseAI(enemy);
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(blasted, 20 * 64 + 10);
    EXPECT_FALSE(enemy.ion_cannon.IsReady());  // charging again
}

TEST_F(HouseAiTest, HumanNukeNeedsTempleAndPieces) {
    House& player = *HouseAt(1);
    SetPlayerHouse(&player);
    player.Set(HouseFlag::kHuman, true);
    player.power_output = 100;
    // The player's own objects count once discovered; the census is set here directly.
    HouseAt(0)->Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(*HouseAt(0));  // a computer side never gets it from a temple
    EXPECT_FALSE(HouseAt(0)->nuclear_missile.IsPresent());

    player.flags &= ~HouseFlag::kNukePiece2;
    player.Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(player);
    EXPECT_FALSE(player.nuclear_missile.IsPresent());
    player.Set(HouseFlag::kNukePiece2, true);
    player.Census(CensusClass::Building).acc_on_map = CensusBit(20);
    RunHouseAI(player);
    EXPECT_TRUE(player.nuclear_missile.IsPresent());
    EXPECT_TRUE(player.nuclear_missile.IsOneShot());
}

TEST_F(HouseAiTest, GrantedAirstrikeIsReadyAtOnce) {
    House& player = *HouseAt(0);
    SetPlayerHouse(&player);
    player.Set(HouseFlag::kAirstrikeGranted, true);
    RunHouseAI(player);
    EXPECT_FALSE(player.Has(HouseFlag::kAirstrikeGranted));
    EXPECT_TRUE(player.airstrike.IsReady());
    EXPECT_EQ(calls.back(), "speech 34");
}

TEST_F(HouseAiTest, PickAiProduction) {
    House& enemy = *HouseAt(1);
    SideType harvester(ObjectKind::UnitType, 10, 1400, 1);
    SideType light(ObjectKind::UnitType, 2, 300, 1);
    SideType heavy(ObjectKind::UnitType, 4, 900, 1);
    Register(harvester);
    Register(light);
    Register(heavy);
    enemy.max_unit = 150;
    enemy.credits = 1000;

    // A refinery and no harvester: a harvester first.
    enemy.Census(CensusClass::Building).on_map = CensusBit(7);
    EXPECT_EQ(PickAiProduction(enemy, 3), 10);
    enemy.Census(CensusClass::Unit).all = CensusBit(10);

    // Single player: no weight without teams.
    EXPECT_EQ(PickAiProduction(enemy, 3), -1);
    HouseHooks.team_needs = [](const House&, ObjectKind, int32_t* weights, int32_t) {
        weights[2] = 3;
        weights[4] = 3;
    };
    std::set<int32_t> picks;
    for (int i = 0; i < 50; ++i) picks.insert(PickAiProduction(enemy, 3));
    EXPECT_EQ(picks, (std::set<int32_t>{2, 4}));
    enemy.credits = 500;  // only the light one is affordable
    EXPECT_EQ(PickAiProduction(enemy, 4), 2);

    // A live vehicle of the side in no team and on a busy mission lowers its type's need.
    SideObject* busy = Make(light, 1);
    busy->mission = Mission::Attack;
    enemy.credits = 1000;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickAiProduction(enemy, 3), 4);

    enemy.live_units = 150;
    EXPECT_EQ(PickAiProduction(enemy, 3), -1);
    EXPECT_EQ(PickAiProduction(enemy, 5), -1);
    HouseHooks.next_base_plan_building = []() -> int32_t { return 7; };
    enemy.max_building = 150;
    EXPECT_EQ(PickAiProduction(enemy, 7), 7);
    enemy.live_buildings = 150;
    EXPECT_EQ(PickAiProduction(enemy, 8), -1);
}

TEST_F(HouseAiTest, ProductionSlots) {
    House& player = *HouseAt(0);
    SideType tank(ObjectKind::UnitType, 1, 500);
    Register(tank);
    player.credits = 5000;
    player.power_output = 100;
    EXPECT_EQ(StartProduction(player, 1, 9), 2);
    EXPECT_EQ(HoldProduction(player, 3), 3);
    ASSERT_EQ(StartProduction(player, 1, 3), 0);
    EXPECT_GE(player.slots[static_cast<int>(ProductionSlot::Vehicle)], 0);
    EXPECT_EQ(StartProduction(player, 1, 4), 3);  // running
    EXPECT_EQ(HoldProduction(player, 3), 0);
    EXPECT_EQ(StartProduction(player, 1, 3), 0);        // resumed
    EXPECT_EQ(PlaceFinishedObject(player, 100, 3), 1);  // nothing finished
    EXPECT_EQ(PlaceFinishedObject(player, 100, kSpecialItemKind), 1);
    GameRunning = true;
    EXPECT_EQ(CancelProduction(player, 3), 0);
    GameRunning = false;
    EXPECT_EQ(player.slots[static_cast<int>(ProductionSlot::Vehicle)], -1);
    EXPECT_EQ(units_.LiveCount(), 0);
    EXPECT_EQ(player.credits, 5000);
}

TEST_F(HouseAiTest, FiringAndDeletingASide) {
    House& player = *HouseAt(0);
    SetPlayerHouse(&player);
    EXPECT_EQ(FireSpecialWeapon(player, 100, kNuclearMissile), 1);  // not ready
    EnableCharge(player.nuclear_missile, true, false, false);
    ForceChargeReady(player.nuclear_missile, false);
    EXPECT_EQ(FireSpecialWeapon(player, 100, kNuclearMissile), 0);  // no temple in single player
    EXPECT_TRUE(player.nuclear_missile.IsReady());
    HouseHooks.launch_from_temple = [](House&, CellNumber) { return true; };
    EXPECT_EQ(FireSpecialWeapon(player, 100, kNuclearMissile), 1);
    EXPECT_EQ(player.nuke_cell, 100);
    EXPECT_FALSE(player.Has(HouseFlag::kNukePiece1));
    EXPECT_FALSE(player.nuclear_missile.IsPresent());  // one shot, used up

    static int32_t strike_size = 0;
    HouseHooks.create_airstrike = [](House&, int32_t count, CellNumber) { strike_size = count; };
    BuildLevel = 13;
    EnableCharge(player.airstrike, false, false, false);
    ForceChargeReady(player.airstrike, false);
    EXPECT_EQ(FireSpecialWeapon(player, 5, kAirstrike), 1);
    EXPECT_EQ(strike_size, 3);
    EXPECT_TRUE(player.airstrike.IsPresent());

    static int32_t deleted_lists = 0;
    HouseHooks.delete_house_triggers_and_teams = [](House&) { ++deleted_lists; };
    SideType tank(ObjectKind::UnitType, 1);
    SideType yard(ObjectKind::BuildingType, 0);
    Make(tank, 6);
    Make(yard, 6, true);
    Make(tank, 7);
    DeleteHouseAndAssets(HouseAt(6));
    EXPECT_EQ(HouseAt(6), nullptr);
    EXPECT_EQ(units_.LiveCount(), 1);
    EXPECT_EQ(buildings_.LiveCount(), 0);
    EXPECT_EQ(deleted_lists, 1);
}

}  // namespace
