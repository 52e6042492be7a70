#include <string>

#include "objects/building.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "tests/world/scenario_fixture.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/scenario_start.h"

// The factories of computer sides in a whole world as the game installs it: what they build, and
// where their products go.

namespace {

class ComputerProduction : public ScenarioFolder {
  protected:
    void TearDown() override {
        GameRunning = false;
        ScenarioFolder::TearDown();
    }
    void Begin(const std::string& description) {
        WriteScenario("SCG01EA", description);
        ASSERT_TRUE(BeginScenario("SCG01EA", false));
        ScenarioSetupDepth = 0;
    }
    static void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) RunGameFrame();
    }
    static int32_t InfantryOf(int32_t side) {
        int32_t count = 0;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
            const Infantry* soldier = InfantryPool.LiveObjectAt(i);
            if (IndexOf(soldier->Owner()) != side || soldier->IsOffMap()) continue;
            ++count;
            // Out of the door and clear of the barracks.
            EXPECT_EQ(CellBuildingOccupier(GameMap->CellAt(CoordToCell(soldier->coord))), nullptr);
        }
        return count;
    }
};

std::string Sides(const char* player) {
    return std::string("[Basic]\nPlayer=") + player +
           "\nBuildLevel=1\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\nTheater=TEMPERATE\n"
           "[GoodGuy]\nCredits=20\nAllies=GoodGuy\n[BadGuy]\nCredits=20\nAllies=BadGuy\n";
}

// A computer side allowed to produce trains at its barracks the soldiers its autocreate team type
// asks for, and no more; they walk out of either side's barracks (the one soldier's door lies inside
// the barracks' own cells).
TEST_F(ComputerProduction, BarracksTrainWhatTheTeamTypesNeedAndTheSoldiersWalkOut) {
    struct Case {
        const char* player;
        const char* side;
        HouseId side_id;
        const char* barracks;
    };
    for (const Case& c : {Case{"GoodGuy", "BadGuy", HouseId::kBadGuy, "HAND"},
                          Case{"BadGuy", "GoodGuy", HouseId::kGoodGuy, "PYLE"}}) {
        SCOPED_TRACE(c.barracks);
        Begin(Sides(c.player) + "[TeamTypes]\nhome=" + c.side +
              ",0,0,0,0,0,5,0,0,0,1,E1:2,1,Guard:0,1,1\n"
              "[Triggers]\nprod=Time,Production,1," +
              c.side + ",None,0\n[STRUCTURES]\n" + c.side + "," + c.barracks + ",256,@20:20,0,None\n" +
              c.side + ",NUKE,256,@26:20,0,None\n" + c.player + ",NUKE,256,@5:5,0,None\n");
        Frames(800);
        EXPECT_EQ(InfantryOf(IndexOf(c.side_id)), 2);
        // Two soldiers of 100 paid for.
        EXPECT_EQ(MoneyOnHand(*HouseAt(c.side_id)), 1800);
    }
}

// A computer barracks whose soldier walks out frees that job without a refund and starts the next
// soldier its team type needs in the same frame.
TEST_F(ComputerProduction, BarracksStartsTheNextSoldierInTheFrameTheLastOneLeaves) {
    Begin(Sides("GoodGuy") +
          "[TeamTypes]\nhome=BadGuy,0,0,0,0,0,5,0,0,0,1,E1:2,1,Guard:0,1,1\n"
          "[Triggers]\nprod=Time,Production,1,BadGuy,None,0\n"
          "[STRUCTURES]\nBadGuy,HAND,256,@20:20,0,None\nBadGuy,NUKE,256,@26:20,0,None\n");
    const Building* barracks = BuildingPool.LiveObjectAt(0);
    ASSERT_EQ(barracks->Type()->id, BuildingId::kHand);
    // The soldier is out of the factory once it stands on the map (still in the doorway).
    auto out = [] {
        int32_t count = 0;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i)
            count += InfantryPool.LiveObjectAt(i)->IsOffMap() ? 0 : 1;
        return count;
    };
    for (int32_t frame = 0; frame < 800 && out() == 0; ++frame) RunGameFrame();
    ASSERT_EQ(out(), 1);
    ASSERT_NE(barracks->factory, nullptr);
    const GameObject* next = FactoryProduct(*barracks->factory);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsOffMap());
    EXPECT_EQ(FactoryPool.LiveCount(), 1);
    // The first soldier's 100 paid, and at most the first stage of the next one.
    EXPECT_GE(MoneyOnHand(*HouseAt(HouseId::kBadGuy)), 2000 - 100 - FactoryStageCharge(*barracks->factory));
    EXPECT_LE(MoneyOnHand(*HouseAt(HouseId::kBadGuy)), 2000 - 100);
}

// The computer's construction yard builds the first building of the base plan that is missing and
// puts it on its planned cells. The player's own side, run by the computer, builds nothing from the
// plan: the plan is its opponent's base.
TEST_F(ComputerProduction, YardBuildsTheBasePlanOfTheOpponentOnly) {
    // Coordinates of top-left cells: row x 16777216 + column x 256.
    const std::string plan = "[Base]\nCount=2\n000=FACT," + std::to_string(5 * 16777216 + 25 * 256) +
                             "\n001=NUKE," + std::to_string(10 * 16777216 + 30 * 256) + "\n";
    Begin(Sides("GoodGuy") + plan +
          "[Triggers]\ngprod=Time,Production,1,GoodGuy,None,0\n"
          "bprod=Time,Production,1,BadGuy,None,0\n"
          "[STRUCTURES]\nGoodGuy,FACT,256,@5:30,0,None\nBadGuy,FACT,256,@25:5,0,None\n");
    PlayerHouse->Set(HouseFlag::kHuman, false);
    ASSERT_EQ(BuildingPool.LiveCount(), 2);
    Frames(1500);
    const GameObject* built = BuildingOnBaseNode(TheBasePlan, 1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Owner(), HouseId::kBadGuy);
    EXPECT_EQ(MoneyOnHand(*HouseAt(HouseId::kBadGuy)), 2000 - 300);
    EXPECT_EQ(BuildingPool.LiveCount(), 3);
    EXPECT_EQ(MoneyOnHand(*HouseAt(HouseId::kGoodGuy)), 2000);
}

// The buildings tell their sides' triggers what happens to them: a building completed springs its
// side's "Built It" trigger of that type, a hit on the player's base its "Attacked" trigger (both
// alert their side here).
TEST_F(ComputerProduction, BuildingsSpringTheirSidesTriggers) {
    const std::string plan = "[Base]\nCount=1\n000=NUKE," + std::to_string(10 * 16777216 + 30 * 256) + "\n";
    Begin(Sides("GoodGuy") + plan +
          "[Triggers]\nbprod=Time,Production,1,BadGuy,None,0\n"
          "built=Built It,Autocreate,12,BadGuy,None,0\nhit=Attacked,Autocreate,0,GoodGuy,None,0\n"
          "[STRUCTURES]\nGoodGuy,NUKE,256,@10:30,0,None\nBadGuy,FACT,256,@25:5,0,None\n"
          "[INFANTRY]\nBadGuy,E1,256,@13:30,0,Hunt,0,None\n");
    EXPECT_FALSE(HouseAt(HouseId::kGoodGuy)->Has(HouseFlag::kAlerted));
    EXPECT_FALSE(HouseAt(HouseId::kBadGuy)->Has(HouseFlag::kAlerted));
    Frames(1500);
    ASSERT_NE(BuildingOnBaseNode(TheBasePlan, 0), nullptr);
    EXPECT_TRUE(HouseAt(HouseId::kBadGuy)->Has(HouseFlag::kAlerted));
    EXPECT_TRUE(HouseAt(HouseId::kGoodGuy)->Has(HouseFlag::kAlerted));
}

// A side that loses its only barracks while a soldier is in training loses the training and gets
// back what it paid; with a second barracks the training goes on.
TEST_F(ComputerProduction, LosingTheLastBarracksCancelsTheTraining) {
    Begin(Sides("GoodGuy") +
          "[STRUCTURES]\nGoodGuy,PYLE,256,@10:10,0,None\nGoodGuy,PYLE,256,@20:10,0,None\n"
          "GoodGuy,NUKE,256,@30:10,0,None\n");
    House& side = *PlayerHouse;
    const int32_t slot = ProductionSlotOf(2);
    ASSERT_EQ(StartProduction(side, 0, 2), 0);
    Frames(200);
    ASSERT_LT(MoneyOnHand(side), 2000);
    ASSERT_TRUE(BuildingPool.LiveObjectAt(0)->RemoveFromMap());
    EXPECT_GE(side.FactoryIndex(slot), 0);
    ASSERT_TRUE(BuildingPool.LiveObjectAt(1)->RemoveFromMap());
    EXPECT_EQ(side.FactoryIndex(slot), -1);
    EXPECT_EQ(MoneyOnHand(side), 2000);
}

}  // namespace
