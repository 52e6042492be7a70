#include <gtest/gtest.h>

#include "objects/building.h"
#include "tests/objects/building_fixture.h"

namespace {

// A factory job in the fake: completed or not, and its product.
struct FakeJob {
    bool completed = false;
    bool running = true;
    GameObject* product = nullptr;
    int32_t freed = 0;
    int32_t abandoned = 0;
};
FakeJob job;

}  // namespace

class BuildingProductionTest : public BuildingTest {
  protected:
    void SetUp() override {
        BuildingTest::SetUp();
        job = FakeJob{};
        BuildingHooks.factory_completed = [](const Factory&) { return job.completed; };
        BuildingHooks.factory_running = [](const Factory&) { return job.running; };
        BuildingHooks.factory_product = [](const Factory&) { return job.product; };
        BuildingHooks.factory_take_completed = [](Factory&) { return true; };
        BuildingHooks.abandon_factory = [](Factory&) { ++job.abandoned; };
        BuildingHooks.free_factory = [](Factory&) { ++job.freed; };
        BuildingHooks.allocate_factory = []() -> Factory* { return reinterpret_cast<Factory*>(&job); };
        BuildingHooks.set_product = [](Factory&, int32_t, int32_t kind, int32_t type) {
            calls.push_back("produce " + std::to_string(kind) + " " + std::to_string(type));
            return true;
        };
        BuildingHooks.start_factory = [](Factory&) { calls.push_back("start"); };
        BuildingHooks.production_allowed = [](int32_t) { return true; };
        BuildingHooks.pick_ai_production = [](int32_t, int32_t kind) { return kind == 2 ? 0 : -1; };
    }
};

TEST_F(BuildingProductionTest, ComputerBarracksStartsAJobAndLetsTheProductOut) {
    Building* hand = Standing(BuildingId::kHand, 1, 20, 20);
    TestSides::SetMoney(1, 500);
    Run(hand, 1);
    ASSERT_NE(hand->factory, nullptr);
    EXPECT_EQ(Count("produce 2 0"), 1);
    EXPECT_EQ(Count("start"), 1);
    // Finished: the soldier leaves and the job is freed without refund.
    job.product = MakeUnit(soldier_type, 1);
    job.completed = true;
    job.running = false;
    Run(hand, 1);
    EXPECT_EQ(job.freed, 1);
    EXPECT_EQ(Count("produce 2 0"), 2);  // and the next job starts in the same frame
    EXPECT_EQ(job.abandoned, 0);
    EXPECT_FALSE(job.product->IsOffMap());
}

TEST_F(BuildingProductionTest, AProductThatCannotLeaveIsGivenUp) {
    Building* gun = Standing(BuildingId::kWeap, 1, 20, 20);
    gun->factory = reinterpret_cast<Factory*>(&job);
    job.completed = true;
    job.product = nullptr;
    Run(gun, 1);
    EXPECT_EQ(gun->factory, nullptr);
    EXPECT_EQ(job.abandoned, 1);
}

TEST_F(BuildingProductionTest, BasePlanRetriesWhileItsCellsAreTaken) {
    Building* yard = Standing(BuildingId::kFact, 1, 10, 10);
    Building* product = new Building(BuildingId::kGtwr, 1);
    BuildingHooks.next_base_plan_node = [](int32_t, int32_t, CellNumber& cell) {
        cell = static_cast<CellNumber>(30 * 64 + 30);
        return true;
    };
    Combatant* friendly = MakeUnit(harvester_type, 1);
    ++ForcedPlacement;
    ASSERT_TRUE(friendly->PlaceOnMap(MakeCoord(30 * 256 + 128, 30 * 256 + 128), 0));
    --ForcedPlacement;
    EXPECT_EQ(yard->ExitObject(product), 1);
    EXPECT_EQ(friendly->scattered, 1);
    friendly->RemoveFromMap();
    EXPECT_EQ(yard->ExitObject(product), 2);
    EXPECT_EQ(product->Cell(), 30 * 64 + 30);
    // The player places buildings through the sidebar.
    Building* mine = Standing(BuildingId::kFact, 0, 40, 40);
    EXPECT_EQ(mine->ExitObject(new Building(BuildingId::kGtwr, 0)), 0);
}

TEST_F(BuildingProductionTest, LosingTheLastFactoryCancelsItsProduction) {
    static int32_t cancelled = 0;
    cancelled = 0;
    BuildingHooks.producing_owner_mask = [](int32_t, int32_t kind) { return kind == 2 ? 0x3FFu : 0u; };
    BuildingHooks.cancel_production = [](int32_t, int32_t kind) {
        EXPECT_EQ(kind, 2);
        ++cancelled;
    };
    Building* first = Standing(BuildingId::kHand, 1, 10, 10);
    Building* second = Standing(BuildingId::kHand, 1, 20, 10);
    first->RemoveFromMap();
    EXPECT_EQ(cancelled, 0);
    second->RemoveFromMap();
    EXPECT_EQ(cancelled, 1);
}

// Whether a new building touches its owner's base, by build.
TEST_F(BuildingProductionTest, PlacementMustTouchTheBaseFromBuild119) {
    Standing(BuildingId::kPyle, 0, 20, 20);
    Building* next = new Building(BuildingId::kGtwr, 0);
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
    Building* theirs = new Building(BuildingId::kGtwr, 1);
    EXPECT_TRUE(PlacementTouchesBase(*theirs, static_cast<CellNumber>(40 * 64 + 40), GameVersion::V122));
    EXPECT_FALSE(PlacementTouchesBase(*next, static_cast<CellNumber>(63 * 64 + 30), GameVersion::V122));
}
