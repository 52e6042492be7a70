/*
 * Exercises the computer taunts through global game state: houses are allocated to decide who may
 * speak, SendComputerTaunt is called repeatedly, and the outcome is read back from TheMessageList.
 * Since a taunt is drawn at random, the tests gather or search many draws instead of expecting one
 * fixed line. The fixture resets the houses, the messages and the last chat line so that no test
 * sees another's leftovers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "interface/computer_taunts.h"
#include "interface/message_list.h"
#include "interface/multiplayer_state.h"
#include "tests/interface/interface_fixture.h"
#include "world/house.h"

namespace {

// The computer's taunts: lines from the first computer side still in the game.
class TauntTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        ResetHouseState();
        TheMessageList.Reset(0, 0, 6, 21, 7);
        Multiplayer.Connection.LastChatLine[0] = '\0';
    }
    void TearDown() override {
        TheMessageList.Reset(0, 0, 6, 21, 7);
        ResetHouseState();
        InterfaceTest::TearDown();
    }
    // With no messages this asks for line -1; a null label or null text becomes "", so callers can
    // compare without a check.
    static std::string LastLine() {
        const int32_t count = TheMessageList.MessageCount();
        const TextLabel* line = TheMessageList.Line(count - 1);
        return line != nullptr && line->Text() != nullptr ? line->Text() : "";
    }
};

TEST_F(TauntTest, OnlyALiveComputerSideTaunts) {
    House* human = AllocateHouse(HouseId::kMulti1);
    ASSERT_NE(human, nullptr);
    human->Set(HouseFlag::kHuman, true);
    House* beaten = AllocateHouse(HouseId::kMulti2);
    ASSERT_NE(beaten, nullptr);
    beaten->Set(HouseFlag::kDefeated, true);
    for (int i = 0; i < 20; ++i) SendComputerTaunt();
    EXPECT_EQ(TheMessageList.MessageCount(), 0);

    House* computer = AllocateHouse(HouseId::kMulti3);
    ASSERT_NE(computer, nullptr);
    // Every draw gives a stock taunt, or, with no chat line yet, nothing.
    SeedTauntRandom(7);
    std::set<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        const int32_t before = TheMessageList.MessageCount();
        SendComputerTaunt();
        // A silent draw after an earlier taunt inserts the old last line again, which the set
        // ignores. Only silent draws before the first taunt need to be kept out.
        if (TheMessageList.MessageCount() > before || !LastLine().empty()) lines.insert(LastLine());
    }
    ASSERT_FALSE(lines.empty());
    const std::string prefix = std::string(GameText(613)) + " ";
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_GT(lines.size(), 3u);  // more than one stock taunt comes up
}

TEST_F(TauntTest, TheTauntsOwnGeneratorRepeatsFromItsSeed) {
    std::vector<int32_t> first, second;
    SeedTauntRandom(12345);
    for (int i = 0; i < 50; ++i) first.push_back(TauntRandom(0, 10000));
    SeedTauntRandom(12345);
    for (int i = 0; i < 50; ++i) second.push_back(TauntRandom(0, 10000));
    EXPECT_EQ(first, second);
    for (int32_t value : first) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 10000);
    }
    // The game's own generators are not drawn.
    SeedRandomNumbers(99);
    // The first draw after seed 99 is the reference. If TauntRandom used the same generator, its
    // 100 draws below would move the sequence on and the second draw would differ.
    const int expected = RandomBetween(0, 1000000);
    SeedRandomNumbers(99);
    for (int i = 0; i < 100; ++i) TauntRandom(0, 3);
    EXPECT_EQ(RandomBetween(0, 1000000), expected);
}

TEST_F(TauntTest, TheLastChatLineIsRepeatedSometimes) {
    AllocateHouse(HouseId::kMulti1);
    std::snprintf(Multiplayer.Connection.LastChatLine, sizeof Multiplayer.Connection.LastChatLine, "%s",
                  "you will fall!");
    bool repeated = false;
    for (int i = 0; i < 200 && !repeated; ++i) {
        SendComputerTaunt();
        const std::string line = LastLine();
        // Only a fragment is looked for, so the rest of the repeated sentence may differ, but its
        // closing mark must survive.
        repeated = line.find("fall") != std::string::npos;
        if (repeated) {
            EXPECT_EQ(line.back(), '!');
        }
    }
    EXPECT_TRUE(repeated);
}

}  // namespace
