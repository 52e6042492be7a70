/*
 * Pins down the three random generators, the range functions and the seeding, mostly by exact
 * values, so a change in any sequence shows up. The generators keep their state in globals, which
 * is why tests seed or set it before they draw. Seeding alike gives the same sequence again, and
 * several tests rely on this to replay draws.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/processor.h"
#include "tests/support/tick_clock.h"

namespace {

TEST(RandomTable, IsAPermutationDrawnFromIndexOne) {
    SeedRandomNumbers(0);
    // The index moves before the byte is read, so the first draw comes from index 1 and index 0 is
    // reached last, after 256 draws.
    EXPECT_EQ(NextTableRandom(), 206);
    EXPECT_EQ(NextTableRandom(), 198);
    SeedRandomNumbers(0);
    std::set<int> seen;
    for (int i = 0; i < 256; ++i) seen.insert(NextTableRandom());
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(RandomTableIndex, 0u);  // wrapped around to the first byte
    EXPECT_EQ(NextTableRandom(), 206);
}

TEST(TableRandomPick, ScalesTheTableByteOverTheSpan) {
    struct Case {
        int a, b, expected;
    };
    // Each case starts from a reset table, whose first byte is 206.
    const Case cases[] = {
        {0, 256, 206},       // (206 × 256 + 128) / 256
        {5, 5, 5},           //
        {0, 10, 8},          // (2060 + 128) / 256 = 8.5 rounded down
        {10, 20, 18},        //
        {0, 100000, 65535},  // the product is limited to 24 bits
        {-50, 50, 30},       // (20600 + 128) / 256 = 80.9
    };
    // The scaled value is added to the lower bound: for 10 and 20 it is 8, giving 18. For 100000
    // the product 206 × 100000 passes 16777215 and is held there, giving 65535; wrapping would
    // give 14933.
    for (const Case& c : cases) {
        SeedRandomNumbers(0);
        EXPECT_EQ(TableRandomPick(c.a, c.b), c.expected) << c.a << ".." << c.b;
    }
}

TEST(LibraryRandom, FollowsTheRecurrence) {
    SeedRandomNumbers(1);
    EXPECT_EQ(LibraryRandom(), 16838);
    EXPECT_EQ(LibraryRandom(), 5758);
    EXPECT_EQ(LibraryRandom(), 10113);
    SeedRandomNumbers(12345);
    uint32_t state = 12345;
    for (int i = 0; i < 100; ++i) {
        // Unsigned 32-bit overflow is part of the recurrence. A draw takes bits 16 to 30 of the
        // new state, so it lies within 0 to 32767.
        state = state * 1103515245u + 12345u;
        ASSERT_EQ(LibraryRandom(), static_cast<int>((state >> 16) & 0x7FFF));
    }
}

// The mask is the smallest run of low one bits that covers the value, except that 0 gives 1: 5
// needs three bits, so 7.
TEST(BitMaskFor, CoversTheValue) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1},  {1, 1},     {2, 3},     {5, 7},         {7, 7},
        {8, 15}, {255, 255}, {256, 511}, {32767, 32767}, {0x80000000u, 0xFFFFFFFFu}};
    for (const auto& [x, mask] : cases) EXPECT_EQ(BitMaskFor(x), mask) << x;
}

TEST(RandomBetween, CoversItsRangeInclusivelyInEitherOrder) {
    SeedRandomNumbers(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = RandomBetween(10, 3);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 10);
        seen.insert(value);
    }
    // Both ends count: 3 to 10 are eight values.
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(RandomBetween(7, 7), 7);
    for (int i = 0; i < 200; ++i) {
        const int value = RandomBetween(-5, 5);
        ASSERT_GE(value, -5);
        ASSERT_LE(value, 5);
    }
    // A draw has 15 bits: a wide span only reaches the lower end + 32767.
    for (int i = 0; i < 200; ++i) ASSERT_LE(RandomBetween(0, 1000000), 32767);
}

TEST(RandomBetween, DrawsAreMaskedAndRedrawnAboveTheTop) {
    // Seed 1 draws 16838, 5758, 10113: masked with 7 (span 5) they give 6 (above 5, drawn again),
    // 6 again, then 1.
    SeedRandomNumbers(1);
    EXPECT_EQ(RandomBetween(0, 5), 1);
    const uint32_t state = RandomLibraryState;
    SeedRandomNumbers(1);
    for (int i = 0; i < 3; ++i) LibraryRandom();
    EXPECT_EQ(RandomLibraryState, state);  // exactly three draws were made
    SeedRandomNumbers(1);
    // 16838 masked with 7 is 6, which is within the span, so 100 + 6.
    EXPECT_EQ(RandomBetween(100, 107), 106);  // a span of 7 takes the first draw as it is
}

TEST(RandomShiftByte, GoldenSequence) {
    RandomShiftState = {1, 2, 3};
    std::vector<int> values;
    for (int i = 0; i < 5; ++i) values.push_back(RandomShiftByte());
    EXPECT_EQ(values, (std::vector<int>{4, 136, 208, 192, 176}));
}

TEST(SeedRandomNumbers, SetsAllThreeGenerators) {
    // Starts off zero to show that seeding resets the index too.
    RandomTableIndex = 77;
    SeedRandomNumbers(0x12345678);
    EXPECT_EQ(RandomLibraryState, 0x12345678u);
    // The shift generator takes the seed's bytes from the lowest up.
    EXPECT_EQ(RandomShiftState.s0, 0x78);
    EXPECT_EQ(RandomShiftState.s1, 0x56);
    EXPECT_EQ(RandomShiftState.s2, 0x34);
    EXPECT_EQ(RandomTableIndex, 0u);
}

TEST(Randomize, SeedsWithTheSecondsOfTheDayOnTheRealClockOnly) {
    {
        KeptClockMode real(platform::ClockMode::Real);
        Randomize();
        EXPECT_LE(RandomLibraryState, 86400u);
    }
    // A run on a virtual clock repeats, its multiplayer seeds with it.
    for (const platform::ClockMode mode : {platform::ClockMode::Virtual, platform::ClockMode::Manual}) {
        KeptClockMode kept(mode);
        // Far above 86400, so a seed taken from the time of day could not match it by chance.
        RandomLibraryState = 0x87654321u;
        Randomize();
        EXPECT_EQ(RandomLibraryState, 0x87654321u);
    }
}

TEST(CpuClass, IsAtLeastFiveHere) { EXPECT_GE(CpuClass(), 5); }

}  // namespace
