/*
 * Feeds the scenario reader a hand-written [STRUCTURES] section and checks which buildings end up
 * on the map. The set-up clears the plans state and then allocates one trigger named T1, so that a
 * line in the text can refer to it. The test reads the section once and then looks buildings up by
 * cell or by position in the live pool, checking strength, facing, owner and trigger.
 */
#include <gtest/gtest.h>

#include "objects/building.h"
#include "objects/unit.h"
#include "tests/objects/building_fixture.h"
#include "world/trigger.h"

class BuildingStructuresTest : public BuildingTest {
  protected:
    void SetUp() override {
        BuildingTest::SetUp();
        ResetPlansState();
        trigger_ = AllocateTrigger();
        ASSERT_NE(trigger_, nullptr);
        SetTriggerName(*trigger_, "T1");
    }
    void TearDown() override {
        BuildingTest::TearDown();
        ResetPlansState();
    }
    // The first live building on the cell wins, so with two on one cell the later one has to be
    // fetched by its pool index, as the test does for cell 100.
    static Building* At(CellNumber cell) {
        for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
            Building* b = BuildingPool.LiveObjectAt(i);
            if (b->Cell() == cell) return b;
        }
        return nullptr;
    }

    Trigger* trigger_ = nullptr;
};

TEST_F(BuildingStructuresTest, ReadsTheSection) {
    const char* text =
        "[STRUCTURES]\r\n"
        "000=GoodGuy,PROC,256,1234,0,None\r\n"
        "001=GoodGuy,GTWR,128,100,0,T1\r\n"
        "002=BadGuy,GTWR,300,200,64,None\r\n"
        "003=BadGuy,GTWR,-5,300,0,None\r\n"
        "004=Nobody,GTWR,256,400,0,None\r\n"
        "005=GoodGuy,XXXX,256,500,0,None\r\n"
        "006=GoodGuy,GTWR,256,4096,0,None\r\n"
        "007=GoodGuy,GTWR,256,-1,0,None\r\n"
        "008=BadGuy,GTWR,256,100,0,None\r\n"
        "009=GoodGuy,SBAG,256,600,0,T1\r\n"
        "010=GoodGuy,WEAP,256,3850,0,None\r\n"
        "[OTHER]\r\n"
        "x=1\r\n";
    // The raised depth marks the scenario as being set up. That is why the refinery on cell 1234
    // arrives without its free harvester.
    ++ScenarioSetupDepth;
    ReadStructures(text);
    --ScenarioSetupDepth;
    // PROC, two towers at 100 (one over the other), the towers at 200 and 300.
    EXPECT_EQ(BuildingPool.LiveCount(), 5);
    Building* proc = At(1234);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->Cell() / 64, 19);
    EXPECT_EQ(proc->Cell() % 64, 18);
    EXPECT_EQ(proc->strength, 900);
    EXPECT_EQ(proc->trigger, nullptr);
    EXPECT_EQ(UnitPool.LiveCount(), 0);  // no free harvester while the scenario is read
    Building* half = BuildingPool.LiveObjectAt(1);
    EXPECT_EQ(half->Cell(), 100);
    // Strength in the text is a fraction of 256: 128 gives half of the tower's 400. The 300 on
    // cell 200 is held to the full 400, and the -5 on cell 300 becomes 0.
    EXPECT_EQ(half->strength, 200);
    EXPECT_EQ(half->trigger, trigger_);
    EXPECT_EQ(At(200)->strength, 400);
    EXPECT_EQ(At(200)->facing.current, 64);
    EXPECT_EQ(At(300)->strength, 0);
    EXPECT_EQ(BuildingPool.LiveObjectAt(4)->Cell(), 100);
    EXPECT_EQ(BuildingPool.LiveObjectAt(4)->owner, HouseId::kBadGuy);
    // The wall is an overlay and holds no trigger.
    EXPECT_EQ(map_.CellAt(600).overlay, 1);
    EXPECT_EQ(trigger_->holders, 1);
    EXPECT_EQ(At(3850), nullptr);  // its bib would reach past the playable area
}
