#include "objects/coordinate.h"

#include <gtest/gtest.h>

namespace {

TEST(CoordinateCells, ConvertBetweenCoordinatesCellsAndTargets) {
    EXPECT_EQ(CoordToCell(MakeCoord(0x0580, 0x0A10)), 10 * 64 + 5);
    EXPECT_EQ(CoordToCell(MakeCoord(0x3FFF, 0x3FFF)), 4095);
    EXPECT_EQ(CellToCoord(10 * 64 + 5), MakeCoord(0x0580, 0x0A80));
    EXPECT_EQ(CellToCoord(0), 0x00800080u);
    EXPECT_EQ(CellToTarget(4095), 0x1FFF);
    EXPECT_EQ(TargetKindOf(CellToTarget(77)), TargetKind::Cell);
    EXPECT_EQ(TargetIndexOf(CellToTarget(77)), 77u);
    EXPECT_EQ(MakeTarget(TargetKind::TeamType, 5), 0xC005);
    EXPECT_FALSE(TargetIsSet(0));
    EXPECT_TRUE(TargetIsSet(0x1000));  // cell 0 is a set target
    EXPECT_TRUE(CellOnMap(0));
    EXPECT_TRUE(CellOnMap(4095));
    EXPECT_FALSE(CellOnMap(4096));
    EXPECT_FALSE(CellOnMap(-1));
}

TEST(CoordDistance, AddsHalfTheSmallerAxisIn16Bits) {
    struct Case {
        Coordinate a, b;
        uint16_t expected;
    };
    const Case cases[] = {
        {MakeCoord(256, 256), MakeCoord(1024, 512), 896},  // three across, one down
        {MakeCoord(1024, 512), MakeCoord(256, 256), 896},  // symmetric
        {MakeCoord(100, 100), MakeCoord(100, 100), 0},
        {MakeCoord(0, 0), MakeCoord(0, 3), 3},
        {MakeCoord(0, 0), MakeCoord(3, 3), 4},                 // 3 + (3 >> 1)
        {MakeCoord(0, 0), MakeCoord(0x8000, 0), 0x8000},       // -32768 stays 32768 as unsigned
        {MakeCoord(0, 0), MakeCoord(0x7000, 0x7000), 0xA800},  // 0x7000 + 0x3800
        {MakeCoord(0, 0), MakeCoord(0xFFFF, 0xFFFF), 1},       // differences of -1 each
        {MakeCoord(0, 0), MakeCoord(0x8000, 0x8000), 0xC000},  // larger + smaller / 2 in 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoordDistance(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
    }
}

// A soldier's step reads the distance to its goal from the differences it works its facing out of:
// each half taken as a signed 16-bit number, so that a difference may reach past 16 bits.
TEST(CoordDistance, IsTheDistanceOfTheFacingsDifferences) {
    const uint16_t halves[] = {0, 1, 15, 16, 0x3FFF, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xC000, 0xFFFE, 0xFFFF};
    for (const uint16_t x1 : halves) {
        for (const uint16_t y1 : halves) {
            for (const uint16_t x2 : halves) {
                for (const uint16_t y2 : halves) {
                    const Coordinate from = MakeCoord(x1, y1);
                    const Coordinate to = MakeCoord(x2, y2);
                    const int32_t east = static_cast<int16_t>(x2) - static_cast<int16_t>(x1);
                    const int32_t north = static_cast<int16_t>(y1) - static_cast<int16_t>(y2);
                    ASSERT_EQ(DistanceOfDifferences(east, north), CoordDistance(from, to))
                        << std::hex << from << " " << to;
                    ASSERT_EQ(FacingOfDifferences(east, north), CoordFacing(from, to))
                        << std::hex << from << " " << to;
                }
            }
        }
    }
}

TEST(Facing256From, CountsMirroredOctantsBackFrom63) {
    struct Case {
        int32_t x2, y2;
        Facing expected;
    };
    const Case cases[] = {
        {10, 0, 0},    {20, 10, 63}, {10, 20, 127}, {0, 10, 192},  {20, 0, 32},
        {20, 20, 95},  {0, 20, 160}, {0, 0, 223},   {10, 10, 255}, {11, 0, 3},  // h = (1 * 256 / 10) >> 3 = 3
        {20, 9, 60},                                                            // mirrored: 63 - 3
        {1010, 9, 63},  // small < 256: both halved until large < 256, leaving small 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Facing256From(10, 10, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
    }
    // Large distances use a 64-bit dividend and halve both sides only when the small side is short.
    EXPECT_EQ(Facing256From(0, 0, 2000000000, -2000000000), 32);  // small × 256 needs 64 bits
    EXPECT_EQ(Facing256From(0, 0, 100000, -300), 63);
    EXPECT_EQ(Facing256From(0, 0, INT32_MIN, 0), 192);  // no overflow on the most negative difference
}

TEST(Facing8From, PicksTheNearerOfAxisAndDiagonal) {
    struct Case {
        int32_t x2, y2;
        Facing expected;
    };
    const Case cases[] = {
        {13, 9, 64},   // east: 1 < (3 + 1) >> 1
        {12, 9, 32},   // north-east
        {10, 10, 32},  // equal points
        {10, 0, 0},   {20, 10, 64}, {10, 20, 128}, {0, 10, 192}, {20, 20, 96},
        {0, 20, 160}, {0, 0, 224},  {11, 0, 0},    {9, 20, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Facing8From(10, 10, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
    }
}

TEST(CoordFacing, ReadsTheHalvesAsSignedWords) {
    const Coordinate centre = MakeCoord(0x0880, 0x0880);
    EXPECT_EQ(CoordFacing(centre, MakeCoord(0x0880, 0x0780)), 0);
    EXPECT_EQ(CoordFacing(centre, MakeCoord(0x0980, 0x0880)), 63);
    EXPECT_EQ(CoordFacing(centre, centre), 255);
    // 0xFF80 is -128: west of x = 0x0080, not far east.
    EXPECT_EQ(CoordFacing(MakeCoord(0x0080, 0x0080), MakeCoord(0xFF80, 0x0080)), 192);
    EXPECT_EQ(CoordDirection(centre, MakeCoord(0x0980, 0x0780)), 32);
    EXPECT_EQ(CoordDirection(centre, MakeCoord(0x0780, 0x0880)), 192);
    EXPECT_EQ(CellDirection(5 * 64 + 5, 9 * 64 + 5), 128);
    EXPECT_EQ(CellDirection(5 * 64 + 5, 4 * 64 + 6), 32);
    EXPECT_EQ(CellDirection(100, 100), 32);
}

TEST(AdjacentCoord, StepsToTheNeighbourCentre) {
    const Coordinate inside = MakeCoord(0x0512, 0x05F0);  // somewhere in cell (5, 5)
    EXPECT_EQ(AdjacentCoord(2, inside), MakeCoord(0x0680, 0x0580));
    EXPECT_EQ(AdjacentCoord(9, inside), AdjacentCoord(1, inside));
    EXPECT_EQ(AdjacentCoord(1, inside), MakeCoord(0x0680, 0x0480));
    EXPECT_EQ(AdjacentCoord(7, inside), MakeCoord(0x0480, 0x0480));
    EXPECT_EQ(AdjacentCoord(4, inside), MakeCoord(0x0580, 0x0680));
    // Each half wraps in 16 bits without carrying into the other.
    EXPECT_EQ(AdjacentCoord(7, MakeCoord(0x0010, 0x0010)), MakeCoord(0xFF80, 0xFF80));
    EXPECT_EQ(AdjacentCoord(3, MakeCoord(0xFF10, 0xFF10)), MakeCoord(0x0080, 0x0080));
    for (int direction = 0; direction < 8; ++direction) {
        const CellNumber cell = 20 * 64 + 20;
        EXPECT_EQ(CoordToCell(AdjacentCoord(direction, CellToCoord(cell))),
                  cell + AdjacentCellOffset[direction])
            << direction;
    }
}

TEST(FacingToFrame32, ReproducesTheIrregularRuns) {
    // (last facing of a run, its frame): the next facing starts the next frame.
    const std::pair<int, int> run_ends[] = {
        {4, 0},    {13, 1},   {21, 2},   {32, 3},   {38, 4},   {45, 5},   {52, 6},   {59, 7},
        {66, 8},   {73, 9},   {80, 10},  {87, 11},  {95, 12},  {103, 13}, {112, 14}, {121, 15},
        {132, 16}, {141, 17}, {150, 18}, {160, 19}, {166, 20}, {173, 21}, {180, 22}, {187, 23},
        {194, 24}, {201, 25}, {208, 26}, {215, 27}, {223, 28}, {231, 29}, {240, 30}, {249, 31},
    };
    for (const auto& [facing, frame] : run_ends) {
        EXPECT_EQ(FacingToFrame32[facing], frame) << facing;
        EXPECT_EQ(FacingToFrame32[facing + 1], (frame + 1) % 32) << facing + 1;
    }
    EXPECT_EQ(FacingToFrame32[0], 0);
    EXPECT_EQ(FacingToFrame32[255], 0);
    for (int facing = 1; facing < 256; ++facing) {
        const int step = FacingToFrame32[facing] - FacingToFrame32[facing - 1];
        EXPECT_TRUE(step == 0 || step == 1 || (facing == 250 && step == -31)) << facing;
    }
}

TEST(RotateFacing, TurnsTheShortWayAtACappedRate) {
    struct Case {
        Facing current, desired;
        int32_t rate;
        Facing after;
        bool frame_changed;
    };
    const Case cases[] = {
        {250, 10, 8, 2, false},    // clockwise through 0, both in frame 0
        {0, 128, 200, 129, true},  // rate cut to 127; -128 turns counter-clockwise
        {0, 128, 127, 129, true},  // the capped rate itself
        {0, 128, 128, 129, true},  // one above the cap
        {128, 0, 127, 1, true},    // 0 - 128 is -128 as well: counter-clockwise from 128
        {10, 20, 10, 20, true},    // |diff| == rate: steps by the rate (lands on it)
        {10, 20, 11, 20, true},    // |diff| < rate: snaps
        {10, 20, 3, 13, false},    // 10 and 13 both lie in frame 1
        {20, 10, 3, 17, false},   {5, 5, 50, 5, false},  // nothing to do
        {0, 4, 1, 1, false},      {4, 5, 1, 5, true},    // crossing the 4/5 frame boundary
    };
    for (const Case& c : cases) {
        FacingPair pair{c.current, c.desired};
        EXPECT_EQ(RotateFacing(pair, c.rate), c.frame_changed) << int(c.current) << "->" << int(c.desired);
        EXPECT_EQ(pair.current, c.after) << int(c.current) << "->" << int(c.desired);
        EXPECT_EQ(pair.desired, c.desired);
    }
}

TEST(FacingPair, SettersReportAChange) {
    FacingPair pair{7, 9};
    EXPECT_TRUE(SetDesiredFacing(pair, 20));
    EXPECT_FALSE(SetDesiredFacing(pair, 20));
    EXPECT_TRUE(SetCurrentFacing(pair, 30));
    EXPECT_FALSE(SetCurrentFacing(pair, 30));
    EXPECT_EQ(pair.current, 30);
    EXPECT_EQ(pair.desired, 20);
    ClearFacing(pair);
    EXPECT_EQ(pair.current, 0);
    EXPECT_EQ(pair.desired, 0);
}

}  // namespace
