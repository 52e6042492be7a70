/*
 * Pins down the rolling checksum of the game state: the single step, the whole sum and its storing
 * by frame. The sum takes in the values that a hook steps through CrcStep and a draw from the
 * random generator, so the tests seed the generator to get repeatable results. World state is
 * global, hence the reset at the start of both ChecksumGameState tests.
 */
#include "world/game_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "world/game_session.h"
#include "world_fakes.h"

namespace {

TEST(CrcStep, RotatesLeftByOneThenAdds) {
    struct Case {
        uint32_t check, value, expected;
    };
    // In the first row 0x80000001 rotates to 3, and 3 + 5 gives 8.
    const Case cases[] = {
        {0x80000001, 5, 8},
        {0, 0x1234, 0x1234},
        {0xFFFFFFFF, 1, 0},  // the rotation keeps all ones; the sum wraps
        {0x40000000, 0x80000000, 0},
    };
    for (const Case& c : cases) {
        uint32_t check = c.check;
        CrcStep(&check, c.value);
        EXPECT_EQ(check, c.expected) << std::hex << c.check;
    }
}

std::vector<uint32_t> SummedValues;
void StepSummedValues(uint32_t* check) {
    for (uint32_t value : SummedValues) CrcStep(check, value);
}

TEST(ChecksumGameState, WithoutObjectsIsTheRandomDraw) {
    ResetWorldState();
    SeedRandomNumbers(1234);
    ChecksumGameState();
    SeedRandomNumbers(1234);
    EXPECT_EQ(GameCheck, static_cast<uint32_t>(LibraryRandom()));
}

TEST(ChecksumGameState, DependsOnTheOrderOfTheObjectsAndAdvancesTheGenerator) {
    ResetWorldState();
    SetGameCheckObjectsHook(StepSummedValues);
    // Stepped from zero, a then b gives 2a + b, while b then a gives 2b + a, so swapping them must
    // show.
    SummedValues = {0x10801080 + 64, 0x20802080 + 128};
    SeedRandomNumbers(99);
    ChecksumGameState();
    const uint32_t forward = GameCheck;
    SummedValues = {0x20802080 + 128, 0x10801080 + 64};
    SeedRandomNumbers(99);
    ChecksumGameState();
    EXPECT_NE(GameCheck, forward);

    // Twice in one frame: the second draw differs.
    SummedValues.clear();
    SeedRandomNumbers(5);
    ChecksumGameState();
    const uint32_t first = GameCheck;
    ChecksumGameState();
    EXPECT_NE(GameCheck, first);

    // Frame 37 must land in slot 5, its remainder by 32.
    GameFrame = 37;
    ComputeAndStoreGameCheck();
    EXPECT_EQ(GameCheckHistory[5], GameCheck);
    ResetWorldState();
}

}  // namespace
