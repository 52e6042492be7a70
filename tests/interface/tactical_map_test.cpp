#include "interface/tactical_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/text_window.h"
#include "interface/cursor_layer.h"
#include "objects/coordinate_math.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell.h"
#include "world/game_state.h"

namespace {

Coordinate CellCorner(int32_t column, int32_t row) {
    return MakeCoord(static_cast<uint32_t>(column * 256), static_cast<uint32_t>(row * 256));
}

// A display object of its own as the test world's map, with house 0 as the player's; the view fills
// the screen below the top 8 rows (13 1/3 × 8 cells).
class DisplayTest : public testing::Test {
  protected:
    void SetUp() override {
        world_.Begin(display_);
        player_side_.Make(HouseId::kGoodGuy);
        Place(CellCorner(1, 1));
    }
    void TearDown() override {
        player_side_.Release();
        world_.End();
    }

    // Moves the view at once, as during the scenario's reading.
    void Place(Coordinate corner) {
        ++ScenarioSetupDepth;
        display_.SetTacticalPosition(corner);
        --ScenarioSetupDepth;
    }
    Cell& At(int32_t column, int32_t row) { return display_.CellAt(CellXY(column, row)); }
    bool Mapped(int32_t column, int32_t row) { return (At(column, row).flags & kCellMapped) != 0; }
    bool Visible(int32_t column, int32_t row) { return (At(column, row).flags & kCellVisible) != 0; }

    CursorLayer display_;
    TestWorld world_;
    PlayerSide player_side_;
};

TEST(ScreenUnits, LeptonsAndPixelsTruncateTowardZero) {
    struct Case {
        int32_t value, pixels, leptons;
    };
    const Case cases[] = {{0, 0, 0},       {11, 1, 117},    {12, 1, 128},   {127, 12, 1355},
                          {128, 12, 1365}, {255, 24, 2720}, {256, 24, 2731}};
    for (const Case& c : cases) {
        EXPECT_EQ(PixelsFromLeptons(c.value), c.pixels) << c.value;
        EXPECT_EQ(LeptonsFromPixels(c.value), c.leptons) << c.value;
    }
}

TEST_F(DisplayTest, TheViewFillsTheScreenBelowTheTopRows) {
    EXPECT_EQ(display_.ViewX(), 0);
    EXPECT_EQ(display_.ViewY(), 8);
    EXPECT_EQ(display_.ViewWidth(), 3413);  // the rest of the screen, not whole cells
    EXPECT_EQ(display_.ViewHeight(), 8 * 256);
    EXPECT_EQ(TextWindows[kTacticalWindow].y, 8);
    EXPECT_EQ(TextWindows[kTacticalWindow].width, 40);
    EXPECT_EQ(TextWindows[kTacticalWindow].height, 192);
}

TEST_F(DisplayTest, ClickToCellSnapsTheViewAndRefusesPixelsOutsideIt) {
    struct Case {
        Coordinate view;
        int32_t x, y;
        CellNumber cell;
    };
    const Coordinate fraction = MakeCoord(256 + 100, 256 + 50);
    const Case cases[] = {
        {CellCorner(1, 1), 0, 8, 65},   {CellCorner(1, 1), -1, 8, -1},
        {CellCorner(1, 1), 0, 7, -1},   {CellCorner(1, 1), 0, 199, 8 * 64 + 1},  // the last row
        {CellCorner(1, 1), 0, 200, -1}, {CellCorner(1, 1), 319, 8, 64 + 14},
        {CellCorner(1, 1), 320, 8, -1}, {fraction, 14, 8, 65},
        {fraction, 15, 8, 66},  // the snapped corner lies 352 leptons in: column 2 from pixel 15
    };
    for (const Case& c : cases) {
        Place(c.view);
        EXPECT_EQ(display_.ClickToCell(c.x, c.y), c.cell) << c.x << ", " << c.y;
    }
    Place(fraction);
    EXPECT_EQ(display_.PixelToCoord(0, 8), fraction);  // not snapped
    EXPECT_EQ(display_.PixelToCoord(0, 7), 0u);
}

TEST_F(DisplayTest, CoordToPixelReachesTwoCellsBeyondTheView) {
    Place(CellCorner(5, 5));
    struct Case {
        uint32_t x, y;
        bool inside;
        int32_t px, py;
    };
    const Case cases[] = {
        {1280, 1280, true, 0, 0},
        {768, 1280, true, -48, 0},
        {763, 1280, true, -48, 0},
        {762, 1280, false, 0, 0},
        {5205, 1280, true, 368, 0},
        {5216, 1280, false, 0, 0},
        {1280, 768, true, 0, -48},
        {1280, 1280 + 2048 + 512, true, 0, 240},
        {1280, 1280 + 2048 + 523, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(display_.CoordToPixel(MakeCoord(c.x, c.y), x, y), c.inside) << c.x << ", " << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(x, c.px) << c.x;
        EXPECT_EQ(y, c.py) << c.y;
    }
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(display_.CoordToPixel(0, x, y));
}

TEST_F(DisplayTest, IsCellInViewCountsCellsPartlyInside) {
    struct Case {
        int32_t column, row;
        bool inside;
    };
    // 13 1/3 cells across from column 1 reach column 14; the check allows one cell more each way.
    const Case cases[] = {{1, 1, true},  {0, 1, false},  {1, 0, false}, {14, 1, true},
                          {15, 9, true}, {16, 1, false}, {1, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(display_.IsCellInView(static_cast<CellNumber>(c.row * 64 + c.column)), c.inside)
            << c.column << ", " << c.row;
    Place(MakeCoord(256 + 200, 256));  // the fraction is dropped: column 1 still counts
    EXPECT_TRUE(display_.IsCellInView(65));
}

TEST_F(DisplayTest, ScrollMapBendsAlongTheEdges) {
    struct Case {
        Coordinate from;
        Facing facing;
        Facing moves;  // the facing the view moves in
    };
    constexpr int32_t kStep = 64;
    const Coordinate left_edge = CellCorner(1, 20);
    const Coordinate top_edge = CellCorner(20, 1);
    const Coordinate right_edge = MakeCoord(63 * 256 - 3413, 20 * 256);
    const Coordinate bottom_edge = MakeCoord(20 * 256, 63 * 256 - 2048);
    const Case cases[] = {
        {left_edge, 160, 128},    // south-west at the left edge goes south
        {left_edge, 224, 0},      // north-west goes north
        {left_edge, 192, 192},    // straight at the edge: no bending (and no move)
        {top_edge, 224, 192},     // north-west at the top edge goes west
        {top_edge, 32, 64},       // north-east goes east
        {right_edge, 32, 0},      // north-east at the right edge goes north
        {right_edge, 96, 128},    // south-east goes south
        {bottom_edge, 96, 64},    // south-east at the bottom edge goes east
        {bottom_edge, 160, 192},  // south-west goes west
        {CellCorner(20, 20), 160, 160},
    };
    for (const Case& c : cases) {
        Place(c.from);
        int32_t distance = kStep;
        const bool moved = display_.ScrollMap(c.facing, distance, true);
        Place(c.from);
        int32_t expected_distance = kStep;
        const Coordinate expected = MoveCoord(kStep, c.moves, c.from);
        const bool expected_move = c.facing != 192 || c.from != left_edge;
        EXPECT_EQ(moved, expected_move) << int(c.facing);
        if (!expected_move) continue;
        EXPECT_EQ(distance, expected_distance) << int(c.facing);
        display_.ScrollMap(c.facing, distance, true);
        EXPECT_EQ(display_.PendingPosition(), expected) << int(c.facing) << " from " << c.from;
    }
}

TEST_F(DisplayTest, ScrollMapAsksCutsShortAndRefuses) {
    // At the top-left corner north-west becomes west (the top edge's rule), which the corner stops.
    Place(CellCorner(1, 1));
    int32_t distance = 100;
    EXPECT_FALSE(display_.ScrollMap(224, distance, true));
    distance = 0;
    EXPECT_FALSE(display_.ScrollMap(128, distance, true));

    // Asking leaves the view where it is and tells how far it could go.
    Place(CellCorner(1, 1) + 100);
    distance = 300;
    EXPECT_TRUE(display_.ScrollMap(192, distance, false));
    EXPECT_EQ(distance, 100);
    EXPECT_EQ(display_.PendingPosition(), CellCorner(1, 1) + 100);

    distance = 300;
    EXPECT_TRUE(display_.ScrollMap(192, distance, true));
    EXPECT_EQ(distance, 100);
    EXPECT_EQ(display_.PendingPosition(), CellCorner(1, 1));
    EXPECT_EQ(display_.TacticalPosition(), CellCorner(1, 1) + 100);  // current only at the next draw
}

TEST_F(DisplayTest, ShroudEdgesFollowTheSideAndCornerMasks) {
    const int8_t sides[16] = {-2, 0, 1, 2, 3, -1, 4, -1, 5, 6, -1, -1, 7, -1, -1, -1};
    const int8_t corners[16] = {-2, 8, 9, -1, 10, -1, -1, -1, 11, -1, -1, -1, -1, -1, -1, -1};
    const int32_t centre = 20 * 64 + 20;
    const int32_t side_offsets[4] = {-64, 1, 64, -1};      // north 1, east 2, south 4, west 8
    const int32_t corner_offsets[4] = {-63, 65, 63, -65};  // north-east 1, south-east 2, ...
    for (int32_t kind = 0; kind < 2; ++kind) {
        const int32_t* offsets = kind == 0 ? side_offsets : corner_offsets;
        const int8_t* table = kind == 0 ? sides : corners;
        for (int32_t mask = 0; mask < 16; ++mask) {
            display_.ClearCells();
            for (int32_t bit = 0; bit < 4; ++bit) {
                if (mask & (1 << bit))
                    display_.CellAt(static_cast<CellNumber>(centre + offsets[bit])).flags |= kCellMapped;
            }
            EXPECT_EQ(display_.ShroudEdgeIcon(centre), table[mask])
                << (kind == 0 ? "sides " : "corners ") << mask;
        }
    }
    display_.ClearCells();
    At(20, 20).flags |= kCellMapped;
    EXPECT_EQ(display_.ShroudEdgeIcon(centre), -1);
    // Row 0 and cells past the map have no edge; row 63 reads no neighbour past the map.
    EXPECT_EQ(display_.ShroudEdgeIcon(5), -2);
    EXPECT_EQ(display_.ShroudEdgeIcon(4096), -2);
    EXPECT_EQ(display_.ShroudEdgeIcon(-1), -2);
    At(10, 62).flags |= kCellMapped;
    EXPECT_EQ(display_.ShroudEdgeIcon(63 * 64 + 10), 0);
}

TEST_F(DisplayTest, RevealCellMapsTheCellAndShowsItsEdges) {
    EXPECT_FALSE(display_.RevealCell(20 * 64 + 20, HouseId::kBadGuy));  // not the player's house
    EXPECT_FALSE(Mapped(20, 20));
    EXPECT_FALSE(display_.RevealCell(-1, HouseId::kGoodGuy));
    EXPECT_FALSE(display_.RevealCell(4096, HouseId::kGoodGuy));

    ASSERT_TRUE(display_.RevealCell(20 * 64 + 20, HouseId::kGoodGuy));
    EXPECT_TRUE(Mapped(20, 20));
    EXPECT_TRUE(Visible(20, 20));
    EXPECT_FALSE(display_.RevealCell(20 * 64 + 20, HouseId::kGoodGuy));  // mapped already
    // Each neighbour shows an edge: visible, not mapped.
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            EXPECT_TRUE(Visible(20 + dx, 20 + dy)) << dx << ", " << dy;
            EXPECT_FALSE(Mapped(20 + dx, 20 + dy)) << dx << ", " << dy;
        }
    }
    // A cell between two mapped cells has no edge to show: it is mapped too.
    ASSERT_TRUE(display_.RevealCell(22 * 64 + 20, HouseId::kGoodGuy));
    EXPECT_TRUE(Mapped(20, 21));
    EXPECT_TRUE(Mapped(20, 22));
    // The last row's neighbours past the map are left alone.
    EXPECT_TRUE(display_.RevealCell(63 * 64 + 30, HouseId::kGoodGuy));
    EXPECT_TRUE(Visible(30, 62));
}

TEST_F(DisplayTest, RefreshCellsMarksOnlyCellsOfThePlayableArea) {
    CellRedrawMap.ResetAll();
    const int16_t offsets[] = {0x7FFE, 0, 1, -65, kCellListEnd};
    display_.RefreshCells(65, offsets);  // 65 - 65 = cell 0 lies outside the area
    EXPECT_TRUE(IsCellMarkedForRedraw(65));
    EXPECT_TRUE(IsCellMarkedForRedraw(66));
    EXPECT_FALSE(IsCellMarkedForRedraw(0));
}

TEST_F(DisplayTest, TheImageComesBackFieldByField) {
    Place(CellCorner(10, 12) + 0x00050003);
    display_.SetTacticalPosition(CellCorner(11, 12));
    uint8_t image[1432] = {};
    RecordWriter writer(image, sizeof image);
    ASSERT_TRUE(display_.Save(writer));
    const uint32_t written = writer.Position();

    CursorLayer loaded;
    loaded.OneTimeInit();
    RecordReader reader(image, sizeof image);
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(reader.Position(), written);
    EXPECT_EQ(loaded.TacticalPosition(), display_.TacticalPosition());
    EXPECT_EQ(loaded.PendingPosition(), CellCorner(11, 12));
    EXPECT_EQ(loaded.ViewWidth(), 3413);
    EXPECT_EQ(loaded.ViewY(), 8);
    EXPECT_EQ(loaded.MapWidth(), 62);
    EXPECT_NE(loaded.TacticalFlags() & TacticalMap::kViewRedraw, 0);

    // A view off the screen is refused and changes nothing.
    uint8_t bad[1432];
    std::copy(image, image + sizeof image, bad);
    // The tactical map's fields end its part of the image; the levels above write theirs after it.
    uint8_t tactical_part[1432];
    RecordWriter tactical(tactical_part, sizeof tactical_part);
    display_.TacticalMapBase::WriteImage(tactical);
    const uint32_t view_x_at =
        tactical.Position() - 16 - 1 - 4 - 4 - 4;  // before view y, requested, flags, band
    bad[view_x_at] = 0x40;
    bad[view_x_at + 1] = 0x01;  // 320
    RecordReader bad_reader(bad, sizeof bad);
    EXPECT_FALSE(loaded.Load(bad_reader));
    EXPECT_EQ(loaded.ViewX(), 0);
}

}  // namespace
