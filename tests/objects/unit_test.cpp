/*
 * Tests vehicles from their type table through scenario loading, frame logic, movement checks,
 * drawing frames, damage, orders and radio to a battle of two sides. Tests built on the UnitTest
 * fixture place objects on a map, step them frame by frame and read the outcome from the pools,
 * the cells and a shared log. Callbacks append sounds, blasts and shakes to that log in the order
 * they happen. Pools, callbacks, queues and game settings are global, so tests that change them
 * mostly put them back before they end; draw lists are emptied before the object pools they point
 * into.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/anim_type.h"
#include "objects/bullet.h"
#include "objects/cargo_hold.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/objects_state.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/objects/queued_orders.h"
#include "tests/objects/real_team.h"
#include "tests/objects/unit_fixture.h"
#include "tests/support/named_trigger.h"
#include "world/cell.h"
#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// The type table

TEST(UnitTypeTable, NamesValuesAndDerivedRules) {
    // The lookup ignores case, and an unknown name gives -1 just as a null one does. STEG at 21 is
    // the last entry, so 22 and -1 are the nearest indices outside the table and give null.
    EXPECT_EQ(UnitTypeFromName("HTNK"), 0);
    EXPECT_EQ(UnitTypeFromName("mcv"), 16);
    EXPECT_EQ(UnitTypeFromName("STEG"), 21);
    EXPECT_EQ(UnitTypeFromName("TANK"), -1);
    EXPECT_EQ(UnitTypeFromName(nullptr), -1);
    EXPECT_EQ(UnitTypeAt(22), nullptr);
    EXPECT_EQ(UnitTypeAt(-1), nullptr);

    const UnitType& heavy = *UnitTypeAt(0);
    EXPECT_EQ(heavy.Kind(), ObjectKind::UnitType);
    EXPECT_EQ(heavy.max_strength, 600);
    EXPECT_EQ(heavy.primary, 11);
    EXPECT_EQ(heavy.secondary, 13);
    EXPECT_EQ(heavy.scenario_level, 13);
    EXPECT_EQ(heavy.tech_level, 5);
    EXPECT_EQ(heavy.target_value, 80);
    EXPECT_EQ(heavy.flags, 0x8C);
    EXPECT_EQ(heavy.combat_flags, 0x1F1);
    EXPECT_EQ(heavy.RepairStep(), 4);
    // (1500 / 150) * 102 + 128 = 1148, / 256 = 4.
    EXPECT_EQ(heavy.RepairCost(), 4);
    EXPECT_TRUE(heavy.HasOwnFlag(UnitOwnFlag::kCrusher));

    struct Case {
        const char* name;
        uint8_t object_flags;
        uint8_t movement;
        uint16_t own_flags;
        int32_t max_pips;
    };
    // The rows cover tracked, wheeled, floating and creature types, whose flag sets differ. Pips
    // appear only for the carriers, with 5, and the harvester, with 7; the other rows expect 0.
    const Case cases[] = {
        {"VICE", 0x9E, 1, UnitOwnFlag::kAnimated, 0},
        {"APC", 0x8C, 1, UnitOwnFlag::kGround | UnitOwnFlag::kCrusher | UnitOwnFlag::kBit8, 5},
        {"HARV", 0x8C, 3,
         UnitOwnFlag::kGround | UnitOwnFlag::kHarvester | UnitOwnFlag::kBit8 | UnitOwnFlag::kLarge, 7},
        {"MLRS", 0x8C, 1,
         UnitOwnFlag::kGround | UnitOwnFlag::kCrusher | UnitOwnFlag::kHullLauncher | UnitOwnFlag::kBit8 |
             UnitOwnFlag::kLarge,
         0},
        {"LST", 0xB0, 5, UnitOwnFlag::kWaterCraft | UnitOwnFlag::kLarge, 5},
        {"MHQ", 0x8C, 1, UnitOwnFlag::kRadarDish | UnitOwnFlag::kBit8, 0},
        {"BOAT", 0x9C, 6, UnitOwnFlag::kWaterCraft | UnitOwnFlag::kLarge, 0},
        {"STNK", 0x8E, 1,
         UnitOwnFlag::kGround | UnitOwnFlag::kCrusher | UnitOwnFlag::kBit8 | UnitOwnFlag::kCloakable, 0},
        {"BIKE", 0x8D, 3, UnitOwnFlag::kGround, 0},
        {"RAPT", 0x8F, 1, UnitOwnFlag::kCreature | UnitOwnFlag::kBiter | UnitOwnFlag::kLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name has to be in the table: a miss would give -1, for which UnitTypeAt returns the
        // null that is dereferenced here.
        const UnitType& type = *UnitTypeAt(UnitTypeFromName(c.name));
        EXPECT_EQ(type.flags, c.object_flags);
        EXPECT_EQ(type.movement, c.movement);
        EXPECT_EQ(type.own_flags, c.own_flags);
        EXPECT_EQ(type.MaxPips(), c.max_pips);
    }
}

TEST(UnitTypeTable, ShapeSizeDimensionsAndCellLists) {
    // A shape that failed to load still gives a size of 8.
    EXPECT_EQ(UnitShapeSize(nullptr), 8);
    const UnitType& tank = *UnitTypeAt(2);
    int32_t width = 0;
    int32_t height = 0;
    tank.Dimensions(width, height);
    // A quarter is taken off in whole numbers, so a shape size of 8 would give 8 - 2 = 6. The
    // gunboat below has fixed dimensions instead, with a width unlike its height.
    EXPECT_EQ(width, tank.shape_size - tank.shape_size / 4);
    EXPECT_EQ(height, width);
    const UnitType& boat = *UnitTypeAt(15);
    boat.Dimensions(width, height);
    EXPECT_EQ(width, 46);
    EXPECT_EQ(height, 18);
    // The entries are offsets from the vehicle's own cell: 0 is that cell, -1 the one to the west
    // and 1 the one to the east. The tank's list ends right after its first entry.
    const int16_t* cells = boat.OccupyCellList(false);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[1], -1);
    EXPECT_EQ(cells[2], 1);
    EXPECT_EQ(cells[3], kCellListEnd);
    EXPECT_EQ(tank.OccupyCellList(false)[1], kCellListEnd);
}

// ---------------------------------------------------------------------------------------------------
// The UNITS section

class UnitSectionTest : public UnitTest {
  protected:
    // Builds the text of a section with keys counted up from 0, so the position of a value in the
    // list is its key. Lines end in a carriage return and a line feed.
    static std::string Section(const std::vector<std::string>& values) {
        std::string text = "[UNITS]\r\n";
        for (size_t i = 0; i < values.size(); ++i) text += std::to_string(i) + "=" + values[i] + "\r\n";
        return text;
    }
};

TEST_F(UnitSectionTest, LinesOfTheSection) {
    // The trigger must exist before the section is read, since two of the lines refer to it by
    // name.
    const NamedTrigger alarm("alrm");
    ASSERT_NE(alarm.get(), nullptr);
    // Cell numbers are row * 64 + column, so this rock at column 10, row 30 is cell 30 * 64 + 10 =
    // 1930, the one named in the seventh line.
    Land(10, 30, 10, 30, LandType::Rock);
    const std::string text = Section({
        "GoodGuy,MTNK,256,1234,70,Hunt,None",      // facing rounded to an eighth
        "Nobody,MTNK,256,1300,0,Guard,None",       // no such side
        "GoodGuy,TANK,256,1301,0,Guard,None",      // no such type
        "GoodGuy,LTNK,128,1302,0,Guard,alrm",      // half strength, with a trigger
        "GoodGuy,LTNK,300,1303,0,Guard,None",      // clamped to full
        "GoodGuy,LTNK,-5,1304,0,Guard,None",       // clamped to nothing
        "GoodGuy,LTNK,256,1930,0,Guard,alrm",      // rock: deleted, the trigger keeps its count
        "GoodGuy,LTNK,99999999,1305,0,Guard,None"  // no overflow
    });
    ReadUnits(text.c_str());
    ASSERT_EQ(UnitPool.LiveCount(), 5);
    const Unit* first = UnitPool.LiveObjectAt(0);
    EXPECT_EQ(first->TypeIdOf(), 1);
    EXPECT_EQ(first->owner, HouseId::kGoodGuy);
    EXPECT_EQ(CoordToCell(first->coord), 1234);
    // An eighth of the circle is 32, and 70 lies nearer to 64 than to 96.
    EXPECT_EQ(first->facing.current, 64);
    EXPECT_EQ(first->strength, 400);
    EXPECT_EQ(first->GetMission(), Mission::Hunt);
    const Unit* second = UnitPool.LiveObjectAt(1);
    // Strength in the file is a fraction of 256: 128 * 300 / 256 = 150.
    EXPECT_EQ(second->strength, 150);
    EXPECT_EQ(second->trigger, alarm.get());
    EXPECT_EQ(UnitPool.LiveObjectAt(2)->strength, 300);
    EXPECT_EQ(UnitPool.LiveObjectAt(3)->strength, 0);
    // 99999999 * 300 does not fit in 32 bits, so a plain multiplication ahead of the clamp would
    // give a wrong strength here.
    EXPECT_EQ(UnitPool.LiveObjectAt(4)->strength, 300);
    // Two lines name the trigger, but the vehicle on rock was deleted, so only the second live
    // vehicle still holds it.
    EXPECT_EQ(alarm.holders(), 1);
    EXPECT_EQ(CellOf(10, 30).occupiers, nullptr);
}

TEST_F(UnitSectionTest, ComputerSidesOfAMultiplayerGameGoIdle) {
    GameType = GameMode::Ipx;
    ReadUnits(Section({"BadGuy,MTNK,256,1234,0,Guard,None", "GoodGuy,MTNK,256,1240,0,Guard,None",
                       "BadGuy,HARV,256,1250,0,Guard,None"})
                  .c_str());
    ASSERT_EQ(UnitPool.LiveCount(), 3);
    // All three lines say Guard. Once the missions are taken up, the BadGuy tank hunts on a timer,
    // the GoodGuy tank keeps its guard order and the BadGuy harvester goes to harvest.
    for (int32_t i = 0; i < 3; ++i) UnitPool.LiveObjectAt(i)->CommenceMission();
    EXPECT_EQ(UnitPool.LiveObjectAt(0)->GetMission(), Mission::TimedHunt);
    EXPECT_EQ(UnitPool.LiveObjectAt(1)->GetMission(), Mission::Guard);
    EXPECT_EQ(UnitPool.LiveObjectAt(2)->GetMission(), Mission::Harvest);
}

TEST_F(UnitSectionTest, TheGunboatFacesWestAndHunts) {
    // The whole of row 20 becomes water before reading, because the boat's cell 1310 is 20 * 64 +
    // 30, column 30 of that row.
    Land(0, 20, 63, 20, LandType::Water);
    ReadUnits(Section({"BadGuy,BOAT,256,1310,0,Guard,None"}).c_str());
    ASSERT_EQ(UnitPool.LiveCount(), 1);
    Unit* boat = UnitPool.LiveObjectAt(0);
    // The line gives facing 0 and Guard; both are replaced for this type. Current and desired
    // facing agree, so the boat does not start by turning.
    EXPECT_EQ(boat->facing.current, 192);
    EXPECT_EQ(boat->facing.desired, 192);
    boat->CommenceMission();
    EXPECT_EQ(boat->GetMission(), Mission::Hunt);
    // Column 0 of the same row: the boat heads straight for the west edge.
    EXPECT_EQ(boat->destination, CellToTarget(CellXY(0, 20)));
    EXPECT_TRUE(boat->IsArriving());
}

// ---------------------------------------------------------------------------------------------------
// Frame logic per type

TEST_F(UnitTest, RocketLauncherReloadsOneRoundEvery450FramesStandingAndHoldsWhileDriving) {
    Unit* mlrs = Place(UnitTypeId::kRocketLauncher, HouseId::kGoodGuy, 20, 20);
    ASSERT_EQ(mlrs->ammo, 2);
    mlrs->ammo = 0;  // both rounds fired
    // The countdown is set by hand because the ammunition was taken away directly, without a shot
    // being fired.
    mlrs->reload.Set(kLauncherReload);
    Run(mlrs, 449);
    EXPECT_EQ(mlrs->ammo, 0);
    Run(mlrs, 1);
    EXPECT_EQ(mlrs->ammo, 1);
    // With one round still missing, the countdown starts over at its full length.
    EXPECT_EQ(mlrs->reload.Remaining(), kLauncherReload);
    // Driving holds the countdown where it stands.
    mlrs->AssignDestination(CellToTarget(CellXY(26, 20)));
    // The drive does not begin at once, so frames are run until it does. The limit of 60 makes a
    // vehicle that stays put fail the assertion below instead of looping forever.
    for (int32_t frame = 0; frame < 60 && !mlrs->IsDriving(); ++frame) Run(mlrs, 1);
    ASSERT_TRUE(mlrs->IsDriving());
    const int32_t held = mlrs->reload.Remaining();
    int32_t driving_frames = 0;
    while (mlrs->IsDriving() && driving_frames < 2000) driving_frames += Run(mlrs, 1);
    // The drive has to be long for the next check to mean something: a countdown that kept running
    // would lose over 100 frames, while the check below allows a loss of 1.
    EXPECT_GT(driving_frames, 100);
    EXPECT_EQ(mlrs->ammo, 1);
    EXPECT_GE(mlrs->reload.Remaining(), held - 1);
    // At most one full reload time was left after the drive, so this many frames are enough for
    // the second round.
    Run(mlrs, kLauncherReload);
    EXPECT_EQ(mlrs->ammo, 2);
    // Two rounds are a full load, and two more reload times must not add a third.
    Run(mlrs, kLauncherReload * 2);
    EXPECT_EQ(mlrs->ammo, 2);
}

TEST_F(UnitTest, HeavyTankHealsToHalfStrengthAndTheMineralCreatureOnlyOnMineral) {
    Unit* heavy = Place(UnitTypeId::kHeavyTank, HouseId::kGoodGuy, 20, 20);
    heavy->strength = 100;
    // One point comes back in 16 frames.
    Run(heavy, 16);
    EXPECT_EQ(heavy->strength, 101);
    // 199 points are missing up to 300, and 400 steps of 16 frames are about twice what that
    // takes, so staying at 300 shows the limit and not a lack of time.
    Run(heavy, 16 * 400);
    EXPECT_EQ(heavy->strength, 300);  // 300 * 256 / 600 = 128: half, and no further

    Unit* off = Place(UnitTypeId::kMineralVehicle, HouseId::kGoodGuy, 30, 30);
    // Only the cell of the second creature gets mineral; apart from their cells the two are set up
    // alike.
    Mineral(40, 30, 5);
    Unit* on = Place(UnitTypeId::kMineralVehicle, HouseId::kGoodGuy, 40, 30);
    off->strength = 10;
    on->strength = 10;
    // Both are stepped by hand inside one loop, so the frame counter rises once for the two of
    // them. 200 steps could add 200 points to the 10, yet the one on mineral stops at 150.
    for (int32_t frame = 0; frame < 16 * 200; ++frame) {
        ++GameFrame;
        off->AI();
        on->AI();
    }
    EXPECT_EQ(off->strength, 10);
    EXPECT_EQ(on->strength, 150);
}

TEST_F(UnitTest, AVehicleOnGuardOutsideTheMapBoundsAndOutsideATeamRemovesItself) {
    // Column 0 lies outside the playable bounds, and no team is set for the tank.
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 0, 20);
    tank->AssignMission(Mission::Guard);
    tank->CommenceMission();
    Run(tank, 2);
    // The tank has deleted itself by now, so its pointer must not be used again; the pool and the
    // cell are asked instead.
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    EXPECT_EQ(CellOf(0, 20).occupiers, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Free neighbours, scattering and passability

TEST_F(UnitTest, PickFreeAdjacentCellScoresTheNeighbours) {
    Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kGoodGuy, 20, 20, 0);
    CellNumber cell = 0;
    // Facing north: reference 128 read as -128. South-west 160, west 64, south 28, north 0.
    EXPECT_EQ(apc->PickFreeAdjacentCell(nullptr, cell), 32);
    // The returned value does not tell the neighbours apart: it is 32 here for the south-west cell
    // and again further down for the west one. The chosen cell has to be read from the second
    // argument.
    EXPECT_EQ(cell, CellXY(19, 21));
    // Only the north neighbour open: its score is exactly 0, which gives nothing.
    Land(19, 19, 21, 21, LandType::Rock);
    CellOf(20, 20).land = LandType::Clear;
    CellOf(20, 19).land = LandType::Clear;
    // 128 together with cell 0 means that no neighbour was chosen; the cell from the earlier call
    // does not survive.
    EXPECT_EQ(apc->PickFreeAdjacentCell(nullptr, cell), 128);
    EXPECT_EQ(cell, 0);
    // West opens as well: 128 - 64 = 64 wins.
    CellOf(19, 20).land = LandType::Clear;
    EXPECT_EQ(apc->PickFreeAdjacentCell(nullptr, cell), 32);
    EXPECT_EQ(cell, CellXY(19, 20));
}

TEST_F(UnitTest, CanEnterCellByLandOverlayAndOccupier) {
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 20, 20);
    Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 30, 30);
    Unit* boat = Place(UnitTypeId::kGunboat, HouseId::kBadGuy, 40, 40);
    // Only the cell of this vehicle matters to the table below, so its pointer is not kept.
    Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 21, 21);  // a parked friend
    Unit* enemy = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 22, 22);
    CellOf(23, 23).land = LandType::Water;
    CellOf(24, 24).overlay = kOverlaySandbag;
    struct Case {
        const char* what;
        const Unit* unit;
        int32_t cell;
        PassResult result;
    };
    // Cell 4096 is 64 * 64, the first number past the last cell, 4095. The same enemy cell is
    // breakable for the armed tank but blocked for the unarmed harvester. The gunboat may enter
    // the corner although column 0 is out of bounds for the tank.
    const Case cases[] = {
        {"clear", tank, CellXY(25, 25), PassResult::Free},
        {"off the map", tank, 4096, PassResult::Blocked},
        {"outside the bounds", tank, CellXY(0, 25), PassResult::Blocked},
        {"water", tank, CellXY(23, 23), PassResult::Blocked},
        {"a parked friend", tank, CellXY(21, 21), PassResult::FriendParked},
        {"an enemy, armed", tank, CellXY(22, 22), PassResult::Breakable},
        {"an enemy, unarmed", harvester, CellXY(22, 22), PassResult::Blocked},
        {"a wall", tank, CellXY(24, 24), PassResult::Blocked},
        {"the gunboat anywhere on the map", boat, CellXY(0, 0), PassResult::Free},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit->CanEnterCell(static_cast<CellNumber>(c.cell), -1), c.result) << c.what;
    }
    // A cloaked enemy is a hidden enemy.
    enemy->cloak = CloakState::Cloaked;
    // Nothing but the cloak has changed since the table was run, and the answer goes from
    // breakable to hidden enemy.
    EXPECT_EQ(tank->CanEnterCell(CellXY(22, 22), -1), PassResult::HiddenEnemy);
    // While a scenario is set up the bounds do not hold.
    ScenarioSetupDepth = 1;
    EXPECT_EQ(tank->CanEnterCell(CellXY(0, 25), -1), PassResult::Free);
    // The depth is global and has to be back at 0, or the bounds would stay lifted for the checks
    // that follow.
    ScenarioSetupDepth = 0;
    // A unit that has not entered the playable map yet (a delivery placed outside it) may cross the
    // cells outside; so may one in transit.
    Unit* newcomer = CreateUnit(UnitTypeId::kLightTank, HouseId::kGoodGuy);
    ASSERT_NE(newcomer, nullptr);
    // This vehicle was created but not placed, unlike the tank, which was refused the same cell in
    // the table.
    EXPECT_EQ(newcomer->CanEnterCell(CellXY(0, 25), -1), PassResult::Free);
    tank->SetCombatFlag(CombatFlag::kArriving, true);
    EXPECT_EQ(tank->CanEnterCell(CellXY(0, 25), -1), PassResult::Free);
    tank->SetCombatFlag(CombatFlag::kArriving, false);
}

// ---------------------------------------------------------------------------------------------------
// Drawing frames

TEST_F(UnitTest, BodyAndTurretFrames) {
    // Searches the facing table backwards for the first of the 256 facings that maps to the wanted
    // one of 32 steps. The checks can then name a step without knowing where the table rounds.
    auto facing_of_frame = [](int32_t frame) {
        for (int32_t f = 0; f < 256; ++f)
            if (FacingToFrame32[static_cast<size_t>(f)] == frame) return static_cast<Facing>(f);
        return static_cast<Facing>(0);
    };
    const Facing h1 = facing_of_frame(1);
    const Facing h8 = facing_of_frame(8);
    const Facing h24 = facing_of_frame(24);

    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 10, 10);
    tank->facing = {h8, h8};
    tank->turret = {h24, h24};
    // Frames run against the facing steps: step 8 draws frame 32 - 8 = 24, and the turret's step
    // 24 draws 8, moved on by 32 to pass the hull frames. Step 0 stays at 0.
    EXPECT_EQ(tank->BodyFrame(), 24);
    EXPECT_EQ(tank->TurretFrame(), 8 + 32);
    tank->facing = {0, 0};
    EXPECT_EQ(tank->BodyFrame(), 0);

    // Harvesting in place: eight directions of four frames, 32 on; hull index 1 stays in the first.
    Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 12, 10);
    harvester->facing = {h1, h1};
    harvester->SetTrackedFlag(TrackedFlag::kHarvesting, true);
    // The six stages play the four frames forwards and back again.
    const int32_t offsets[6] = {0, 1, 2, 3, 2, 1};
    for (int32_t stage = 0; stage < 6; ++stage) {
        harvester->anim_stage.stage = static_cast<uint16_t>(stage);
        EXPECT_EQ(harvester->BodyFrame(), 32 + offsets[stage]) << stage;
    }
    harvester->facing = {h8, h8};
    harvester->anim_stage.stage = 0;
    // Step 8 of 32 is direction 2 of 8, which counts backwards as 8 - 2 = 6, so the frame is 32 +
    // 6 * 4 = 56.
    EXPECT_EQ(harvester->BodyFrame(), 32 + 6 * 4);
    EXPECT_EQ(harvester->TurretFrame(), -1);

    // The gunboat draws by its turret, 96 on when heading east, and darker frames when hurt.
    Unit* boat = Place(UnitTypeId::kGunboat, HouseId::kBadGuy, 14, 10, 64);
    boat->turret = {h24, h24};
    // The turret's step 24 gives 32 - 24 = 8. The hull adds only the 96 for heading east, which is
    // gone once it faces west at 192.
    EXPECT_EQ(boat->BodyFrame(), 8 + 96);
    boat->facing = {192, 192};
    EXPECT_EQ(boat->BodyFrame(), 8);
    boat->strength = 300;  // ratio 109
    // The ratio is strength on a scale where 256 is full: 109 is below half and moves the frame on
    // by 32, while 36 is below a quarter and moves it on by 64.
    EXPECT_EQ(boat->BodyFrame(), 8 + 32);
    boat->strength = 100;  // ratio 36
    EXPECT_EQ(boat->BodyFrame(), 8 + 64);
    EXPECT_EQ(boat->TurretFrame(), -1);

    // A creature facing east: d = (8 - 2) mod 8.
    Unit* rex = Place(UnitTypeId::kTyrannosaur, HouseId::kBadGuy, 16, 10, 64);
    EXPECT_EQ(rex->BodyFrame(), 6);
    rex->anim_stage.stage = 3;
    rex->SetMobileFlag(MobileFlag::kDriving, true);
    // Walking takes 8 frames per direction from frame 16 on: 16 + 6 * 8 + stage 3 = 67.
    EXPECT_EQ(rex->BodyFrame(), 3 + 16 + 48);
    rex->SetMobileFlag(MobileFlag::kDriving, false);
    rex->SetMobileFlag(MobileFlag::kBiting, true);
    // Biting uses the same 8 frames per direction but starts at 80: 80 + 48 + 3 = 131. The driving
    // flag is cleared first, so that only one of the two movements is set.
    EXPECT_EQ(rex->BodyFrame(), 6 * 8 + 3 + 80);
    Unit* tric = Place(UnitTypeId::kTriceratops, HouseId::kBadGuy, 18, 10, 64);
    tric->SetMobileFlag(MobileFlag::kBiting, true);
    // This creature has 12 biting frames per direction, so direction 6 at stage 0 gives 80 + 72 =
    // 152.
    EXPECT_EQ(tric->BodyFrame(), 6 * 12 + 80);

    // The carrier's ramp at 32 and 224.
    Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kGoodGuy, 20, 10, 32);
    apc->door.Open(2, 1);
    EXPECT_EQ(apc->BodyFrame(), 32);
    apc->facing = {224, 224};
    // The door moves on as the hull turns, so the expected 32 and 35 differ by facing and by door
    // step, not by one of them alone.
    apc->door.Update();
    EXPECT_EQ(apc->BodyFrame(), 35);

    // The rocket launcher's turret by rounds left, shifted by the mount offset of the hull.
    Unit* mlrs = Place(UnitTypeId::kRocketLauncher, HouseId::kGoodGuy, 22, 10);
    mlrs->facing = {h8, h8};
    mlrs->turret = {0, 0};
    // Each round gone moves the frame on by 32: 32 with two rounds, 64 with one and 96 with none.
    // The turret's step is 0 throughout and adds nothing.
    EXPECT_EQ(mlrs->TurretFrame(), 32);
    mlrs->ammo = 1;
    EXPECT_EQ(mlrs->TurretFrame(), 64);
    mlrs->ammo = 0;
    EXPECT_EQ(mlrs->TurretFrame(), 96);
    int32_t dx = 0;
    int32_t dy = 0;
    mlrs->TurretShift(dx, dy);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, -3);
    mlrs->SetCombatFlag(CombatFlag::kJustFired, true);
    mlrs->TurretShift(dx, dy);  // recoil of turret index 0 added
    // Recoil pushes against the way the turret points. Facing north, it adds one pixel downwards:
    // -3 + 1 = -2, and the sideways shift stays.
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, -2);

    // Artillery recoils with its hull; the jeep's turret sits 4 pixels higher.
    Unit* arty = Place(UnitTypeId::kArtillery, HouseId::kGoodGuy, 24, 10);
    arty->facing = {h8, h8};
    arty->BodyShift(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    arty->SetCombatFlag(CombatFlag::kJustFired, true);
    arty->BodyShift(dx, dy);
    // The hull points east, so its recoil is one pixel to the west.
    EXPECT_EQ(dx, -1);
    EXPECT_EQ(dy, 0);
    Unit* jeep = Place(UnitTypeId::kJeep, HouseId::kGoodGuy, 26, 10);
    jeep->TurretShift(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, -4);
}

// ---------------------------------------------------------------------------------------------------
// Damage and death

TEST_F(UnitTest, DeathByTypeAnimationsExplosionsShakesAndTheRadarVehicle) {
    // The blasts and sounds as they happen (a death animation plays its own sound); the animations left
    // on the map after each death.
    const int32_t anim_capacity = AnimPool.Capacity();
    ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    // The callback has no captures, so the log it writes to has to be reachable without one.
    // Damage and warhead make up the entry; the other arguments are ignored.
    WatchExplosions([](Coordinate, int32_t damage, GameObject*, int32_t warhead) {
        log.push_back("blast " + std::to_string(damage) + " " + std::to_string(warhead));
    });
    // Starting from the null services leaves the shake as the only front-end call that reaches the
    // log.
    FrontEndServices shaking = NullFrontEndServices();
    shaking.display_changed = [](DisplayChange change) {
        if (change.part == DisplayPart::Shake) log.push_back("shake " + std::to_string(change.detail));
    };
    InstallFrontEndServices(shaking);
    // The computer side whose end the radar vehicle's loss schedules.
    ResetHouseState();
    House* side = AllocateHouse(HouseId::kBadGuy);
    ASSERT_NE(side, nullptr);
    struct Case {
        const char* what;
        int32_t type;
        int32_t ammo;  // -2: as built
        std::vector<std::string> expected;
    };
    // A launcher with rounds aboard goes up in a blast of its own, as the flame tank does, while
    // an empty one dies with an animation and its sound. The entry for the scheduled end comes
    // last in its row because it is added after the animations are listed.
    const Case cases[] = {
        {"launcher with rounds left", UnitTypeId::kRocketLauncher, 2, {"sound 40", "blast 200 3", "anim 10"}},
        {"launcher without", UnitTypeId::kRocketLauncher, 0, {"sound 78", "anim 3"}},
        {"flame tank", UnitTypeId::kFlameTank, -2, {"sound 40", "blast 200 3", "anim 10"}},
        {"heavy tank", UnitTypeId::kHeavyTank, -2, {"sound 82", "shake 3", "anim 7"}},
        {"radar vehicle", UnitTypeId::kRadarVehicle, -2, {"sound 78", "anim 3", "end 1"}},
        {"creature", UnitTypeId::kTyrannosaur, -2, {"sound 107", "shake 3", "anim 74"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EmptyObjectLists();  // the last case's animations leave the draw layers with their pool
        ResetObjectsState();
        Unit* unit = Place(c.type, HouseId::kBadGuy, 30, 30);
        if (c.ammo != -2) unit->ammo = c.ammo;
        int32_t damage = 5000;
        // 5000 is far more than the strength of the types listed, so the first hit destroys the
        // vehicle whatever its armour takes off.
        EXPECT_EQ(unit->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
        EXPECT_EQ(UnitPool.LiveCount(), 0);
        // A survivor of the crew may stand in the cell, as leaving the vehicle depends on chance,
        // so either an empty cell or infantry at its head is right.
        EXPECT_EQ(CellOf(30, 30).occupiers == nullptr || CellOf(30, 30).occupiers->IsInfantry(), true);
        // Animations are read from the pool only now, so their entries follow all the blasts,
        // sounds and shakes in the log, whatever the real order was.
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i)
            log.push_back(
                "anim " +
                std::to_string(static_cast<const AnimType*>(AnimPool.LiveObjectAt(i)->TypeOf())->id));
        if (side->Has(HouseFlag::kDestructScheduled)) log.push_back("end 1");
        // Cleared for the next row, which would otherwise log an end it did not cause.
        side->Set(HouseFlag::kDestructScheduled, false);
        EXPECT_EQ(log, c.expected);
        while (InfantryPool.LiveCount() > 0) InfantryPool.LiveObjectAt(0)->Delete();
    }
    // The callbacks are taken out before the cleanup, and so they cannot reach into later tests.
    InstallFrontEndServices(NullFrontEndServices());
    WatchExplosions(nullptr);
    EmptyObjectLists();
    ResetObjectsState();
    if (anim_capacity == 0) AnimPool.ReleasePool();  // the tests after this one find the pool as it was
    ResetHouseState();
}

TEST_F(UnitTest, ACarrierDestroyedReleasesItsPassengersAndAHurtVehicleBurns) {
    // The carrier's death animation stands on the map and plays its sound.
    const int32_t anim_capacity = AnimPool.Capacity();
    ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    RecordAttachedAnims(
        [](const AttachedAnimCall& call) { log.push_back("attach " + std::to_string(call.type_id)); });
    Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kGoodGuy, 30, 30);
    // Passengers are created and attached directly, without ever being placed on the map.
    CargoAttach(apc->cargo, CreateInfantry(0, HouseId::kGoodGuy));
    CargoAttach(apc->cargo, CreateInfantry(0, HouseId::kGoodGuy));
    int32_t damage = 5000;
    apc->TakeDamage(damage, 0, 0, nullptr);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    ASSERT_EQ(InfantryPool.LiveCount(), 2);  // the passengers, and no crew beside them
    // Destroying the carrier sets both soldiers down on the map, in contrast to deleting it, which
    // takes the passengers along.
    for (int32_t i = 0; i < 2; ++i) EXPECT_FALSE(InfantryPool.LiveObjectAt(i)->IsOffMap());

    // The player hears of the loss.
    EXPECT_EQ(log, (std::vector<std::string>{"speech 30", "sound 78"}));
    // The passengers go, and the animations leave the draw layers before the objects' pools are emptied.
    while (InfantryPool.LiveCount() > 0) InfantryPool.LiveObjectAt(0)->Delete();
    EmptyObjectLists();
    ResetObjectsState();
    if (anim_capacity == 0) AnimPool.ReleasePool();
    // The carrier's entries are dropped, so what follows holds only what happens to the tank.
    log.clear();
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 20, 20);
    // Warhead 4 at the point of impact takes the whole damage from every armour.
    damage = 100;  // 200 of 300 left: above half
    tank->TakeDamage(damage, 0, 4, nullptr);
    EXPECT_TRUE(log.empty());
    // 200 - 60 leaves 140 of 300, below half, and now the fire is attached. The first hit stopped
    // at 200 and logged nothing.
    damage = 60;
    tank->TakeDamage(damage, 0, 4, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"attach 35"});

    // The gunboat hit by warhead 4 takes three times its strength.
    Unit* boat = Place(UnitTypeId::kGunboat, HouseId::kBadGuy, 40, 40);
    damage = 1;
    // A single point of damage is enough, since the amount is replaced by three times the boat's
    // strength.
    EXPECT_EQ(boat->TakeDamage(damage, 0, 4, nullptr), DamageResult::Destroyed);
}

// The passengers deleted with their carrier leave their team, though they are off the map.
TEST_F(UnitTest, PassengersDeletedWithTheirCarrierLeaveTheirTeam) {
    RealTeam team(HouseId::kBadGuy, {InfantryTypeAt(0)});
    ASSERT_NE(team.get(), nullptr);
    Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kBadGuy, 30, 30);
    for (int32_t i = 0; i < 2; ++i) {
        Infantry* soldier = CreateInfantry(0, HouseId::kBadGuy);
        // The soldiers join the team before they go aboard, so each is a team member and cargo at
        // the same time when the carrier is deleted.
        ASSERT_TRUE(team.Join(soldier));
        CargoAttach(apc->cargo, soldier);
    }
    EXPECT_EQ(team->member_count, 2);
    // Delete removes the carrier together with its cargo, and each passenger has to be unlinked
    // from the team, or the team would keep pointers to freed objects.
    apc->Delete();
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
    EXPECT_EQ(team->member_count, 0);
    EXPECT_EQ(team->first_member, nullptr);
}

TEST_F(UnitTest, AVehiclePassengerGoesWithItsCarrier) {
    Unit* craft = Place(UnitTypeId::kLandingCraft, HouseId::kBadGuy, 30, 30);
    CargoAttach(craft->cargo, CreateUnit(UnitTypeId::kLightTank, HouseId::kBadGuy));
    CargoAttach(craft->cargo, CreateInfantry(0, HouseId::kBadGuy));
    // The two units are the craft and the tank inside it: a passenger counts as live in its pool
    // while it is carried.
    ASSERT_EQ(UnitPool.LiveCount(), 2);
    craft->Delete();
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
}

// A crewed vehicle destroyed lets one of its crew out half the time: a soldier from an armed
// vehicle, a civilian named a survivor from an unarmed one, with up to half its type's strength,
// sent hunting for a computer's side only, and selected where the vehicle was.
TEST_F(UnitTest, ADestroyedVehicleLetsOutOneOfItsCrew) {
    struct Case {
        const char* what;
        int32_t type;
        HouseId house;
        bool selected;
        // The infantry type expected: 0 is the soldier, 7 the civilian.
        int32_t soldier;
        bool survivor;
        bool hunts;
    };
    const Case cases[] = {
        {"computer's tank", UnitTypeId::kLightTank, HouseId::kBadGuy, false, 0, false, true},
        {"player's selected tank", UnitTypeId::kLightTank, HouseId::kGoodGuy, true, 0, false, false},
        {"player's harvester", UnitTypeId::kHarvester, HouseId::kGoodGuy, false, 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Infantry* soldier = nullptr;
        // Whether someone gets out is a matter of chance, so the vehicle is destroyed again with a
        // new seed until a soldier appears. The seeds are fixed and the result repeats from run to
        // run. At even odds, 20 misses in a row would come about once in a million.
        for (uint32_t seed = 1; seed <= 20 && soldier == nullptr; ++seed) {
            // Clears away what the last attempt or row left, draw lists first, then the objects.
            EmptyObjectLists();
            ResetObjectsState();
            SeedRandomNumbers(seed);
            Unit* unit = Place(c.type, c.house, 30, 30);
            // Selected before the hit, since the selection is expected to pass from the vehicle to
            // the survivor.
            if (c.selected) unit->Select(VoiceReply::Silent);
            int32_t damage = 5000;
            ASSERT_EQ(unit->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
            ASSERT_EQ(UnitPool.LiveCount(), 0);
            // A vehicle lets out one person at most, never several.
            ASSERT_LE(InfantryPool.LiveCount(), 1);
            if (InfantryPool.LiveCount() == 1) soldier = InfantryPool.LiveObjectAt(0);
        }
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->Type().id, c.soldier);
        EXPECT_EQ(soldier->Owner(), c.house);
        EXPECT_EQ((soldier->infantry_flags & InfantryState::kSurvivor) != 0, c.survivor);
        EXPECT_GE(soldier->strength, 5);
        // Half is rounded down in whole numbers, and the check above sets a floor of 5.
        EXPECT_LE(soldier->strength, soldier->Type().max_strength / 2);
        EXPECT_FALSE(soldier->IsOffMap());
        // The mission is still queued, as the soldier has not been stepped since it appeared.
        EXPECT_EQ(soldier->queued_mission == Mission::Hunt, c.hunts);
        EXPECT_EQ(soldier->IsSelected(), c.selected);
        soldier->Delete();
    }
    EmptyObjectLists();
    ResetObjectsState();
}

// ---------------------------------------------------------------------------------------------------
// Orders and radio

TEST_F(UnitTest, AGroupOrderThisVehicleCannotCarryOutBecomesItsOwn) {
    // Orders left in the queues by other tests would show up in the list compared below.
    ResetEventQueues();
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 20, 20);
    Unit* enemy = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 25, 20);
    // The vehicle's own action on this target is to attack, which is what the group's capture
    // order is turned into.
    ASSERT_EQ(tank->ActionOnObject(enemy), MouseAction::kAttack);
    tank->CommandOnObject(MouseAction::kCapture, enemy,
                          VoiceReply::Silent);  // a capture order to the group: attack
    tank->CommandOnObject(MouseAction::kEnter, enemy, VoiceReply::Silent);        // enter: move
    tank->CommandOnObject(MouseAction::kAreaGuard, enemy, VoiceReply::Silent);  // anything else: nothing
    tank->CommandOnObject(MouseAction::kAttack, enemy, VoiceReply::Silent);     // its own action stands
    std::vector<Mission> ordered;
    for (const QueuedOrder& order : QueuedOrders()) ordered.push_back(order.mission);
    // Four commands give three orders: the area guard order is dropped without an entry, and the
    // rest keep the sequence in which they were given.
    EXPECT_EQ(ordered, (std::vector<Mission>{Mission::Attack, Mission::Move, Mission::Attack}));
    ResetEventQueues();
}

TEST_F(UnitTest, ACarrierTakesPassengersOfItsSideWhileItHasRoom) {
    Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kGoodGuy, 20, 20);
    Unit* stranger = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 22, 20);
    Unit* friendly = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 24, 20);
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 26, 20);
    // The three refusals that follow differ in their reason: a sender from another side, a
    // receiver that carries nobody, and a carrier that is full.
    EXPECT_EQ(apc->ReceiveRadio(friendly, RadioMessage::MayIBecomePassenger, nullptr), RadioMessage::Roger);
    EXPECT_EQ(apc->ReceiveRadio(stranger, RadioMessage::MayIBecomePassenger, nullptr),
              RadioMessage::UnableToComply);
    EXPECT_EQ(tank->ReceiveRadio(friendly, RadioMessage::MayIBecomePassenger, nullptr),
              RadioMessage::UnableToComply);
    // Five is the carrier's full load, the same number the type table gives for its pips.
    for (int32_t i = 0; i < 5; ++i) CargoAttach(apc->cargo, CreateInfantry(0, HouseId::kGoodGuy));
    EXPECT_EQ(apc->ReceiveRadio(friendly, RadioMessage::MayIBecomePassenger, nullptr),
              RadioMessage::UnableToComply);
    // The fifth passenger aboard closes the door.
    apc->door.Open(2, 1);
    apc->door.Update();
    // The door has to be fully open first, or the change to closing would not prove that the
    // message caused it.
    ASSERT_EQ(apc->door.state, DoorAnimator::kOpen);
    // The five soldiers attached above are already the full load when this message arrives, and
    // the sender is told to attach itself.
    EXPECT_EQ(apc->ReceiveRadio(friendly, RadioMessage::ImAPassenger, nullptr),
              RadioMessage::AttachToTransport);
    EXPECT_EQ(apc->door.state, DoorAnimator::kClosing);
    EXPECT_EQ(apc->PipCount(), 5);
}

// ---------------------------------------------------------------------------------------------------
// A battle

// Two sides of hunting vehicles with real projectiles, explosions and crew survivors, run for a while:
// every live vehicle stays listed in the cell it stands in, and destroyed ones leave their cells.
TEST_F(UnitTest, ABattleOfHuntingVehiclesKeepsTheMapConsistent) {
    ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
    ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    GameType = GameMode::Ipx;
    // Ten vehicles a side run through these five types twice, so both sides start with equal
    // forces.
    const int32_t types[] = {UnitTypeId::kLightTank, UnitTypeId::kFlameTank, UnitTypeId::kJeep,
                             UnitTypeId::kArtillery, UnitTypeId::kRocketLauncher};
    for (int32_t side = 1; side <= 2; ++side) {
        for (int32_t i = 0; i < 10; ++i) {
            // The lines stand eight rows apart, in rows 20 and 28, with every second column taken
            // from 20 to 38. The upper one faces south and the lower one north, towards each
            // other.
            Unit* unit =
                Place(types[i % 5], HouseIdOf(side), 20 + i * 2, side == 1 ? 20 : 28, side == 1 ? 128 : 0);
            unit->AssignMission(Mission::Hunt);
        }
    }
    // Steps each object of a pool while objects may appear or vanish. The count is read afresh
    // each time, and the index moves on only if the pool has not shrunk; after a removal another
    // object may have moved into this slot and would be skipped.
    auto step = [](auto& pool) {
        for (int32_t i = 0; i < pool.LiveCount();) {
            const int32_t before = pool.LiveCount();
            pool.LiveObjectAt(i)->AI();
            if (pool.LiveCount() >= before) ++i;
        }
    };
    for (int32_t frame = 0; frame < 1500; ++frame) {
        // The counter goes up once per frame, before the four pools are stepped one after another.
        ++GameFrame;
        step(UnitPool);
        step(InfantryPool);
        step(BulletPool);
        step(AnimPool);
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
            const Unit* unit = UnitPool.LiveObjectAt(i);
            // A vehicle off the map is listed in no cell, so the check does not apply to it.
            if (unit->IsOffMap()) continue;
            bool listed = false;
            for (GameObject* o = map_.CellAt(CoordToCell(unit->coord)).occupiers; o != nullptr; o = o->next)
                listed |= o == unit;
            ASSERT_TRUE(listed) << "frame " << frame << " vehicle " << i << " type " << unit->TypeIdOf();
        }
    }
    // Twenty vehicles started, so a smaller count proves that at least one was destroyed and the
    // consistency checks saw removals.
    EXPECT_LT(UnitPool.LiveCount(), 20);  // the battle was fought
    // The check in the loop shows that live vehicles are listed. This one looks the other way: if
    // a destroyed vehicle were still in a cell, or a live one listed twice, the total would exceed
    // the live count.
    int32_t listed = 0;
    for (CellNumber cell = 0; cell < 4096; ++cell)
        for (GameObject* o = map_.CellAt(cell).occupiers; o != nullptr; o = o->next)
            listed += o->Kind() == ObjectKind::Unit ? 1 : 0;
    EXPECT_EQ(listed, UnitPool.LiveCount());
    BulletPool.ResetPool();
    AnimPool.ResetPool();
}

// ---------------------------------------------------------------------------------------------------
// Voices

TEST_F(UnitTest, VoicesDrawFromTheirOwnGenerator) {
    // The callback below captures nothing, so the list must be static. A static list outlives the
    // test, hence the clear before use.
    static std::vector<int32_t> voices;
    voices.clear();
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind != GameSoundKind::Voice) return;
        voices.push_back(call.id);
        EXPECT_EQ(call.variation, -1);  // the first slot of the pool
    });
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 10, 10);
    // Seeds, lets the tank speak 20 times, then draws once from the table and once from the
    // library generator. Seeding again and drawing without any speech must give the same two
    // numbers; a voice that used either generator would have shifted them.
    SeedRandomNumbers(99);
    for (int32_t i = 0; i < 20; ++i) tank->VoiceSelect();
    const int32_t table_after = TableRandomPick(0, 255);
    const int32_t library_after = RandomBetween(0, 32767);
    SeedRandomNumbers(99);
    EXPECT_EQ(TableRandomPick(0, 255), table_after);
    EXPECT_EQ(RandomBetween(0, 32767), library_after);
    ASSERT_EQ(voices.size(), 20u);
    // Which reply comes up is left to chance, so only membership in the tank's set of four is
    // checked.
    for (const int32_t effect : voices) {
        EXPECT_TRUE(effect == 31 || effect == 30 || effect == 32 || effect == 21) << effect;
    }
    // Selecting and ordering answer only when asked to.
    const struct {
        VoiceReply reply;
        // A spoken reply counts twice, once for the selection and once for the order.
        size_t replies;
    } rows[] = {{VoiceReply::Silent, 0}, {VoiceReply::Spoken, 2}};
    for (const auto& row : rows) {
        voices.clear();
        EXPECT_TRUE(tank->Select(row.reply));
        EXPECT_TRUE(tank->OrderMission(Mission::Move, kNoTarget, tank->AsTarget(), row.reply));
        // The next row selects the same tank again and expects success, so it has to start
        // unselected.
        tank->Unselect();
        EXPECT_EQ(voices.size(), row.replies) << "spoken " << (row.reply == VoiceReply::Spoken);
    }
    // The accepted orders leave entries in the outgoing list, which is global and must be emptied
    // for later tests.
    OutgoingEventList.Reset();
    RecordGameSounds(nullptr);
}

}  // namespace
