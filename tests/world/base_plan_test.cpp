#include <gtest/gtest.h>

#include <vector>

#include "tests/world/team_fixture.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/house_ai.h"
#include "world/plans_state.h"

// The building type table's look-up (its header and the side types' header both name the side ids).
int32_t BuildingTypeFromName(const char* name);

namespace {

class BasePlanTest : public TeamTest {
  protected:
    void SetUp() override {
        TeamTest::SetUp();
        fact_id = BuildingTypeFromName("FACT");
        proc_id = BuildingTypeFromName("PROC");
        ASSERT_GE(fact_id, 0);
        ASSERT_GE(proc_id, 0);
        ASSERT_NE(fact_id, proc_id);
    }
    // A building of a type id standing at a coordinate.
    Building* BuildingAt(int32_t type, Coordinate coord) {
        auto* building = dynamic_cast<Building*>(BuildingTypeAt(type)->CreateObject(HouseId::kBadGuy));
        EXPECT_NE(building, nullptr);
        if (building != nullptr) {
            EXPECT_TRUE(building->PlaceOnMap(coord, 0));
        }
        return building;
    }
    static Coordinate Coord(int32_t column, int32_t row, int32_t x = 128, int32_t y = 128) {
        return MakeCoord(static_cast<uint32_t>(column * 256 + x), static_cast<uint32_t>(row * 256 + y));
    }

    int32_t fact_id = -1;
    int32_t proc_id = -1;
};

std::string Node(const char* type, Coordinate coord) {
    return std::string(type) + "," + std::to_string(coord);
}

TEST_F(BasePlanTest, ReadsNodesInKeyOrderAndStopsAtAGap) {
    const std::string ini =
        "[Basic]\r\nPlayer=BadGuy\r\n[Base]\r\nCount=5\r\n002=" + Node("FACT", Coord(5, 5)) +
        "\r\n000=" + Node("PROC", Coord(9, 9)) + "\r\n001=" + Node("NOTHING", Coord(2, 2)) +
        "\r\n004=" + Node("FACT", Coord(7, 7)) + "\r\n";
    BasePlan plan;
    ReadBasePlan(plan, ini.c_str());
    ASSERT_EQ(plan.Count(), 3);  // 003 is missing: 004 is never read
    EXPECT_EQ(plan.nodes[0].type, proc_id);
    EXPECT_EQ(plan.nodes[0].coordinate, Coord(9, 9));
    EXPECT_EQ(plan.nodes[1].type, -1);
    EXPECT_EQ(plan.nodes[2].type, fact_id);
    EXPECT_EQ(plan.player_is_good_guy, 0);
    BasePlan good;
    ReadBasePlan(good, "[Base]\r\nCount=0\r\n");
    EXPECT_EQ(good.player_is_good_guy, 1);
    EXPECT_EQ(good.Count(), 0);
}

TEST_F(BasePlanTest, OnlyTheRightTypeAtTheExactCoordinateStands) {
    // A building stands at the top left corner of its top left cell, as the nodes name it.
    BasePlan plan;
    plan.nodes.Add({static_cast<int8_t>(fact_id), Coord(5, 5, 0, 0)});
    plan.nodes.Add({-1, Coord(8, 8, 0, 0)});
    plan.nodes.Add({static_cast<int8_t>(fact_id), Coord(12, 12, 0, 0)});
    plan.nodes.Add({static_cast<int8_t>(fact_id), MakeCoord(100 * 256, 5 * 256)});  // off the map
    EXPECT_EQ(NextBasePlanNode(plan, fact_id), &plan.nodes[0]);
    // One of the type over the node's cell, standing at another coordinate: not the planned building.
    Building* shifted = BuildingAt(fact_id, Coord(4, 4));
    ASSERT_EQ(CellBuildingOccupier(map_.CellAt(CellXY(5, 5))), shifted);
    EXPECT_FALSE(IsBaseNodeBuilt(plan, 0));
    shifted->RemoveFromMap();
    // The right coordinate with the wrong type neither.
    Building* wrong = BuildingAt(proc_id, Coord(5, 5));
    EXPECT_FALSE(IsBaseNodeBuilt(plan, 0));
    wrong->RemoveFromMap();
    Building* right = BuildingAt(fact_id, Coord(5, 5));
    EXPECT_EQ(BuildingOnBaseNode(plan, 0), right);
    // Two nodes of one type: the first one missing. The unknown type and the node off the map never
    // count as built, and the computer never waits for them.
    EXPECT_EQ(NextBasePlanNode(plan, fact_id), &plan.nodes[2]);
    EXPECT_EQ(NextBasePlanNode(plan, -1), &plan.nodes[2]);
    EXPECT_FALSE(IsBaseNodeBuilt(plan, 1));
    EXPECT_EQ(BuildingOnBaseNode(plan, 3), nullptr);
    BuildingAt(fact_id, Coord(12, 12));
    EXPECT_EQ(NextBasePlanNode(plan, -1), nullptr);
    EXPECT_EQ(NextBasePlanNode(plan, proc_id), nullptr);
}

TEST_F(BasePlanTest, SaveBlockBytesAndTheirChecks) {
    BasePlan plan;
    plan.player_is_good_guy = 1;
    plan.nodes.Add({7, 0x05800A80});
    plan.nodes.Add({-1, 0x01020304});
    MemoryRecordStream stream;
    ASSERT_TRUE(SaveBasePlan(plan, stream));
    const std::vector<uint8_t> expected = {29,   0,    0,    0,    1,    2, 0, 0, 0,   7,
                                           0x80, 0x0A, 0x80, 0x05, 0xFF, 4, 3, 2, 0x01};
    EXPECT_EQ(stream.Bytes(), expected);

    BasePlan loaded;
    MemoryRecordStream in(expected);
    ASSERT_TRUE(LoadBasePlan(loaded, in));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.nodes[0], plan.nodes[0]);
    EXPECT_EQ(loaded.nodes[1], plan.nodes[1]);
    EXPECT_EQ(loaded.player_is_good_guy, 1);

    std::vector<uint8_t> wrong_tag = expected;
    wrong_tag[0] = 28;
    MemoryRecordStream bad_tag(wrong_tag);
    BasePlan refused;
    EXPECT_FALSE(LoadBasePlan(refused, bad_tag));
    MemoryRecordStream short_node(std::vector<uint8_t>(expected.begin(), expected.end() - 1));
    EXPECT_FALSE(LoadBasePlan(refused, short_node));

    // A plan holds as many nodes as a scenario can list, loaded or read: a block of more is refused
    // before its nodes are read, and so is one that would take a plan with nodes past the limit.
    const auto block_of = [](uint32_t count) {
        std::vector<uint8_t> bytes = {29, 0, 0, 0, 0};
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(count >> shift));
        for (uint32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {3, 0x80, 0x0A, 0x80, 0x05});
        return bytes;
    };
    MemoryRecordStream too_many(block_of(kBasePlanMaxNodes + 1));
    BasePlan overfull;
    EXPECT_FALSE(LoadBasePlan(overfull, too_many));
    EXPECT_EQ(overfull.Count(), 0);
    MemoryRecordStream full(block_of(kBasePlanMaxNodes));
    ASSERT_TRUE(LoadBasePlan(overfull, full));
    EXPECT_EQ(overfull.Count(), kBasePlanMaxNodes);
    MemoryRecordStream one_more(block_of(1));
    EXPECT_FALSE(LoadBasePlan(overfull, one_more));
    EXPECT_EQ(overfull.Count(), kBasePlanMaxNodes);

    BasePlan empty;
    MemoryRecordStream none;
    ASSERT_TRUE(SaveBasePlan(empty, none));
    EXPECT_EQ(none.Bytes(), (std::vector<uint8_t>{29, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BasePlanTest, HooksServeTheComputersBuildingChoice) {
    TheBasePlan.nodes.Add({static_cast<int8_t>(proc_id), Coord(20, 21)});
    House& computer = NewHouse(HouseId::kBadGuy);
    computer.SetMaxBuilding(10);
    EXPECT_EQ(PickAiProduction(computer, 7), proc_id);
    const BasePlanNode* node = NextBasePlanNode(TheBasePlan, proc_id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(CoordToCell(node->coordinate), CellXY(20, 21));
    EXPECT_EQ(NextBasePlanNode(TheBasePlan, fact_id), nullptr);
}

}  // namespace
