#include <gtest/gtest.h>

#include "objects/building.h"
#include "objects/factory.h"
#include "objects/infantry_type.h"
#include "tests/objects/building_fixture.h"
#include "world/base_plan.h"
#include "world/plans_state.h"

using BuildingProductionTest = BuildingTest;

// A computer yard's finished guard tower that finds no node of the base plan to stand on is given
// up: the job goes and what was paid for it comes back.
TEST_F(BuildingProductionTest, AProductThatCannotLeaveIsGivenUp) {
    House& side = Side(HouseId::kBadGuy);
    side.SetCredits(1000);
    Building* yard = Standing(BuildingId::kFact, HouseId::kBadGuy, 20, 20);
    Factory* job = AllocateFactory();
    ASSERT_NE(job, nullptr);
    const BuildingType* tower = BuildingTypeAt(BuildingId::kGtwr);
    ASSERT_TRUE(SetProductType(*job, &side, tower));
    ASSERT_TRUE(StartFactory(*job));
    job->stage = kFactoryStages;
    job->balance = 0;  // paid in full
    yard->factory = job;
    Run(yard, 1);
    EXPECT_EQ(yard->factory, nullptr);
    EXPECT_EQ(FactoryPool.LiveCount(), 0);
    EXPECT_EQ(side.Credits(), 1000 + tower->Cost());
}

TEST_F(BuildingProductionTest, BasePlanRetriesWhileItsCellsAreTaken) {
    Building* yard = Standing(BuildingId::kFact, HouseId::kBadGuy, 10, 10);
    Building* product = new Building(BuildingId::kGtwr, HouseId::kBadGuy);
    // The base plan's tower stands at cell (30, 30): its coordinate is the cell's top-left corner.
    TheBasePlan.nodes.Clear();
    TheBasePlan.nodes.Add({static_cast<int8_t>(BuildingId::kGtwr), MakeCoord(30 * 256, 30 * 256)});
    Combatant* friendly = MakeUnit(harvester_type, HouseId::kBadGuy);
    ++ForcedPlacement;
    ASSERT_TRUE(friendly->PlaceOnMap(MakeCoord(30 * 256 + 128, 30 * 256 + 128), 0));
    --ForcedPlacement;
    EXPECT_EQ(yard->ExitObject(product), 1);
    EXPECT_EQ(friendly->scattered, 1);
    friendly->RemoveFromMap();
    EXPECT_EQ(yard->ExitObject(product), 2);
    EXPECT_EQ(product->Cell(), 30 * 64 + 30);
    // The player places buildings through the sidebar.
    Building* mine = Standing(BuildingId::kFact, HouseId::kGoodGuy, 40, 40);
    EXPECT_EQ(mine->ExitObject(new Building(BuildingId::kGtwr, HouseId::kGoodGuy)), 0);
    TheBasePlan.nodes.Clear();
}

TEST_F(BuildingProductionTest, LosingTheLastFactoryCancelsItsProduction) {
    House& side = Side(HouseId::kBadGuy);
    Building* first = Standing(BuildingId::kHand, HouseId::kBadGuy, 10, 10);
    Building* second = Standing(BuildingId::kHand, HouseId::kBadGuy, 20, 10);
    // The side trains a rifleman in its infantry slot.
    Factory* job = AllocateFactory();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(SetProductType(*job, &side, InfantryTypeAt(0)));
    const int32_t slot = ProductionSlotOf(2);
    side.SetFactoryIndex(slot, FactoryPool.PoolIndexOf(job));
    ASSERT_NE(ProducingOwnerMask(side, 2), 0u);
    first->RemoveFromMap();
    EXPECT_EQ(side.FactoryIndex(slot), FactoryPool.PoolIndexOf(job));
    second->RemoveFromMap();
    EXPECT_EQ(side.FactoryIndex(slot), -1);
    EXPECT_EQ(FactoryPool.LiveCount(), 0);
}

// Whether a new building touches its owner's base, by build.
TEST_F(BuildingProductionTest, PlacementMustTouchTheBaseFromBuild119) {
    Standing(BuildingId::kPyle, HouseId::kGoodGuy, 20, 20);
    Building* next = new Building(BuildingId::kGtwr, HouseId::kGoodGuy);
    struct Row {
        GameVersion build;
        int32_t column;
        bool touches;
    };
    const Row rows[] = {
        {GameVersion::V122, 22, true}, {GameVersion::V122, 23, false}, {GameVersion::V119, 30, false},
        {GameVersion::V118, 30, true}, {GameVersion::V107, 30, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PlacementTouchesBase(*next, static_cast<CellNumber>(20 * 64 + r.column), r.build),
                  r.touches)
            << static_cast<int>(r.build) << " " << r.column;
    }
    Building* theirs = new Building(BuildingId::kGtwr, HouseId::kBadGuy);
    EXPECT_TRUE(PlacementTouchesBase(*theirs, static_cast<CellNumber>(40 * 64 + 40), GameVersion::V122));
    EXPECT_FALSE(PlacementTouchesBase(*next, static_cast<CellNumber>(63 * 64 + 30), GameVersion::V122));
}
