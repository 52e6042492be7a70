/*
 * Steps special vehicles through their missions on the small world UnitTest builds: harvesting,
 * unloading passengers by land and at the shore, deploying into a construction yard, and going
 * idle. A typical test places a vehicle, assigns a mission, calls CommenceMission to make it
 * current and then runs frames until the status, cargo or pools show the result. Missions advance
 * through mission_status and pause on mission_timer, so the checks depend on exact frame counts.
 * When a mission ends by ordering another, CommenceMission is called again before the new one is
 * read. Fake refineries and passengers live in pools of their own, which their fixtures empty
 * before the base teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/cargo_hold.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/unit_fixture.h"
#include "world/cell.h"
#include "world/game_state.h"

namespace {

// A refinery that takes a harvester in when asked, unless told to refuse; while refusing it still
// answers a search made with the setup counter raised.
class FakeRefinery : public Combatant {
  public:
    FakeRefinery(const FakeCombatType* type, HouseId owner) : Combatant(type, owner) {}
    // Overrides just the two messages that decide admission and leaves the rest to Combatant.
    // ComeIn is intercepted only while refusing, so a willing refinery runs the normal handling
    // for it.
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override {
        if (message == RadioMessage::MayIBecomePassenger) {
            // The || binds before the ?:, so a refusing refinery still says Roger while the setup
            // counter is above zero. That lets a harvester find it in a search and then be turned
            // down when it asks in earnest.
            return !refuse || ScenarioSetupDepth > 0 ? RadioMessage::Roger : RadioMessage::UnableToComply;
        }
        if (message == RadioMessage::ComeIn && refuse) return RadioMessage::UnableToComply;
        return Combatant::ReceiveRadio(from, message, parameter);
    }
    bool refuse = false;
};

// Adds what a harvester needs to complete its cycle: a census entry that says its side owns a
// refinery, a mapped map to search for mineral, and a pool for the fake refineries.
class HarvestTest : public UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(refineries_.SetPoolCapacity(4));
        // Every side's census holds a refinery (building type 7).
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral})
            TestSides::Side(id).Census(CensusClass::Building).all |= CensusBit(7);
        // The player has mapped the whole map: his harvesters look for mineral everywhere.
        for (int32_t cell = 0; cell < kMapCellCount; ++cell)
            map_.CellAt(static_cast<CellNumber>(cell)).flags |= kCellMapped;
    }
    void TearDown() override {
        // The refineries go first, while the map and side state that the base teardown clears
        // still stand.
        refineries_.ResetPool();
        UnitTest::TearDown();
    }
    FakeRefinery* Refinery(HouseId house, int32_t column, int32_t row) {
        // Built in place in pool memory, so the pool owns it and the returned pointer must not be
        // deleted. It is valid until TearDown resets the pool.
        auto* refinery = ::new (refineries_.AllocateFromPool()) FakeRefinery(&refinery_type_, house);
        // The counter is raised for this one placement and lowered again straight after. Left
        // raised, it would affect later placements in the same test.
        ++ForcedPlacement;
        EXPECT_TRUE(refinery->PlaceOnMap(CellToCoord(CellXY(column, row)), 0));
        --ForcedPlacement;
        return refinery;
    }
    // Runs until the harvester's mission status is `status`; the frames it took, -1 when it never was.
    static int32_t RunUntilStatus(Unit* unit, int32_t status, int32_t frames) {
        // The status is tested before each frame, so a harvester already there returns 0. A status
        // first reached by the last permitted frame is not seen and gives -1.
        for (int32_t frame = 0; frame < frames; ++frame) {
            if (unit->mission_status == status) return frame;
            Run(unit, 1);
        }
        return -1;
    }

    // Declared before the pool and therefore destroyed after it, because the refineries are built
    // with a pointer to this type.
    FakeCombatType refinery_type_{ObjectKind::Building, 7, kNoWeapon};
    TypedPool<FakeRefinery> refineries_{TargetKind::Building};
};

// FindMineral returns true only when the harvester already stands on mineral. When it finds some
// elsewhere it sets the destination and returns false, so the destination has to be checked as
// well as the result.
TEST_F(HarvestTest, FindMineralSearchesRingByRingInItsOrder) {
    Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 20, 20);
    // Both lie in ring 2; (18, 22) is met first (j = -2, the row below).
    Mineral(22, 18, 5);
    Mineral(18, 22, 5);
    EXPECT_FALSE(harvester->FindMineral());
    EXPECT_EQ(harvester->destination, CellToTarget(CellXY(18, 22)));
    // With a destination it reports false at once and changes nothing.
    EXPECT_FALSE(harvester->FindMineral());
    EXPECT_EQ(harvester->destination, CellToTarget(CellXY(18, 22)));
    // Cleared by hand, because a remaining destination would make the next call return before it
    // searches.
    harvester->destination = kNoTarget;
    // Ring 1 comes before ring 2; standing on mineral reports true.
    Mineral(21, 21, 5);
    EXPECT_FALSE(harvester->FindMineral());
    EXPECT_EQ(harvester->destination, CellToTarget(CellXY(21, 21)));
    harvester->destination = kNoTarget;
    Mineral(20, 20, 5);
    EXPECT_TRUE(harvester->FindMineral());
    EXPECT_EQ(harvester->destination, kNoTarget);
}

// From column 20, mineral in column 51 is 31 rings away and is found, while column 52 is ring 32
// and is not. The failed search goes to status 4 and waits 225 frames before the harvester gives
// up and guards.
TEST_F(HarvestTest, MineralBeyondThirtyOneRingsIsNotFoundAndTheHarvesterGuards) {
    struct Case {
        int32_t column;
        bool found;
    };
    for (const Case c : {Case{51, true}, Case{52, false}}) {
        SCOPED_TRACE(c.column);
        Mineral(c.column, 20, 5);
        Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 20, 20);
        harvester->AssignMission(Mission::Harvest);
        harvester->CommenceMission();
        Run(harvester, 1);
        if (c.found) {
            EXPECT_EQ(harvester->destination, CellToTarget(CellXY(c.column, 20)));
            EXPECT_EQ(harvester->mission_status, 0);
            EXPECT_EQ(harvester->mission_timer.Remaining(), 15);
        } else {
            EXPECT_EQ(harvester->destination, kNoTarget);
            EXPECT_EQ(harvester->mission_status, 4);
            EXPECT_EQ(harvester->mission_timer.Remaining(), 225);
            Run(harvester, 225);
            harvester->CommenceMission();
            EXPECT_EQ(harvester->GetMission(), Mission::Guard);
        }
        harvester->Delete();
        // Blanks the cell so that the mineral of the first case is not there for the second, which
        // expects to find none.
        CellOf(c.column, 20) = Cell{};
    }
}

// Nine cells at 11 bales each hold 99, well over the 28 of a full load, so the harvester fills up
// without running out of mineral. A load of 28 comes as 6 + 5, 6 + 5 and a final 6 from a third
// cell.
TEST_F(HarvestTest, ACycleLooksHarvestsInFifteenFrameStepsAndCallsTheRefinery) {
    for (int32_t row = 19; row <= 21; ++row)
        for (int32_t column = 24; column <= 26; ++column) Mineral(column, row, 11);
    FakeRefinery* refinery = Refinery(HouseId::kGoodGuy, 10, 20);
    Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 20, 20);
    harvester->AssignMission(Mission::Harvest);
    harvester->CommenceMission();
    ASSERT_GE(RunUntilStatus(harvester, 1, 400), 0);
    // It drives to the nearest mineral first and harvests there.
    std::vector<int32_t> steps;
    std::vector<int32_t> loads;
    uint32_t last = GameFrame;
    int32_t load = harvester->load;
    for (int32_t frame = 0; frame < 3000 && harvester->mission_status == 1; ++frame) {
        Run(harvester, 1);
        // Records a step only when the load changes. The first interval also includes the time
        // before the first bite, which is why the 15 frames are checked on the second.
        if (harvester->load != load) {
            steps.push_back(static_cast<int32_t>(GameFrame - last));
            loads.push_back(harvester->load - load);
            last = GameFrame;
            load = harvester->load;
        }
    }
    ASSERT_EQ(harvester->mission_status, 2);
    EXPECT_EQ(harvester->load, kHarvesterCapacity);
    EXPECT_EQ(harvester->PipCount(), 7);
    // On leaving for the refinery it remembers the cell where it stopped harvesting.
    EXPECT_EQ(harvester->home_target, CellToTarget(CoordToCell(harvester->coord)));
    // The first cell gives 6 bales (stage 11: 11 mod 6 + 1), then its last 5.
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[0], 6);
    EXPECT_EQ(loads[1], 5);
    EXPECT_EQ(steps[1], 15);
    // Deliver: the refinery says Roger, then the harvester enters it.
    Run(harvester, 1);
    EXPECT_EQ(harvester->mission_status, 3);
    EXPECT_EQ(harvester->contact, refinery);
    // Entering follows after a wait, and the order takes effect when CommenceMission makes it
    // current.
    Run(harvester, 15);
    harvester->CommenceMission();
    EXPECT_EQ(harvester->GetMission(), Mission::Enter);
}

TEST_F(HarvestTest, ARefusingRefinerySendsTheHarvesterNextToIt) {
    FakeRefinery* refinery = Refinery(HouseId::kGoodGuy, 10, 20);
    refinery->refuse = true;
    Unit* harvester = Place(UnitTypeId::kHarvester, HouseId::kGoodGuy, 30, 20);
    // A full load and status 2, the step that calls a refinery, are set by hand so that the test
    // starts there and skips the harvesting.
    harvester->load = kHarvesterCapacity;
    harvester->AssignMission(Mission::Harvest);
    harvester->CommenceMission();
    harvester->mission_status = 2;
    Run(harvester, 1);
    // A refusal leaves the status at 2, so the harvester will ask again, and no radio contact
    // remains. In the meantime it drives to a clear cell near the refinery.
    EXPECT_EQ(harvester->mission_status, 2);
    EXPECT_EQ(harvester->contact, nullptr);
    EXPECT_EQ(harvester->destination, CellToTarget(NearestClearCell(*refinery)));
}

TEST_F(HarvestTest, EachBaleIsPaidByTheSide) {
    struct Case {
        HouseId house;
        int32_t total;
    };
    // A full hold is 28 bales. At 25 each the human player's side gets 700, while the computer
    // side is credited 708 a bale, 19824 in all.
    for (const Case c : {Case{HouseId::kGoodGuy, 28 * 25}, Case{HouseId::kBadGuy, 28 * 708}}) {
        Unit* harvester = Place(UnitTypeId::kHarvester, c.house, 30, 30);
        harvester->load = kHarvesterCapacity;
        int32_t total = 0;
        int32_t bales = 0;
        while (harvester->load > 0) {
            total += harvester->OffloadBale();
            ++bales;
        }
        EXPECT_EQ(bales, 28);
        EXPECT_EQ(total, c.total);
        // An empty hold pays nothing, so a surplus call is harmless.
        EXPECT_EQ(harvester->OffloadBale(), 0);
        harvester->Delete();
    }
}

// ---------------------------------------------------------------------------------------------------
// The carrier

class CarrierTest : public UnitTest {
  protected:
    // Returns a carrier facing north with its unload mission already current. The passengers are
    // created but never placed, so they start off the map and exist in the hold alone.
    Unit* Carrier(int32_t passengers) {
        Unit* apc = Place(UnitTypeId::kCarrier, HouseId::kGoodGuy, 20, 20, 0);
        for (int32_t i = 0; i < passengers; ++i)
            CargoAttach(apc->cargo, CreateInfantry(0, HouseId::kGoodGuy));
        apc->AssignMission(Mission::Unload);
        apc->CommenceMission();
        return apc;
    }
};

TEST_F(CarrierTest, UnloadsOnePassengerEveryFifteenFramesThroughTheCellBehind) {
    Unit* apc = Carrier(3);
    std::vector<uint32_t> frames;
    std::vector<Target> sent_to;
    int32_t count = 3;
    for (int32_t frame = 0; frame < 600 && apc->GetMission() == Mission::Unload; ++frame) {
        Run(apc, 1);
        if (apc->cargo.count != count) {
            frames.push_back(GameFrame);
            count = apc->cargo.count;
            // The last passenger attached leaves first, so the new count is also the pool index of
            // the one that just left: going from 3 to 2, it is index 2. Its destination is read
            // now, before walking there can change it.
            sent_to.push_back(InfantryPool.LiveObjectAt(count)->destination);
            EXPECT_EQ(apc->facing.current, 32);
        }
    }
    // It turned to the facing of the south-west neighbour's rule (32) and opened its ramp there.
    EXPECT_EQ(apc->facing.current, 32);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1] - frames[0], 15u);
    EXPECT_EQ(frames[2] - frames[1], 15u);
    ASSERT_EQ(InfantryPool.LiveCount(), 3);
    // A hull at 32 points north-east, so the cell behind (20, 20) is (19, 21), to the south-west.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(InfantryPool.LiveObjectAt(i)->IsOffMap());
        EXPECT_EQ(sent_to[static_cast<size_t>(i)], CellToTarget(CellXY(19, 21))) << i;  // behind a hull at 32
    }
    // The emptied carrier has closed its door and ordered itself to guard, which this makes
    // current.
    apc->CommenceMission();
    EXPECT_EQ(apc->GetMission(), Mission::Guard);
    EXPECT_EQ(apc->door.state, DoorAnimator::kClosed);
}

// One rock cell to the south-west is enough to keep everyone in, although the other neighbours are
// clear. The carrier gives up, shuts its door and guards with both passengers still in the hold.
TEST_F(CarrierTest, WhenTheCellBehindIsTakenThePassengersStayInside) {
    Land(19, 21, 19, 21, LandType::Rock);
    Unit* apc = Carrier(2);
    Run(apc, 600);
    EXPECT_EQ(apc->cargo.count, 2);
    EXPECT_EQ(InfantryPool.LiveObjectAt(0)->IsOffMap(), true);
    apc->CommenceMission();
    EXPECT_EQ(apc->GetMission(), Mission::Guard);
    EXPECT_EQ(apc->door.state, DoorAnimator::kClosed);
}

TEST_F(CarrierTest, AnEmptyCarrierGuards) {
    Unit* apc = Carrier(0);
    Run(apc, 2);
    apc->CommenceMission();
    EXPECT_EQ(apc->GetMission(), Mission::Guard);
}

// ---------------------------------------------------------------------------------------------------
// The landing craft

// A passenger that cannot be put on the map.
class StuckPassenger : public Combatant {
  public:
    using Combatant::Combatant;
    // Refuses every placement, which sends the unloading code down its failure path. The
    // destructor below counts deletions, since the object can no longer be asked once it is gone.
    bool PlaceOnMap(Coordinate, Facing) override { return false; }
    static inline int32_t deleted = 0;
    ~StuckPassenger() override { ++deleted; }
};

// Puts water along row 20 up to column 20 and leaves land from column 21, so a craft at (20, 20)
// facing east has the shore directly ahead.
class LandingCraftTest : public UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(stuck_.SetPoolCapacity(4));
        // The counter is static and outlives a test, so it has to start from zero here.
        StuckPassenger::deleted = 0;
        Land(0, 20, 20, 20, LandType::Water);
    }
    void TearDown() override {
        stuck_.ResetPool();
        UnitTest::TearDown();
    }
    Unit* Craft() { return Place(UnitTypeId::kLandingCraft, HouseId::kGoodGuy, 20, 20, 64); }
    StuckPassenger* Stuck() {
        return ::new (stuck_.AllocateFromPool()) StuckPassenger(&stuck_type_, HouseId::kGoodGuy);
    }

    // Aircraft is a kind for which UnitTest sets up no pool, which keeps these passengers apart
    // from its units, infantry and buildings.
    FakeCombatType stuck_type_{ObjectKind::Aircraft, 0, kNoWeapon};
    TypedPool<StuckPassenger> stuck_{TargetKind::Aircraft};
};

TEST_F(LandingCraftTest, PutsItsPassengersAshoreAtTheirPointsAndCallsTheSecond) {
    Unit* craft = Craft();
    Unit* first = CreateUnit(UnitTypeId::kLightTank, HouseId::kGoodGuy);
    Unit* second = CreateUnit(UnitTypeId::kMediumTank, HouseId::kGoodGuy);
    // Attaching puts a passenger at the front of the hold, so the one that should leave first is
    // attached last.
    CargoAttach(craft->cargo, second);
    CargoAttach(craft->cargo, first);
    ASSERT_EQ(CargoFirst(craft->cargo), first);
    // False means not finished: both passengers are out after this call, but the craft is still
    // tethered to them.
    EXPECT_FALSE(craft->UnloadAtShore());
    EXPECT_EQ(craft->cargo.count, 0);
    const Coordinate corner = MakeCoord(20 * 256, 20 * 256);
    // A coordinate packs x and y into two 16-bit halves. Adding 0x80 to both gives the middle of
    // the cell, and 0x40 to both a point a quarter cell from its corner.
    EXPECT_EQ(first->coord, corner + 0x800080u);
    EXPECT_EQ(second->coord, corner + 0x400040u);
    for (const Unit* passenger : {first, second}) {
        EXPECT_EQ(passenger->destination, CellToTarget(CellXY(21, 20)));
        EXPECT_EQ(passenger->speed, 128);
        EXPECT_TRUE(passenger->HasMobileFlag(MobileFlag::kUnloading));
        EXPECT_EQ(passenger->path[0], 0);  // one step by its own facing (0), then the end
        EXPECT_EQ(passenger->path[1], kPathEnd);
    }
    // Radio contact is made with the second passenger alone and is set on both ends.
    EXPECT_EQ(craft->contact, second);
    EXPECT_EQ(second->contact, craft);
    // The next call with the hold empty reports done, once the tether has gone.
    craft->SetCombatFlag(CombatFlag::kTethered, false);
    EXPECT_TRUE(craft->UnloadAtShore());
}

TEST_F(LandingCraftTest, APassengerThatCannotBePlacedIsDeletedAndNeverCalled) {
    Unit* craft = Craft();
    Unit* first = CreateUnit(UnitTypeId::kLightTank, HouseId::kGoodGuy);
    // Attached first, the stuck passenger comes out second, in the place of the one the craft
    // would otherwise call.
    CargoAttach(craft->cargo, Stuck());
    CargoAttach(craft->cargo, first);
    EXPECT_FALSE(craft->UnloadAtShore());
    EXPECT_EQ(StuckPassenger::deleted, 1);
    EXPECT_EQ(stuck_.LiveCount(), 0);
    EXPECT_FALSE(first->IsOffMap());
    EXPECT_EQ(craft->contact, nullptr);
    EXPECT_EQ(first->contact, nullptr);
}

// With the way ashore blocked the craft keeps its cargo, stays in status 0 and tries again after
// 15 frames. Once the cell is clear the next try succeeds.
TEST_F(LandingCraftTest, AFirstPassengerThatCannotEnterTheCellAheadWaits) {
    Land(21, 20, 21, 20, LandType::Rock);
    Unit* craft = Craft();
    CargoAttach(craft->cargo, CreateUnit(UnitTypeId::kLightTank, HouseId::kGoodGuy));
    craft->AssignMission(Mission::Unload);
    craft->CommenceMission();
    Run(craft, 1);
    EXPECT_EQ(craft->cargo.count, 1);
    EXPECT_EQ(craft->mission_status, 0);
    EXPECT_EQ(craft->mission_timer.Remaining(), 15);
    CellOf(21, 20).land = LandType::Water;
    CellOf(21, 20).land = LandType::Clear;
    Run(craft, 15);
    EXPECT_EQ(craft->cargo.count, 0);
}

// ---------------------------------------------------------------------------------------------------
// The base vehicle

class DeployTest : public UnitTest {
  protected:
    Unit* BaseVehicle(HouseId house, Facing facing = 0) {
        Unit* mcv = Place(UnitTypeId::kBaseVehicle, house, 20, 20, facing);
        // Half of 600, which lets the deploy test see that damage carries over to the building.
        mcv->strength = 300;  // half
        return mcv;
    }
};

TEST_F(DeployTest, TurnsTo160AndBecomesAConstructionYard) {
    Unit* mcv = BaseVehicle(HouseId::kGoodGuy);
    mcv->AssignMission(Mission::Unload);
    mcv->CommenceMission();
    Run(mcv, 3);
    // Three frames are enough to accept the site and begin turning, but not to finish, so the
    // in-between state can be checked here.
    EXPECT_TRUE(mcv->HasMobileFlag(MobileFlag::kDeploying));
    EXPECT_EQ(mcv->facing.desired, 160);
    EXPECT_EQ(mcv->mission_status, 2);
    // Run stops early when the vehicle is gone, so fewer than 200 frames means that it was
    // replaced and did not merely stop.
    const int32_t frames = Run(mcv, 200);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    ASSERT_EQ(BuildingPool.LiveCount(), 1);
    const Building* yard = BuildingPool.LiveObjectAt(0);
    EXPECT_EQ(yard->Type()->id, 6);
    EXPECT_EQ(CoordToCell(yard->coord), CellXY(19, 19));
    // Health is carried over as a fraction in 256ths: 300 of 600 is 128. For a maximum of 400 that
    // would give (128 * 400 + 128) / 256, which is 200.
    EXPECT_EQ(yard->strength, (128 * yard->Type()->max_strength + 128) / 256);
    EXPECT_EQ(yard->owner, HouseId::kGoodGuy);
}

TEST_F(DeployTest, AVehicleThatDoesNotFitTellsOnlyItsPlayerAndStaysAVehicle) {
    // The yard goes up from (19, 19) and covers columns 19 to 21, so this one cell rules the site
    // out.
    Land(21, 20, 21, 20, LandType::Rock);
    for (const HouseId house : {HouseId::kGoodGuy, HouseId::kBadGuy}) {
        SCOPED_TRACE(IndexOf(house));
        log.clear();
        Unit* mcv = BaseVehicle(house);
        mcv->AssignMission(Mission::Unload);
        mcv->CommenceMission();
        Run(mcv, 3);
        EXPECT_TRUE(UnitIsLive(mcv));
        EXPECT_FALSE(mcv->HasMobileFlag(MobileFlag::kDeploying));
        mcv->CommenceMission();
        EXPECT_EQ(mcv->GetMission(), Mission::Guard);
        const bool told = std::find(log.begin(), log.end(), "speech 6") != log.end();
        EXPECT_EQ(told, house == HouseId::kGoodGuy);
        EXPECT_EQ(BuildingPool.LiveCount(), 0);
        mcv->Delete();
    }
}

TEST_F(DeployTest, OnHuntItDeploysWhereItFits) {
    // It already faces 160, so no turning is needed and 20 frames suffice.
    Unit* mcv = BaseVehicle(HouseId::kBadGuy, 160);
    mcv->AssignMission(Mission::Hunt);
    mcv->CommenceMission();
    Run(mcv, 20);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    ASSERT_EQ(BuildingPool.LiveCount(), 1);
    EXPECT_EQ(CoordToCell(BuildingPool.LiveObjectAt(0)->coord), CellXY(19, 19));
    EXPECT_TRUE(log.empty());  // a computer side's vehicle says nothing
}

// A vehicle whose own cell has room for the yard but whose north-west neighbour has not (where the
// yard would go up) drives on to a spot that fits and deploys there.
TEST_F(DeployTest, OnHuntItLeavesASpotWhereTheYardWouldNotFit) {
    Land(19, 19, 19, 19, LandType::Rock);
    Unit* mcv = BaseVehicle(HouseId::kBadGuy, 160);
    EXPECT_FALSE(mcv->FindDeploySpot());
    // Cell numbers run 64 to a row, so -127 is two rows up and one column right, at (21, 18). The
    // yard would start at (20, 17) and clear the rock in column 19.
    EXPECT_EQ(mcv->destination, CellToTarget(CellXY(20, 20) - 127));
    // The destination left by the direct call is removed, because the Hunt mission's own search
    // tests nothing while one is set.
    mcv->AssignDestination(kNoTarget);
    mcv->AssignMission(Mission::Hunt);
    mcv->CommenceMission();
    Run(mcv, 400);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
    ASSERT_EQ(BuildingPool.LiveCount(), 1);
    // Compares cell numbers, so it accepts (20, 17) as well as cells before it in row order. The
    // blocked starting site (19, 19) fails.
    EXPECT_LE(CoordToCell(BuildingPool.LiveObjectAt(0)->coord), CellXY(20, 17));
}

TEST_F(DeployTest, FindDeploySpotTestsItsOwnCellThenTheOffsetsInOrder) {
    Unit* mcv = BaseVehicle(HouseId::kBadGuy);
    EXPECT_TRUE(mcv->FindDeploySpot());
    EXPECT_EQ(mcv->destination, kNoTarget);
    // The yard would stand north-west of the vehicle: column 21 from row 18 to 21 blocks it there
    // and from the offsets -64, -128 and -127; from -129 it fits.
    Land(21, 18, 21, 21, LandType::Rock);
    EXPECT_FALSE(mcv->FindDeploySpot());
    // Offset -129 is two rows up and one column left, at (19, 18). The yard would cover columns 18
    // to 20 and so miss the rock in column 21.
    EXPECT_EQ(mcv->destination, CellToTarget(CellXY(20, 20) - 129));
    // With a destination nothing is tested.
    Land(21, 18, 21, 21, LandType::Clear);
    EXPECT_FALSE(mcv->FindDeploySpot());
    // The vehicle is back on the map after each test.
    EXPECT_FALSE(mcv->IsOffMap());
    bool listed = false;
    for (GameObject* o = CellOf(20, 20).occupiers; o != nullptr; o = o->next) listed |= o == mcv;
    EXPECT_TRUE(listed);
}

// The player's selected base vehicle pointed at offers to deploy where Deploy would put the yard up,
// asking about its own cell as though lifted, and leaves the map as it stood: its cell's occupiers in
// their order, the cell's occupancy, the vehicle's flags (a lift and put would ask for its redraw).
TEST_F(DeployTest, ThePlayersVehicleOffersToDeployWhereTheYardFits) {
    struct Case {
        const char* name;
        int32_t rock_column, rock_row;  // a rock cell, or -1
        int32_t jeep_column, jeep_row;  // a vehicle of its own side placed after it, or -1
        int32_t action;
    };
    const Case cases[] = {
        {"open ground", -1, -1, -1, -1, MouseAction::kSelf},
        {"rock under the yard", 21, 20, -1, -1, MouseAction::kSelect},
        {"rock beside the yard", 22, 20, -1, -1, MouseAction::kSelf},
        {"a vehicle under the yard", -1, -1, 19, 19, MouseAction::kSelect},
        {"a vehicle in its own cell", -1, -1, 20, 20, MouseAction::kSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rock of the previous case from the area around the vehicle before this case's
        // own is laid.
        Land(17, 17, 23, 23, LandType::Clear);
        if (c.rock_column >= 0) Land(c.rock_column, c.rock_row, c.rock_column, c.rock_row, LandType::Rock);
        Unit* mcv = BaseVehicle(HouseId::kGoodGuy);
        Unit* jeep = c.jeep_column >= 0
                         ? Place(UnitTypeId::kJeep, HouseId::kGoodGuy, c.jeep_column, c.jeep_row)
                         : nullptr;
        ASSERT_TRUE(mcv->Select(VoiceReply::Silent));
        // Cleared after selecting, so that a redraw request made by the query shows up as a
        // changed flag. Were it already set, a second request would go unnoticed.
        mcv->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
        const GameObject* const first = CellOf(20, 20).occupiers;
        const uint8_t occupancy = CellOf(20, 20).occupancy;
        const uint8_t flags = mcv->flags;
        // Only the vehicle itself is disregarded in its own cell: the jeep sharing (20, 20) still
        // blocks the yard, while rock at column 22 lies just outside it.
        EXPECT_EQ(mcv->ActionOnObject(mcv), c.action);
        EXPECT_EQ(CellOf(20, 20).occupiers, first);
        EXPECT_EQ(CellOf(20, 20).occupancy, occupancy);
        EXPECT_EQ(mcv->flags, flags);
        mcv->Unselect();
        mcv->Delete();
        if (jeep != nullptr) jeep->Delete();
        ResetSelectedList();
    }
}

// ---------------------------------------------------------------------------------------------------
// Going idle

TEST_F(UnitTest, IdleMissionsByType) {
    struct Case {
        const char* what;
        int32_t type;
        HouseId house;
        GameMode mode;
        bool initial;
        bool on_mineral;
        Mission expected;
    };
    // Two things change the answer for the same type. An armed vehicle hunts only for a computer
    // side in multiplayer. A human's harvester goes to work on its initial order or when it stands
    // on mineral, and otherwise guards, while the computer's harvests even off mineral.
    const Case cases[] = {
        {"armed, single play", UnitTypeId::kLightTank, HouseId::kBadGuy, GameMode::Single, true, false,
         Mission::Guard},
        {"armed computer, multiplayer", UnitTypeId::kLightTank, HouseId::kBadGuy, GameMode::Ipx, true, false,
         Mission::TimedHunt},
        {"armed human, multiplayer", UnitTypeId::kLightTank, HouseId::kGoodGuy, GameMode::Ipx, true, false,
         Mission::Guard},
        {"harvester, initial", UnitTypeId::kHarvester, HouseId::kGoodGuy, GameMode::Single, true, false,
         Mission::Harvest},
        {"human harvester off mineral", UnitTypeId::kHarvester, HouseId::kGoodGuy, GameMode::Single, false,
         false, Mission::Guard},
        {"human harvester on mineral", UnitTypeId::kHarvester, HouseId::kGoodGuy, GameMode::Single, false,
         true, Mission::Harvest},
        {"computer harvester", UnitTypeId::kHarvester, HouseId::kBadGuy, GameMode::Single, false, false,
         Mission::Harvest},
        {"radar vehicle", UnitTypeId::kRadarVehicle, HouseId::kGoodGuy, GameMode::Single, false, false,
         Mission::Guard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameType = c.mode;
        if (c.on_mineral) Mineral(30, 30, 3);
        Unit* unit = Place(c.type, c.house, 30, 30);
        // Sleep is not expected by any case, so an idle routine that orders nothing fails the
        // check.
        unit->SetMission(Mission::Sleep);
        unit->EnterIdleMode(c.initial);
        unit->CommenceMission();
        EXPECT_EQ(unit->GetMission(), c.expected);
        unit->Delete();
        // Removes the mineral, so the computer harvester that follows is really tested off
        // mineral.
        CellOf(30, 30) = Cell{};
    }
}

}  // namespace
