#include "objects/coordinate_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/random.h"

namespace {

std::vector<int16_t> ListOf(const int16_t* list) {
    std::vector<int16_t> out;
    while (*list != kCellListEnd) out.push_back(*list++);
    return out;
}

TEST(SineTable, IsTruncatedSineWithFourExceptions) {
    for (int i = 0; i < 256; ++i) {
        int expected = static_cast<int>(127 * std::sin(2 * M_PI * i / 256));
        if (i == 38) expected = 101;
        if (i == 44) expected = 111;
        if (i == 172) expected = -111;
        if (i == 192) expected = -126;
        EXPECT_EQ(SineTable[i], expected) << i;
    }
    EXPECT_EQ(SineTable[64], 127);
    EXPECT_EQ(SineTable[90], 102);
    EXPECT_EQ(CosineOf(0), 127);
    EXPECT_EQ(CosineOf(64), 0);
    EXPECT_EQ(CosineOf(128), -126);  // sin[192]
    EXPECT_EQ(CosineOf(230), SineTable[38]);
}

TEST(MoveCoord, FloorsTheScaledStepAndWrapsEachHalf) {
    struct Case {
        int32_t distance;
        Facing direction;
        Coordinate from, expected;
    };
    const Case cases[] = {
        {256, 64, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080 + 254, 0x1080)},
        {128, 0, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080, 0x1080 - 127)},
        {1, 192, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080 - 1, 0x1080)},  // floor(-126/128) = -1
        {1, 64, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080, 0x1080)},       // floor(127/128) = 0
        {-1, 64, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080 - 1, 0x1080)},  // negative distance
        {256, 128, MakeCoord(0x1080, 0x1080), MakeCoord(0x1080, 0x1080 + 252)},
        {256, 192, MakeCoord(0x0010, 0x0010), MakeCoord(0xFF14, 0x0010)},           // x wraps below 0
        {512, 0, MakeCoord(0x0010, 0x0010), MakeCoord(0x0010, 0xFE14)},             // y wraps, x untouched
        {256, 64, MakeCoord(0xFFF0, 0x1234), MakeCoord(0x00EE, 0x1234)},            // no carry into y
        {0x10100, 64, MakeCoord(0x1000, 0x1000), MakeCoord(0x1000 + 254, 0x1000)},  // 16-bit distance
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveCoord(c.distance, c.direction, c.from), c.expected)
            << c.distance << " at " << int(c.direction) << std::hex << " from " << c.from;
    }
    int16_t x = 100, y = 100;
    MoveXY(128, 32, x, y);  // sin[32] = 89, cos[32] = 89
    EXPECT_EQ(x, 100 + 89);
    EXPECT_EQ(y, 100 - 89);
}

TEST(ScatterCoord, DrawsOneDirectionAndRefusesOffMapResults) {
    const Coordinate centre = MakeCoord(0x2080, 0x2080);
    SeedRandomNumbers(12345);
    const Facing direction = static_cast<Facing>(RandomBetween(0, 254));
    const Coordinate expected = MoveCoord(300, direction, centre);
    SeedRandomNumbers(12345);
    EXPECT_EQ(ScatterCoord(false, 300, centre), expected);
    SeedRandomNumbers(12345);
    EXPECT_EQ(ScatterCoord(true, 300, centre), (expected & 0xFF00FF00u) | 0x00800080u);

    // From the top-left corner most directions leave the map; those give the input back, the others
    // stay on it. Every call draws exactly one number.
    const Coordinate corner = MakeCoord(0x0010, 0x0010);
    SeedRandomNumbers(7);
    for (int i = 0; i < 200; ++i) {
        const uint32_t state = RandomLibraryState;
        const Coordinate moved = ScatterCoord(false, 512, corner);
        RandomLibraryState = state;
        const Coordinate raw = MoveCoord(512, static_cast<Facing>(RandomBetween(0, 254)), corner);
        EXPECT_EQ(moved, (raw & 0xC000C000u) ? corner : raw);
    }
    // Beyond the right edge (x 0x4000 or more) counts as off the map too: find a seed whose draw
    // points east.
    uint32_t seed = 1;
    for (;; ++seed) {
        SeedRandomNumbers(seed);
        const int drawn = RandomBetween(0, 254);
        if (drawn > 40 && drawn < 90) break;
    }
    const Coordinate right_edge = MakeCoord(0x3FF0, 0x2080);
    SeedRandomNumbers(seed);
    EXPECT_EQ(ScatterCoord(false, 1024, right_edge), right_edge);
}

TEST(OverlapList, ChoosesNeighboursBySizeAndPosition) {
    struct Case {
        int32_t size;
        uint32_t x, y;  // position inside the cell
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {24, 128, 128, {0}},
        {24, 200, 128, {0, 1}},
        {24, 128, 129, {0, 64}},
        {24, 0, 0, {0, -1, -64, -65}},
        {24, 255, 0, {0, -64, 1, -63}},
        {24, 0, 255, {0, -1, 64, 63}},
        {24, 255, 255, {0, 1, 64, 65}},
        {0, 255, 255, {0}},      // margin 128: never past it
        {0, 0, 0, {0}},          // nor at -128
        {12, 200, 128, {0, 1}},  // margin 64: 72 > 64
        {12, 192, 128, {0}},     // 64 is not above the margin
        {12, 64, 60, {0, -64}},  // dx -64 is not below -64, dy -68 is
        {12, 63, 60, {0, -1, -64, -65}},
        {36, 128, 128, {0, -1, 1, -64, 64, -65, 65, 63, -63}},
        {26, 128, 128, {0, -1, 1, -64, 64, -65, 65, 63, -63}},  // half 13 reaches past px 12
        {26, 255, 128, {0, 1, -64, 64, 65, -63}},               // px 24
        {48, 0, 0, {0, -1, 1, -64, 64, -65, 65, 63, -63}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListOf(OverlapList(c.size, MakeCoord(0x0500 | c.x, 0x0700 | c.y))), c.expected)
            << c.size << " at " << c.x << "," << c.y;
    }
    // Every list stays as it was whatever lists are asked for after it (a list walked while a redraw
    // asks other objects for theirs).
    std::vector<const int16_t*> lists;
    for (const Case& c : cases) lists.push_back(OverlapList(c.size, MakeCoord(0x0500 | c.x, 0x0700 | c.y)));
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(ListOf(lists[i]), cases[i].expected)
            << cases[i].size << " at " << cases[i].x << "," << cases[i].y;
    }
    const std::vector<int16_t> block = {-126, -127, -128, -129, -130, -62, -63, -64, -65, -66, 2,   1,  0,
                                        -1,   -2,   62,   63,   64,   65,  66,  126, 127, 128, 129, 130};
    EXPECT_EQ(ListOf(OverlapList(60, MakeCoord(0x0512, 0x0734))), block);
    EXPECT_EQ(ListOf(OverlapList(49, 0)), block);
}

}  // namespace
