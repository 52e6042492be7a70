#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "core/special_options.h"
#include "tests/world/map_fixture.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/tile_template.h"

using CellRulesTest = MapTest;

TEST(ConcreteTest, PiecesForEveryMaskAndParity) {
    // The masks of each piece; every other mask gives the parity's plain piece.
    struct Group {
        bool odd;
        int32_t piece;
        std::vector<int32_t> masks;
    };
    const Group groups[] = {
        {true, 10, {2, 3, 5, 6, 7, 19}},
        {true, 8, {8, 12, 20, 24, 25, 28}},
        {true, 2, {10, 11, 13, 15, 21, 22, 23, 26, 27, 29, 30, 31}},
        {false, 9, {4, 6, 7, 10, 12, 14}},
        {false, 11, {9, 16, 17, 19, 24, 25}},
        {false, 3, {11, 13, 15, 20, 21, 22, 23, 26, 27, 29, 30, 31}},
    };
    for (const bool odd : {false, true}) {
        for (int32_t mask = 0; mask < 32; ++mask) {
            int32_t expected = odd ? 1 : 0;
            for (const Group& group : groups) {
                for (const int32_t m : group.masks) {
                    if (group.odd == odd && m == mask) expected = group.piece;
                }
            }
            EXPECT_EQ(ConcretePiece(odd, mask), expected) << (odd ? "odd " : "even ") << mask;
        }
    }
    // Gaps, with the diagonal bits ignored.
    EXPECT_TRUE(IsConcreteGap(true, 5));
    EXPECT_TRUE(IsConcreteGap(true, 5 | 0x02 | 0x08));
    EXPECT_TRUE(IsConcreteGap(true, 21));
    EXPECT_FALSE(IsConcreteGap(true, 4));
    EXPECT_TRUE(IsConcreteGap(false, 10 | 0x04 | 0x10));
    EXPECT_FALSE(IsConcreteGap(false, 5));
}

TEST_F(CellRulesTest, ConcreteReshapesItsNeighboursAndLeavesItsPartnerBare) {
    // Two concrete cells one above the other in an even column.
    ASSERT_TRUE(CreateOverlay(kOverlayConcrete, 64 * 10 + 10, HouseId::kNone));
    EXPECT_EQ(At(10, 10).overlay, kOverlayConcrete);
    EXPECT_EQ(At(10, 10).overlayData, 0);
    EXPECT_EQ(At(11, 10).overlay, kNoOverlay);  // the partner asked for concrete: nothing is created
    At(10, 11).smudge = 2;
    ASSERT_TRUE(CreateOverlay(kOverlayConcrete, 64 * 11 + 10, HouseId::kNone));
    EXPECT_EQ(At(10, 11).smudge, kNoSmudge);
    // The new cell has concrete to its north (bit 0): even column, mask 1 gives piece 0; the cell to the
    // north now has concrete to its south (bit 1): mask 2, piece 0.
    EXPECT_EQ(At(10, 11).overlayData, 0);
    EXPECT_EQ(At(10, 10).overlayData, 0);
    ASSERT_TRUE(CreateOverlay(kOverlayConcrete, 64 * 11 + 9, HouseId::kNone));
    // Odd column 9 with concrete to its east (bit 2) and north-east (bit 1): mask 6 gives 10.
    EXPECT_EQ(At(9, 11).overlayData, 10);
    // Column 10 row 11 now has concrete to its west (bit 3) and north: 8 | 1 = 9 gives 11.
    EXPECT_EQ(At(10, 11).overlayData, 11);
    EXPECT_EQ(At(10, 10).land, LandType::Road);
}

TEST_F(CellRulesTest, WallsConnectAndFallByTheirDamageStages) {
    for (const int32_t column : {10, 11, 12})
        ASSERT_TRUE(CreateOverlay(kOverlayBrick, 64 * 10 + column, HouseId::kNeutral));
    ASSERT_TRUE(CreateOverlay(kOverlayBrick, 64 * 11 + 11, HouseId::kNeutral));
    // Another wall type does not connect.
    ASSERT_TRUE(CreateOverlay(kOverlaySandbag, 64 * 9 + 11, HouseId::kNeutral));
    EXPECT_EQ(At(10, 10).overlayData, 0x02);                // east
    EXPECT_EQ(At(11, 10).overlayData, 0x02 | 0x04 | 0x08);  // east, south, west
    EXPECT_EQ(At(12, 10).overlayData, 0x08);
    EXPECT_EQ(At(11, 11).overlayData, 0x01);
    EXPECT_EQ(At(11, 10).owner, HouseId::kNeutral);
    EXPECT_EQ(At(11, 10).land, LandType::Wall);
    // A wall on a wall is refused.
    EXPECT_FALSE(PutOverlayIntoCell(kOverlayBrick, 64 * 10 + 11, HouseId::kNeutral));

    // Damage of at least the strength always counts; BRIK falls at its third stage.
    EXPECT_FALSE(CellDamageWall(At(11, 10), 70));
    EXPECT_FALSE(CellDamageWall(At(11, 10), 70));
    EXPECT_EQ(At(11, 10).overlayData >> 4, 2);
    EXPECT_TRUE(CellDamageWall(At(11, 10), 70));
    EXPECT_EQ(At(11, 10).overlay, kNoOverlay);
    EXPECT_EQ(At(11, 10).owner, HouseId::kNone);
    EXPECT_EQ(At(11, 10).land, LandType::Clear);
    EXPECT_EQ(At(10, 10).overlayData, 0);
    EXPECT_EQ(At(12, 10).overlayData, 0);
    EXPECT_EQ(At(11, 11).overlayData, 0);
    EXPECT_FALSE(CellDamageWall(At(11, 10), 1000));  // no wall left
}

TEST_F(CellRulesTest, LastStageSectionsWithoutConnectionCrumbleAtTheNextUpdate) {
    struct Case {
        int8_t wall;
        uint8_t data;
        bool falls;
    };
    const Case cases[] = {
        {kOverlayBrick, 0x30, true},  {kOverlayBrick, 0x20, false},  {kOverlaySandbag, 0x10, true},
        {kOverlayBarbed, 0x10, true}, {kOverlayCyclone, 0x20, true}, {kOverlayCyclone, 0x10, false},
        {kOverlayWood, 0x10, false},
    };
    for (const Case& c : cases) {
        Cell& cell = At(20, 20);
        cell.overlay = c.wall;
        cell.overlayData = c.data;
        CellWallUpdate(cell);
        EXPECT_EQ(cell.overlay == kNoOverlay, c.falls) << int{c.wall} << " " << int{c.data};
    }
}

TEST_F(CellRulesTest, WallsAreRefusedOnTheFlagPoleAndOnOccupiedCells) {
    ASSERT_TRUE(CreateOverlay(27, 64 * 5 + 5, HouseId::kNone));
    EXPECT_FALSE(PutOverlayIntoCell(kOverlayWood, 64 * 5 + 5, HouseId::kBadGuy));
    TestObject unit(ObjectKind::Unit);
    CellAddOccupier(At(6, 5), &unit);
    EXPECT_FALSE(PutOverlayIntoCell(kOverlayWood, 64 * 5 + 6, HouseId::kBadGuy));
    ++ScenarioSetupDepth;  // while a scenario is read every cell is clear
    EXPECT_TRUE(PutOverlayIntoCell(kOverlayWood, 64 * 5 + 6, HouseId::kBadGuy));
    --ScenarioSetupDepth;
}

TEST_F(CellRulesTest, RoadsDoubleUpOnce) {
    ASSERT_TRUE(CreateOverlay(kOverlayRoad, 64 * 8 + 8, HouseId::kNone));
    EXPECT_EQ(At(8, 8).overlayData, 0);
    CreateOverlay(kOverlayRoad, 64 * 8 + 8, HouseId::kNone);
    EXPECT_EQ(At(8, 8).overlayData, 1);
    CreateOverlay(kOverlayRoad, 64 * 8 + 8, HouseId::kNone);
    EXPECT_EQ(At(8, 8).overlayData, 1);
    EXPECT_EQ(At(8, 8).land, LandType::Clear);  // the road leaves the land to the next recomputation
}

TEST_F(CellRulesTest, MineralStagesFollowTheirNeighbours) {
    const uint8_t expected[9] = {0, 1, 3, 4, 6, 7, 8, 10, 11};
    const int32_t around[8] = {-64, -63, 1, 65, 64, 63, -1, -65};
    const int32_t centre = 64 * 30 + 30;
    for (int32_t count = 0; count <= 8; ++count) {
        map_.ClearCells();
        for (int32_t i = 0; i < count; ++i) At(centre + around[i]).overlay = 7;
        At(centre).overlay = kOverlayFirstMineral;
        EXPECT_EQ(CellGrowthStage(At(centre), false), (expected[count] + 1) * 25);
        EXPECT_EQ(At(centre).overlayData, expected[count]);
    }
    At(centre).overlay = kOverlayRoad;
    EXPECT_EQ(CellGrowthStage(At(centre), true), 0);
}

TEST_F(CellRulesTest, HarvestTakesStagesAndClearsTheLast) {
    ASSERT_TRUE(CreateOverlay(9, 64 * 12 + 12, HouseId::kNone));
    Cell& cell = At(12, 12);
    EXPECT_EQ(cell.land, LandType::Mineral);
    cell.overlayData = 5;
    EXPECT_EQ(CellHarvest(cell, 0), 0);
    EXPECT_EQ(CellHarvest(cell, 2), 2);
    EXPECT_EQ(cell.overlayData, 3);
    EXPECT_EQ(CellHarvest(cell, 3), 3);
    EXPECT_EQ(cell.overlay, kNoOverlay);
    EXPECT_EQ(cell.land, LandType::Clear);
    EXPECT_EQ(CellHarvest(cell, 3), 0);
}

namespace {

constexpr int32_t kField[4] = {64 * 20 + 20, 64 * 20 + 21, 64 * 21 + 20, 64 * 21 + 21};

// A field of four mineral cells at stage 8 on the test's map emptied again, and the seed.
void SeedField(CellMap& map, uint32_t seed) {
    map.Init();
    SeedRandomNumbers(seed);
    for (const int32_t cell : kField) {
        Cell& field = map.CellAt(static_cast<CellNumber>(cell));
        field.overlay = 10;
        field.overlayData = 8;
        CellRecalcLand(field);
    }
}

}  // namespace

TEST_F(CellRulesTest, MineralGrowthAndSpreadFromASeed) {
    SpecialOptions = kSpecialMineralGrows | kSpecialMineralSpreads;
    SeedField(map_, 12345);
    // A whole pass takes 137 calls; only the last one picks.
    for (int call = 0; call < 136; ++call) map_.GrowMinerals();
    EXPECT_EQ(map_.ScanPosition(), 136 * 30);
    EXPECT_EQ(map_.GrowthCount(), 4);
    EXPECT_EQ(map_.SpreadCount(), 4);
    map_.GrowMinerals();
    EXPECT_EQ(map_.ScanPosition(), 0);
    EXPECT_FALSE(map_.ScanForward());
    EXPECT_EQ(map_.GrowthCount(), 0);
    EXPECT_EQ(map_.SpreadCount(), 0);
    const std::vector<Cell> first(map_.Items(), map_.Items() + map_.Size());

    // One pick each in single play, two in multiplayer.
    for (const GameMode mode : {GameMode::Single, GameMode::Ipx}) {
        GameType = mode;
        SeedField(map_, 12345);
        for (int call = 0; call < 137; ++call) map_.GrowMinerals();
        const int32_t picks = mode == GameMode::Single ? 1 : 2;
        int32_t grown = 0;
        int32_t spread = 0;
        for (uint32_t i = 0; i < map_.Size(); ++i) {
            if (map_[i].overlay < kOverlayFirstMineral || map_[i].overlay > kOverlayLastMineral) continue;
            if (map_[i].overlayData >= 8) {
                grown += map_[i].overlayData - 8;
            } else {
                EXPECT_EQ(map_[i].overlayData, 1);
                EXPECT_LE(CellDistance(static_cast<CellNumber>(i), kField[0]), 2);
                ++spread;
            }
        }
        EXPECT_EQ(grown, picks);
        EXPECT_EQ(spread, picks);
        // The same seed gives the same map.
        if (mode == GameMode::Single) {
            EXPECT_EQ(std::vector<Cell>(map_.Items(), map_.Items() + map_.Size()), first);
        }
    }
}

TEST_F(CellRulesTest, SpreadSkipsBridgesAndOccupiedCellsAndEmptyListsDrawNothing) {
    SpecialOptions = kSpecialMineralSpreads;
    const int32_t seed = 64 * 30 + 30;
    At(seed).overlay = 10;
    At(seed).overlayData = 11;
    CellRecalcLand(At(seed));
    std::vector<TestObject> units(4, TestObject(ObjectKind::Unit));
    const int32_t around[8] = {-64, -63, 1, 65, 64, 63, -1, -65};
    for (int i = 0; i < 8; ++i) {
        Cell& neighbour = At(seed + around[i]);
        if (i < 4) {
            CellAddOccupier(neighbour, &units[static_cast<size_t>(i)]);
        } else {
            // The intact bridges, each at one of its clear icons.
            const uint8_t bridges[4][2] = {{165, 2}, {167, 0}, {169, 3}, {171, 1}};
            neighbour.templateType = bridges[i - 4][0];
            neighbour.icon = bridges[i - 4][1];
            CellRecalcLand(neighbour);
        }
    }
    for (int call = 0; call < 137; ++call) map_.GrowMinerals();
    for (int i = 4; i < 8; ++i) ASSERT_EQ(At(seed + around[i]).land, LandType::Clear) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(seed + around[i]).overlay, kNoOverlay) << i;

    // Growth alone on a map without minerals: a pass ends without a draw.
    map_.ClearCells();
    SpecialOptions = kSpecialMineralGrows;
    SeedRandomNumbers(7);
    const uint32_t before = RandomLibraryState;
    for (int call = 0; call < 137; ++call) map_.GrowMinerals();
    EXPECT_EQ(RandomLibraryState, before);
}

TEST_F(CellRulesTest, ClearCellsFlagsAndSpots) {
    Cell& cell = At(15, 15);
    EXPECT_TRUE(IsCellClear(cell));
    EXPECT_TRUE(CellPlaceFlag(cell, HouseId::kSpecial));
    EXPECT_FALSE(CellPlaceFlag(cell, HouseId::kMulti1));
    EXPECT_EQ(cell.owner, HouseId::kSpecial);
    EXPECT_FALSE(IsCellClear(cell));
    EXPECT_TRUE(CellRemoveFlag(cell));
    EXPECT_FALSE(CellRemoveFlag(cell));
    EXPECT_EQ(cell.owner, HouseId::kNone);

    cell.templateType = 255;
    CellRecalcLand(cell);
    EXPECT_EQ(ClearTileIcon(cell), (15 & 3) * 4 + (15 & 3));
    EXPECT_EQ(cell.land, LandType::Clear);

    // Spots: the centre is strictly below 60.
    const Coordinate corner = CellToCoord(64 * 15 + 15) & 0xFF00FF00;
    EXPECT_EQ(SubCellOfCoord(corner + MakeCoord(128 + 59, 128)), 0);
    EXPECT_EQ(SubCellOfCoord(corner + MakeCoord(128 + 60, 128)), 2);
    EXPECT_EQ(SubCellOfCoord(corner + MakeCoord(10, 10)), 1);
    EXPECT_EQ(SubCellOfCoord(corner + MakeCoord(10, 200)), 3);
    EXPECT_EQ(SubCellOfCoord(corner + MakeCoord(200, 200)), 4);

    cell.occupancy = 0x01 | 0x02;
    EXPECT_EQ(CellFreeSpot(cell, false, corner + MakeCoord(10, 10)), corner + MakeCoord(192, 64));
    EXPECT_EQ(CellFreeSpot(cell, true, corner + MakeCoord(10, 10)), corner + MakeCoord(64, 64));
    cell.occupancy |= kOccupiedByVehicle;
    EXPECT_EQ(CellFreeSpot(cell, false, corner + MakeCoord(200, 200)), 0u);
}

// A cell's land, the long way: the overlay's land where it is not clear, else the template's at the
// icon (the clear template's first icon for a cell without one).
LandType LandOfOverlayAndTemplate(const Cell& cell) {
    if (cell.overlay != kNoOverlay && OverlayLand(cell.overlay) != LandType::Clear)
        return OverlayLand(cell.overlay);
    if (cell.templateType == kNoTemplate) return TemplateLand(kClearTemplate, 0);
    return TemplateLand(cell.templateType, cell.icon);
}

TEST_F(CellRulesTest, RecalculatedLandMatchesOverlayAndTemplateEverywhere) {
    // Every overlay (and ids past both ends), every template id (those past the table count as clear),
    // at icons in and past the templates' alternates.
    Cell& cell = At(20, 20);
    const uint8_t icons[] = {0, 1, 2, 3, 5, 6, 8, 9, 200, 255};
    for (int32_t overlay = -3; overlay <= kOverlayTypeCount + 2; ++overlay) {
        for (int32_t templateType = 0; templateType <= 255; ++templateType) {
            for (const uint8_t icon : icons) {
                cell.overlay = static_cast<int8_t>(overlay);
                cell.templateType = static_cast<uint8_t>(templateType);
                cell.icon = icon;
                cell.land = LandType::Beach;
                CellRecalcLand(cell);
                ASSERT_EQ(cell.land, LandOfOverlayAndTemplate(cell))
                    << "overlay " << overlay << " template " << templateType << " icon " << int{icon};
            }
        }
    }
}
