/*
 * Checks how a multiplayer start deals out its forces, first on the functions for rows, shares,
 * multiplier and start cells, then through whole scenario reads. The whole reads use
 * MultiplayerStart, which writes a map with four start points as SCM01EA and sets the multiplayer
 * globals. A test calls Players before ReadScenarioFile, because the read hands out sides from the
 * player table, and then inspects the houses and the infantry pool. The globals outlive a test, so
 * the fixture saves them before changing them and restores them in TearDown.
 */
#include <algorithm>
#include <map>
#include <type_traits>
#include <vector>

#include "objects/infantry.h"
#include "tests/support/front_end_entry.h"
#include "tests/world/scenario_fixture.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/scenario_forces.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"

namespace {

TEST(StartingForces, RowsAndSharesByBuildLevel) {
    // The result is the index of the last row allowed, not a count: 3 means rows 0 to 3 can be
    // dealt.
    EXPECT_EQ(LastRowForLevel(kStartingUnitRows, 8, 4), 3);
    EXPECT_EQ(LastRowForLevel(kStartingInfantryRows, 5, 4), 2);
    EXPECT_EQ(LastRowForLevel(kStartingUnitRows, 8, 5), 5);  // both rows of level 5
    EXPECT_EQ(LastRowForLevel(kStartingUnitRows, 8, 1), 0);
    EXPECT_EQ(LastRowForLevel(kStartingInfantryRows, 5, 98), 4);

    // 10 units: 6 vehicles over rows 0, 1, 2, 3, 0, 1 and 4 infantry over rows 0, 1, 2, 0.
    int32_t units[8];
    int32_t infantry[5];
    // The product comes first, so 10 * 2 / 3 is 20 / 3 = 6 vehicles, and the infantry get the
    // remaining 10 - 6 = 4. The second argument is the last row index, so 3 deals over four rows.
    DealStartingShares(10 * 2 / 3, 3, units);
    DealStartingShares(10 - 10 * 2 / 3, 2, infantry);
    // Only the rows up to the last one are compared; the arrays start uninitialised, and nothing
    // is expected of the entries past it.
    EXPECT_EQ(std::vector<int32_t>(units, units + 4), (std::vector<int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(std::vector<int32_t>(infantry, infantry + 3), (std::vector<int32_t>{2, 1, 1}));
}

TEST(StartingForces, MultiplierOfComputerSides) {
    struct Case {
        bool computer;
        bool bases;
        int32_t houses;
        int32_t players;
        int32_t multiplier;
    };
    // With bases, a computer side gets 3 divided by the number of computer sides (houses less
    // players), in whole numbers and never below 1. Four houses with two players give 3 / 2 = 1.
    const Case cases[] = {
        {false, true, 4, 4, 1},  // every side human: no division
        {true, true, 4, 2, 1},   // 3 / 2
        {true, true, 4, 3, 3},   // 3 / 1
        {true, true, 6, 1, 1},   // 3 / 5 is 0, at least 1
        {true, false, 4, 3, 1},  // no bases
        {false, true, 4, 3, 1},  // the human side
    };
    for (const Case& c : cases) {
        // The inputs print without separators, so a failure of the second case shows 1142.
        EXPECT_EQ(StartingForceMultiplier(c.computer, c.bases, c.houses, c.players), c.multiplier)
            << c.computer << c.bases << c.houses << c.players;
    }
}

using StartCells = ScenarioFolder;

TEST_F(StartCells, CellsStayInsideThePlayableArea) {
    // The area covers columns 10 to 29 and rows 10 to 24, and a cell number is row * 64 + column.
    // A step past an edge stops at it: 40 rows south from row 10 ends on row 24.
    GameMap->SetMapBounds(10, 10, 20, 15);
    const int32_t top_left = 10 * 64 + 10;
    EXPECT_EQ(CellInDirection(top_left, 0, 3), top_left);               // north on the top row
    EXPECT_EQ(CellInDirection(top_left, 7, 3), top_left);               // north-west in the corner
    EXPECT_EQ(CellInDirection(top_left, 2, 3), top_left + 3);           // east
    EXPECT_EQ(CellInDirection(top_left, 3, 2), top_left + 2 * 64 + 2);  // south-east
    EXPECT_EQ(CellInDirection(top_left, 4, 40), 24 * 64 + 10);          // south to the bottom row
    EXPECT_EQ(CellInDirection(top_left + 65, 9, 3), top_left + 65);     // no such direction
    // One draw could stay inside by luck, so the corner cell, where a move up or left would leave
    // the area, is tried 50 times. A radius of 0 must leave the cell as it is.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(JitterCell(top_left + 130, 0), top_left + 130);
        const int32_t moved = JitterCell(top_left, 4);
        EXPECT_TRUE(GameMap->InMapBounds(moved)) << moved;
        EXPECT_LE(CellDistance(moved, top_left), 6);
    }
}

TEST_F(StartCells, SpreadPutsTheFarthestCandidateNextAndLaterOnesWinTies) {
    GameMap->SetMapBounds(1, 1, 62, 62);
    const int16_t chosen[] = {0};
    const int16_t tied[] = {10, 10 * 64, 5};
    // Cell 10 lies ten columns from cell 0 and cell 640 ten rows, a tie, while cell 5 is nearer.
    // The later of the tied two wins, which is index 1.
    EXPECT_EQ(FarthestStartCell(chosen, 1, tied, 3), 1);
    const int16_t points[] = {65, 65 + 60, 60 * 64 + 1, 66, 60 * 64 + 61};
    int16_t spread[5];
    SpreadStartPositions(points, 5, spread);
    // Sorted copies are compared because the order is not fixed here; this shows only that no
    // point is lost or repeated.
    std::vector<int16_t> sorted(spread, spread + 5);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int16_t> expected(points, points + 5);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The two neighbours 65 and 66 are never both among the first four.
    int near = 0;
    for (int i = 0; i < 4; ++i) near += (spread[i] == 65 || spread[i] == 66) ? 1 : 0;
    // Five points fill five places, so exactly one neighbour among the first four means the other
    // one comes last.
    EXPECT_EQ(near, 1);
}

// A multiplayer map with four start points and no objects of its own.
class MultiplayerStart : public ScenarioFolder {
  protected:
    void SetUp() override {
        ScenarioFolder::SetUp();
        // The values are taken in the order of Kept's fields, so a field added or moved there must
        // be matched here. The base SetUp has already run, so the game type kept is Single.
        kept_ = {GameType,
                 ScenarioNumber,
                 ScenarioSide,
                 BuildLevel,
                 MultiplayerUnitCount,
                 MultiHouseCount,
                 MultiplayerCredits,
                 MultiplayerBases,
                 MultiplayerCrates,
                 MultiplayerAIPlayers,
                 PlayerCount,
                 PlayerId};
        WriteScenario("SCM01EA", R"([Basic]
Player=Multi1
[MAP]
X=2
Y=2
Width=50
Height=50
Theater=TEMPERATE
[Waypoints]
0=@5:5
1=@45:5
2=@5:45
3=@45:45
)");
        // This has to follow the base SetUp, which sets GameType to Single.
        GameType = GameMode::Ipx;
        ScenarioNumber = 1;
        ScenarioSide = 3;
        BuildLevel = 4;
        MultiplayerUnitCount = 10;
        MultiHouseCount = 4;
        MultiplayerCredits = 3000;
        MultiplayerBases = true;
        MultiplayerCrates = false;
    }
    // What these tests set for a multiplayer start is put back after them: a single-player scenario
    // read later in this program would otherwise start with the multiplayer forces.
    void TearDown() override {
        GameType = kept_.game_type;
        ScenarioNumber = kept_.scenario_number;
        ScenarioSide = kept_.scenario_side;
        BuildLevel = kept_.build_level;
        MultiplayerUnitCount = kept_.unit_count;
        MultiHouseCount = kept_.house_count;
        MultiplayerCredits = kept_.credits;
        MultiplayerBases = kept_.bases;
        MultiplayerCrates = kept_.crates;
        MultiplayerAIPlayers = kept_.computers;
        PlayerCount = kept_.player_count;
        PlayerId = kept_.player_id;
        ScenarioFolder::TearDown();
    }
    void Players(int32_t count, bool computers) {
        PlayerCount = count;
        for (int32_t i = 0; i < count; ++i) {
            // The high four bits hold the player's index, used as the colour, and the low bit
            // alternates: players 0, 1, 2 and 3 get 0x00, 0x11, 0x20 and 0x31.
            PlayerIds[i] = static_cast<uint8_t>(i << 4 | (i & 1));
            std::snprintf(PlayerNames[i], kPlayerNameSize, "Player%d", i);
        }
        PlayerId = PlayerIds[0];
        MultiplayerAIPlayers = computers;
    }
    // The field types are derived from the globals, so a global can change its type without being
    // narrowed on the way through here.
    struct Kept {
        GameMode game_type;
        std::remove_reference_t<decltype(ScenarioNumber)> scenario_number;
        std::remove_reference_t<decltype(ScenarioSide)> scenario_side;
        std::remove_reference_t<decltype(BuildLevel)> build_level;
        std::remove_reference_t<decltype(MultiplayerUnitCount)> unit_count;
        std::remove_reference_t<decltype(MultiHouseCount)> house_count;
        std::remove_reference_t<decltype(MultiplayerCredits)> credits;
        std::remove_reference_t<decltype(MultiplayerBases)> bases;
        std::remove_reference_t<decltype(MultiplayerCrates)> crates;
        std::remove_reference_t<decltype(MultiplayerAIPlayers)> computers;
        std::remove_reference_t<decltype(PlayerCount)> player_count;
        std::remove_reference_t<decltype(PlayerId)> player_id;
    };
    Kept kept_{};
    // Live infantry by owner.
    static std::map<int32_t, int32_t> InfantryByOwner() {
        // An owner without infantry has no entry, so comparing the whole map also proves that no
        // other side owns a soldier.
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i)
            ++counts[IndexOf(InfantryPool.LiveObjectAt(i)->owner)];
        return counts;
    }
};

TEST_F(MultiplayerStart, TwoPlayersGetTheirSidesAndLevelFourInfantry) {
    Players(2, false);
    ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
    // The sides nobody took are gone; the two players' have names, colours and credits.
    int32_t sides = 0;
    for (int32_t id = 4; id < 10; ++id) {
        const House* house = HouseAt(HouseIdOf(id));
        if (house == nullptr) continue;
        ++sides;
        EXPECT_TRUE(house->IsHuman());
        EXPECT_EQ(house->Credits(), 3000);
        // There are no computer sides, so the count of 10 is not multiplied.
        EXPECT_EQ(house->MaxUnit(), 10);
    }
    EXPECT_EQ(sides, 2);
    ASSERT_NE(PlayerHouse, nullptr);
    EXPECT_EQ(PlayerHouse->Id(), PlayerHouseIds[0]);
    EXPECT_STREQ(PlayerHouse->Name(), "Player0");
    // 4 infantry each (rows 0, 1, 2, 0: E1, E1, E2 or E3, E3), on playable cells near their start.
    const std::map<int32_t, int32_t> counts = InfantryByOwner();
    EXPECT_EQ(counts,
              (std::map<int32_t, int32_t>{{IndexOf(PlayerHouseIds[0]), 4}, {IndexOf(PlayerHouseIds[1]), 4}}));
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        EXPECT_TRUE(GameMap->InMapBounds(CoordToCell(InfantryPool.LiveObjectAt(i)->coord)));
    }
}

TEST_F(MultiplayerStart, OneComputerSideWithThreeHumansGetsThreefoldForces) {
    Players(3, true);
    ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
    // Three humans on four sides leave one computer side; -1 marks that none was found and stops
    // the test before it is used as an id.
    int32_t computer = -1;
    for (int32_t id = 4; id < 8; ++id) {
        if (HouseAt(HouseIdOf(id)) != nullptr && !HouseAt(HouseIdOf(id))->IsHuman()) computer = id;
    }
    ASSERT_NE(computer, -1);
    EXPECT_EQ(HouseAt(HouseIdOf(computer))->MaxUnit(), 30);
    // The multiplier 3 / 1 = 3 applies to the dealt share, 4 * 3 = 12. Splitting the 30 units
    // afresh would leave 30 - 20 = 10 infantry.
    EXPECT_EQ(InfantryByOwner()[computer], 12);
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        const Infantry* infantry = InfantryPool.LiveObjectAt(i);
        if (IndexOf(infantry->owner) == computer) {
            EXPECT_EQ(infantry->GetMission(), Mission::TimedHunt);
        }
    }
}

TEST_F(MultiplayerStart, TheSameSeedGivesTheSameStart) {
    Players(2, true);
    std::vector<uint32_t> first;
    for (int run = 0; run < 2; ++run) {
        // The first read uses up random numbers, so the seed is set again before the second.
        SeedRandomNumbers(77);
        ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
        std::vector<uint32_t> coords;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i)
            coords.push_back(InfantryPool.LiveObjectAt(i)->coord);
        // The first pass compares the list with itself; the second is the real check, and it
        // covers the pool's order as well as the positions.
        if (run == 0) first = coords;
        EXPECT_EQ(coords, first);
    }
    EXPECT_EQ(first.size(), 4u * 2u + 4u * 2u);  // two humans and two computers, multiplier 3 / 2 = 1
}

// The game ends when the player's side falls or its enemies are gone, whichever sides the players
// were dealt; the sides out of play (GoodGuy and the like, which own nothing) falling ends nothing.
TEST_F(MultiplayerStart, TheGameEndsByTheSidesInPlay) {
    // A lambda without captures can still reach a static, and the entry takes such a lambda. A
    // static also keeps its contents between runs, hence the clearing.
    static std::vector<bool> ends;
    ends.clear();
    SetFrontEndEntry(&FrontEndServices::end_multiplayer_game, [](bool won) { ends.push_back(won); });
    // Both outcomes start from a fresh read, because the defeats of one pass would otherwise carry
    // over into the next.
    for (const bool player_falls : {false, true}) {
        SCOPED_TRACE(player_falls);
        ends.clear();
        Players(1, true);
        ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
        ScenarioSetupDepth = 0;
        DeclareHouseDefeated(*HouseAt(HouseId::kGoodGuy));
        EXPECT_TRUE(ends.empty());
        std::vector<House*> computers;
        for (int32_t id = 4; id < 8; ++id) {
            if (HouseAt(HouseIdOf(id)) != PlayerHouse) computers.push_back(HouseAt(HouseIdOf(id)));
        }
        // One human on four sides leaves three computers. The check must be fatal, as the code
        // below indexes up to computers[2].
        ASSERT_EQ(computers.size(), 3u);
        DeclareHouseDefeated(*computers[0]);
        EXPECT_TRUE(ends.empty());
        if (player_falls) {
            DeclareHouseDefeated(*PlayerHouse);
            // The player loses although two computers still stand. Comparing the whole list also
            // shows that the end was reported just once.
            EXPECT_EQ(ends, std::vector<bool>{false});
        } else {
            DeclareHouseDefeated(*computers[1]);
            EXPECT_TRUE(ends.empty());
            DeclareHouseDefeated(*computers[2]);
            EXPECT_EQ(ends, std::vector<bool>{true});
        }
    }
    // The entry is cleared so that later tests in this program do not report into this list.
    SetFrontEndEntry(&FrontEndServices::end_multiplayer_game, nullptr);
}

TEST_F(MultiplayerStart, SidesThatCannotBeHandedOutRefuseTheStart) {
    Players(5, false);  // more players than sides
    EXPECT_FALSE(ReadScenarioFile("SCM01EA"));
    // Going back to two players leaves the colour below as the only reason to refuse.
    Players(2, false);
    PlayerIds[1] = 6 << 4;  // a colour without a scheme
    EXPECT_FALSE(ReadScenarioFile("SCM01EA"));
    // A refused start must still bring the setup depth back to 0, or later code would act as if a
    // setup were running.
    EXPECT_EQ(ScenarioSetupDepth, 0);
    // A map without start points whose bounds lie off the grid has no cell to start on.
    WriteScenario("SCM01EA",
                  "[Basic]\nPlayer=Multi1\n[MAP]\nX=70\nY=70\nWidth=10\nHeight=10\nTheater=TEMPERATE\n");
    // This also puts PlayerIds[1] back to 0x11, so the refusal comes from the map and not from the
    // colour set above.
    Players(2, false);
    EXPECT_FALSE(ReadScenarioFile("SCM01EA"));
    EXPECT_EQ(ScenarioSetupDepth, 0);
}

}  // namespace
