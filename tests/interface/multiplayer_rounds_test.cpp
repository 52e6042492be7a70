#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interface/multiplayer_score.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

// The score table as the sides fill it at the end of each multiplayer round.

namespace {

struct Player {
    const char* name;
    int32_t color;
    int32_t house;  // HouseType id
    int32_t unit_kills;
    int32_t building_kills;
    bool defeated;
};

class MultiplayerRounds : public testing::Test {
  protected:
    void SetUp() override {
        InitHousesOnce();
        ResetMultiplayerScores();
        MultiplayerScoreRound = 0;
    }
    void TearDown() override {
        ResetHouseState();
        PlayerCount = 0;
        MultiplayerScoreRound = 0;
        ResetMultiplayerScores();
        GameWinFlag = GameLoseFlag = false;
        GameType = GameMode::Single;
    }

    // A round played by the players, its kills counted against side 4, recorded in the current slot;
    // then the slot moves on as the score screen's sequence moves it.
    static void PlayRound(const std::vector<Player>& players) {
        ResetHouseState();
        PlayerCount = static_cast<int32_t>(players.size());
        for (size_t i = 0; i < players.size(); ++i) {
            const Player& p = players[i];
            House* const house = AllocateHouse(HouseIdOf(p.house));
            ASSERT_NE(house, nullptr);
            house->SetUnitsKilled(HouseId::kMulti1, p.unit_kills);
            house->SetBuildingsKilled(HouseId::kMulti2, p.building_kills);
            house->Set(HouseFlag::kDefeated, p.defeated);
            PlayerIds[i] = static_cast<uint8_t>(p.color << 4);
            PlayerHouseIds[i] = HouseIdOf(p.house);
            std::snprintf(PlayerNames[i], sizeof PlayerNames[i], "%s", p.name);
        }
        RecordMultiplayerRound();
        if (MultiplayerScoreRound < 3) ++MultiplayerScoreRound;
    }

    static std::string Row(int32_t r) {
        const MultiplayerScoreRow& row = MultiplayerScores[r];
        char text[96];
        std::snprintf(text, sizeof text, "%s c%d w%d %d %d %d %d", row.name, row.colour, row.wins,
                      row.results[0], row.results[1], row.results[2], row.results[3]);
        return text;
    }
};

TEST_F(MultiplayerRounds, EachPlayerKeepsItsRowByNameWithItsKillsAndWins) {
    // Round 1: two players, the second falls.
    PlayRound({{"ANNA", 2, 4, 3, 1, false}, {"BORIS", 5, 6, 2, 0, true}});
    EXPECT_EQ(Row(0), "ANNA c2 w1 4 -1 -1 -1");
    EXPECT_EQ(Row(1), "BORIS c5 w0 2 -1 -1 -1");
    EXPECT_EQ(MultiplayerScores[2].name[0], 0);

    // Round 2: a third player comes, on other sides and in other colours; the table keeps its rows.
    PlayRound({{"BORIS", 1, 5, 7, 2, false}, {"CARLA", 0, 4, 0, 0, true}, {"ANNA", 3, 7, 1, 0, true}});
    EXPECT_EQ(Row(0), "ANNA c3 w1 4 1 -1 -1");
    EXPECT_EQ(Row(1), "BORIS c1 w1 2 9 -1 -1");
    EXPECT_EQ(Row(2), "CARLA c0 w0 -1 0 -1 -1");

    // Round 3: Anna stays away and gets no result; two winners allied.
    PlayRound({{"BORIS", 1, 5, 0, 0, false}, {"CARLA", 0, 4, 5, 5, false}});
    EXPECT_EQ(Row(0), "ANNA c3 w1 4 1 -1 -1");
    EXPECT_EQ(Row(1), "BORIS c1 w2 2 9 0 -1");
    EXPECT_EQ(Row(2), "CARLA c0 w1 -1 0 10 -1");

    // Rounds 4 and 5 write the last slot; the score screen moves the older ones down before it shows.
    PlayRound({{"ANNA", 3, 7, 6, 0, false}});
    EXPECT_EQ(Row(0), "ANNA c3 w2 4 1 -1 6");
    ShiftMultiplayerResults();
    PlayRound({{"ANNA", 3, 7, 8, 0, false}, {"BORIS", 1, 5, 1, 0, true}});
    EXPECT_EQ(Row(0), "ANNA c3 w3 1 -1 6 8");
    EXPECT_EQ(Row(1), "BORIS c1 w2 9 0 -1 1");
    EXPECT_EQ(Row(2), "CARLA c0 w1 0 10 -1 -1");
}

TEST_F(MultiplayerRounds, TheGamesEndSetsTheFlagAndFillsTheRound) {
    ResetHouseState();
    House* const house = AllocateHouse(HouseId::kMulti1);
    ASSERT_NE(house, nullptr);
    house->SetUnitsKilled(HouseId::kMulti3, 12);
    PlayerCount = 1;
    PlayerIds[0] = 0x40;
    PlayerHouseIds[0] = HouseId::kMulti1;
    std::snprintf(PlayerNames[0], sizeof PlayerNames[0], "%s", "DORA");
    EndMultiplayerGame(true);
    EXPECT_TRUE(GameWinFlag);
    EXPECT_FALSE(GameLoseFlag);
    EXPECT_EQ(Row(0), "DORA c4 w1 12 -1 -1 -1");
}

TEST_F(MultiplayerRounds, NamesOfEveryLengthStayInsideTheirRow) {
    ResetHouseState();
    ASSERT_NE(AllocateHouse(HouseId::kMulti1), nullptr);
    PlayerCount = 1;
    PlayerIds[0] = 0x10;
    PlayerHouseIds[0] = HouseId::kMulti1;
    // An eleven-letter name fills the row's field with its terminator.
    std::memset(PlayerNames[0], 'N', sizeof PlayerNames[0]);
    RecordMultiplayerRound();
    EXPECT_EQ(std::string(MultiplayerScores[0].name), std::string(11, 'N'));
    // The same name comes back to its row.
    RecordMultiplayerRound();
    EXPECT_EQ(MultiplayerScores[0].wins, 2);
    EXPECT_EQ(MultiplayerScores[1].name[0], 0);
}

}  // namespace
