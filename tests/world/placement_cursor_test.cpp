#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/world/fake_placement_view.h"
#include "tests/world/map_fixture.h"
#include "world/house.h"
#include "world/placement_cursor.h"

namespace {

class BuildingLikeType : public TestType {
  public:
    ObjectKind Kind() const override { return ObjectKind::BuildingType; }
};

const std::vector<int16_t> kTwoByTwo = {0, 1, 64, 65, kCellListEnd};

class PlacementCursorTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        PendingPlacement = nullptr;
        PendingPlacementType = nullptr;
        PendingPlacementHouse = kNoPendingHouse;
    }
    void TearDown() override {
        PendingPlacement = nullptr;
        PendingPlacementType = nullptr;
        PendingPlacementHouse = kNoPendingHouse;
        ResetHouseState();
        MapTest::TearDown();
    }

    // The cells of the map that carry the placement mark, as (column, row) cell numbers.
    std::vector<CellNumber> MarkedCells() {
        std::vector<CellNumber> marked;
        for (int32_t cell = 0; cell < 4096; ++cell) {
            if (At(cell).flags & kCellPlacementGrid) marked.push_back(static_cast<CellNumber>(cell));
        }
        return marked;
    }

    FakePlacementView view_;
    PlacementCursor cursor_{view_};
};

}  // namespace

TEST(FootprintExtent, SpansTheColumnsAndRowsOfTheList) {
    struct Case {
        std::vector<int16_t> list;
        int32_t width;
        int32_t height;
    };
    const std::vector<Case> cases = {
        {{kCellListEnd}, 1, 1},
        {{0, kCellListEnd}, 1, 1},
        {{0, 1, 64, 65, kCellListEnd}, 2, 2},
        {{1, 64, 65, 66, 129, kCellListEnd}, 3, 3},
        {{0, 1, 2, 3, 64, 65, 66, 67, kCellListEnd}, 4, 2},
        {{-1, 1, kCellListEnd}, 3, 1},  // -1 % 64 is -1 and -1 / 64 is 0: truncation toward zero
        {{-65, 65, kCellListEnd}, 3, 3},
    };
    for (const Case& c : cases) {
        int32_t width = 0;
        int32_t height = 0;
        FootprintExtent(c.list.data(), width, height);
        EXPECT_EQ(width, c.width) << c.list.size();
        EXPECT_EQ(height, c.height) << c.list.size();
    }
    int32_t width = 0;
    int32_t height = 0;
    FootprintExtent(nullptr, width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

TEST_F(PlacementCursorTest, TheShapeIsCentredOnTheCursorCellAndItsMarksFollowIt) {
    // Without a footprint the cell is stored as it stands.
    EXPECT_EQ(cursor_.SetPlacementCell(CellXY(12, 12)), -1);
    EXPECT_EQ(cursor_.PlacementCell(), CellXY(12, 12));
    EXPECT_TRUE(MarkedCells().empty());

    const std::vector<int16_t> threeByThree = {0, 1, 2, 64, 65, 66, 128, 129, 130, kCellListEnd};
    cursor_.SetPlacementShape(threeByThree.data());
    EXPECT_EQ(cursor_.PlacementOffset(), -65);
    std::vector<CellNumber> expected;
    for (int32_t row = 11; row <= 13; ++row) {
        for (int32_t column = 11; column <= 13; ++column) expected.push_back(CellXY(column, row));
    }
    EXPECT_EQ(MarkedCells(), expected);
    EXPECT_NE(cursor_.Footprint(), threeByThree.data());  // a copy of its own

    // Moving marks the new cells and clears the old ones; the previous cell comes back.
    EXPECT_EQ(cursor_.SetPlacementCell(CellXY(14, 13)), CellXY(12, 12));
    expected.clear();
    for (int32_t row = 12; row <= 14; ++row) {
        for (int32_t column = 13; column <= 15; ++column) expected.push_back(CellXY(column, row));
    }
    EXPECT_EQ(MarkedCells(), expected);

    // A footprint longer than the buffer is cut to 49 offsets.
    std::vector<int16_t> long_list;
    for (int16_t i = 0; i < 60; ++i) long_list.push_back(i);
    long_list.push_back(kCellListEnd);
    cursor_.SetPlacementShape(long_list.data());
    int32_t count = 0;
    while (cursor_.Footprint()[count] != kCellListEnd) ++count;
    EXPECT_EQ(count, 49);

    cursor_.SetPlacementShape(nullptr);
    EXPECT_EQ(cursor_.Footprint(), nullptr);
    EXPECT_EQ(cursor_.PlacementOffset(), 0);
    EXPECT_TRUE(MarkedCells().empty());
}

TEST_F(PlacementCursorTest, TheFootprintIsKeptInsideTheView) {
    cursor_.SetPlacementShape(kTwoByTwo.data());  // offset -65: the cursor cell is the bottom-right one
    struct Case {
        CellNumber asked;
        CellNumber placed;
    };
    const std::vector<Case> cases = {
        {CellXY(12, 12), CellXY(12, 12)},  // inside
        {CellXY(3, 4), CellXY(11, 11)},    // above and left: the corner goes to (10, 10)
        {CellXY(40, 40), CellXY(17, 15)},  // below and right: the corner to (16, 14), the last that fits
        {CellXY(17, 11), CellXY(17, 11)},  // touching the right edge exactly
    };
    for (const Case& c : cases) {
        cursor_.SetPlacementCell(c.asked);
        EXPECT_EQ(cursor_.PlacementCell(), c.placed) << c.asked;
    }
    // -1 is the cell under the mouse.
    view_.mouse = CellXY(14, 12);
    EXPECT_EQ(cursor_.SetPlacementCell(-1), CellXY(17, 11));
    EXPECT_EQ(cursor_.PlacementCell(), CellXY(14, 12));
    EXPECT_EQ(MarkedCells(),
              (std::vector<CellNumber>{CellXY(13, 11), CellXY(14, 11), CellXY(13, 12), CellXY(14, 12)}));
}

TEST_F(PlacementCursorTest, TheTerritoryTestLooksForTheHousesCellsAndBuildingsAround) {
    BuildingLikeType building_type;
    TestType other_type;
    PendingPlacementType = &building_type;
    PendingPlacementHouse = HouseId::kNeutral;
    cursor_.SetPlacementShape(kTwoByTwo.data());
    cursor_.SetPlacementCell(CellXY(13, 13));  // footprint (12, 12) to (13, 13)
    EXPECT_FALSE(cursor_.PlacementAllowed());

    // A neighbour owned by the house (a wall or bib it laid).
    At(14, 14).owner = HouseId::kNeutral;
    EXPECT_TRUE(cursor_.PlacementTouchesOwnArea(&building_type));
    At(14, 14).owner = HouseId::kSpecial;
    EXPECT_FALSE(cursor_.PlacementTouchesOwnArea(&building_type));

    // With no side placing (or a byte naming none, read from a save), no cell is its own, not even
    // one whose owner holds the same byte.
    for (const HouseIdByte none : {kNoPendingHouse, HouseIdByte::FromByte(0xC8)}) {
        PendingPlacementHouse = none;
        At(14, 14).owner = none;
        EXPECT_FALSE(cursor_.PlacementTouchesOwnArea(&building_type)) << int{none.Byte()};
    }
    At(14, 14).owner = HouseId::kNone;
    PendingPlacementHouse = HouseId::kNeutral;

    // A neighbour holding one of its buildings; another house's building or a unit does not count.
    TestObject ours(ObjectKind::Building, true, HouseId::kNeutral);
    TestObject theirs(ObjectKind::Building, true, HouseId::kSpecial);
    TestObject unit(ObjectKind::Unit, true, HouseId::kNeutral);
    ours.coord = CellToCoord(CellXY(11, 12));
    theirs.coord = CellToCoord(CellXY(12, 11));
    unit.coord = CellToCoord(CellXY(14, 13));
    CellAddOccupier(At(12, 11), &theirs);
    CellAddOccupier(At(14, 13), &unit);
    EXPECT_FALSE(cursor_.PlacementTouchesOwnArea(&building_type));
    CellAddOccupier(At(11, 12), &ours);
    EXPECT_TRUE(cursor_.PlacementTouchesOwnArea(&building_type));

    // Any footprint cell outside the playable area refuses, whatever its neighbours.
    map_.SetMapBounds(13, 1, 50, 62);
    EXPECT_FALSE(cursor_.PlacementTouchesOwnArea(&building_type));

    // Only building types are tested.
    EXPECT_TRUE(cursor_.PlacementTouchesOwnArea(&other_type));
    EXPECT_TRUE(cursor_.PlacementTouchesOwnArea(nullptr));
    CellRemoveOccupier(At(11, 12), &ours);
    CellRemoveOccupier(At(12, 11), &theirs);
    CellRemoveOccupier(At(14, 13), &unit);
}

TEST_F(PlacementCursorTest, BeginningAPlacementTakesTheFactorysCellAndTheSidesEndIt) {
    House* player = AllocateHouse(HouseId::kNeutral);
    House* other = AllocateHouse(HouseId::kSpecial);
    ASSERT_NE(player, nullptr);
    SetPlayerHouse(player);
    SetActivePlacementCursor(cursor_);

    TestObject product(ObjectKind::Building, true, HouseId::kNeutral);
    product.type.occupy = kTwoByTwo;
    product.type.overlap = {-64, kCellListEnd};
    TestObject factory(ObjectKind::Building, true, HouseId::kNeutral);
    factory.coord = CellToCoord(CellXY(15, 12));

    EXPECT_FALSE(BeginPlacementCursor(cursor_, other, &product, &factory));
    EXPECT_FALSE(BeginPlacementCursor(cursor_, player, nullptr, &factory));
    EXPECT_FALSE(BeginPlacementCursor(cursor_, player, &product, nullptr));
    EXPECT_TRUE(view_.calls.empty());

    ASSERT_TRUE(BeginPlacementCursor(cursor_, player, &product, &factory));
    // The modes went off while nothing was pending yet.
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"repair 0", "sell 0"}));
    EXPECT_EQ(PendingPlacement, &product);
    EXPECT_EQ(PendingPlacementType, &product.type);
    EXPECT_EQ(PendingPlacementHouse, HouseId::kNeutral);
    EXPECT_EQ(cursor_.PlacementCell(), CellXY(15, 12));
    EXPECT_EQ(MarkedCells(),
              (std::vector<CellNumber>{CellXY(14, 11), CellXY(15, 11), CellXY(14, 12), CellXY(15, 12)}));
    EXPECT_EQ(factory.marks, (std::vector<MarkMode>{MarkMode::Changed}));
    EXPECT_NE(PendingPlacementType, nullptr);

    // A second placement waits for the first to end.
    EXPECT_FALSE(BeginPlacementCursor(cursor_, player, &product, &factory));

    EndPendingPlacement();
    EXPECT_EQ(PendingPlacement, nullptr);
    EXPECT_EQ(PendingPlacementType, nullptr);
    EXPECT_EQ(PendingPlacementHouse, kNoPendingHouse);
    EXPECT_EQ(cursor_.Footprint(), nullptr);
    EXPECT_TRUE(MarkedCells().empty());

    // After a saved game the pending object takes up its type and footprint again.
    PendingPlacement = &product;
    cursor_.ResumePendingPlacement();
    EXPECT_EQ(PendingPlacementType, &product.type);
    EXPECT_EQ(MarkedCells().size(), 4u);
    cursor_.ClearPendingPlacement();
}
