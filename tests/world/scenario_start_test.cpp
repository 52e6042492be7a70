#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/special_options.h"
#include "media/music_themes.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "tests/support/front_end_entry.h"
#include "tests/world/fake_placement_view.h"
#include "tests/world/scenario_fixture.h"
#include "world/base_plan.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/save_game.h"
#include "world/scenario_start.h"
#include "world/world_text.h"

namespace {

// Everything the sequences ask of the interface, in order.
std::vector<std::string> Log;
int BoxAnswer = 0;
int BriefingAnswer = 0;

void Note(const std::string& line) { Log.push_back(line); }

void InstallRecorders() {
    Log.clear();
    BoxAnswer = 0;
    BriefingAnswer = 0;
    FrontEndServices flow = NullFrontEndServices();
    flow.play_movie = [](const char* name, int32_t theme) {
        Note(std::string("movie ") + name + " " + std::to_string(theme));
    };
    flow.queue_theme = [](int32_t theme) { Note("theme " + std::to_string(theme)); };
    flow.show_result = [](int32_t a, int32_t b, int32_t speech) {
        Note("result " + std::to_string(a) + " " + std::to_string(b) + " speech " + std::to_string(speech));
    };
    flow.mission_score_screen = []() { Note("score"); };
    flow.multiplayer_score_screen = []() { Note("multiplayer score"); };
    flow.play_ending = [](int32_t faction) { Note("ending " + std::to_string(faction)); };
    flow.territory_map = []() {
        Note("territory");
        ScenarioDirection = 0;
        ScenarioVariant = 0;
    };
    flow.briefing_box = [](const char* text, int32_t b1, int32_t b2) -> int32_t {
        Note(std::string("briefing ") + text + "/" + std::to_string(b1) + "/" + std::to_string(b2));
        return BriefingAnswer;
    };
    InstallFrontEndServices(flow);
    SetFrontEndEntry(&FrontEndServices::message_box, [](int32_t text, int32_t, int32_t) {
        Note("box " + std::to_string(text));
        return BoxAnswer;
    });
    SetFrontEndEntry(&FrontEndServices::exit_program,
                     [](int32_t code) { Note("exit " + std::to_string(code)); });
}

bool Logged(const std::string& line) {
    for (const std::string& entry : Log) {
        if (entry == line) return true;
    }
    return false;
}

class Campaign : public ScenarioFolder {
  protected:
    void SetUp() override {
        ScenarioFolder::SetUp();
        InstallRecorders();
        kept_ = {ScenarioNumber,  ScenarioSide,          PlayerFaction, ScenarioDirection,
                 ScenarioVariant, SabotagedBuildingType, CarriedMoney};
        ScenarioSide = 0;
        PlayerFaction = HouseId::kGoodGuy;
        ScenarioDirection = 0;
        ScenarioVariant = 0;
        SabotagedBuildingType = 255;
        CarriedMoney = 0;
    }
    void TearDown() override {
        InstallFrontEndServices(NullFrontEndServices());
        // A won mission carries its money and its sabotage into the next: none of it outlives the test.
        ScenarioNumber = kept_.number;
        ScenarioSide = kept_.side;
        PlayerFaction = kept_.faction;
        ScenarioDirection = kept_.direction;
        ScenarioVariant = kept_.variant;
        SabotagedBuildingType = kept_.sabotaged;
        CarriedMoney = kept_.carried_money;
        ScenarioFolder::TearDown();
    }
    // A campaign mission with its movie names and a few buildings.
    void Mission(const char* name, const char* player = "GoodGuy", const std::string& extra = "") {
        WriteScenario(
            name, std::string("[Basic]\nPlayer=") + player +
                      "\nIntro=IN\nBrief=BR\nWin=WI\nLose=LO\nAction=AC\n"
                      "[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n[GoodGuy]\nCredits=10\n[BadGuy]\nCredits=10\n" +
                      extra);
    }
    void Begin(uint32_t number, const char* name) {
        ScenarioNumber = number;
        std::snprintf(ScenarioName, sizeof ScenarioName, "%s", name);
        ASSERT_TRUE(BeginScenario(ScenarioName, true));
        Log.clear();
    }

  private:
    // The campaign's place and what it carries from mission to mission, as the test found them.
    struct Kept {
        uint32_t number;
        int8_t side;
        HouseIdByte faction;
        int8_t direction;
        int8_t variant;
        uint8_t sabotaged;
        int32_t carried_money;
    };
    Kept kept_{};
};

TEST_F(Campaign, StartPlaysIntroBriefAndActionOrTheBoxFromTwenty) {
    Mission("SCG02EA");
    ScenarioNumber = 2;
    ASSERT_TRUE(BeginScenario("SCG02EA", true));
    EXPECT_EQ(Log, (std::vector<std::string>{"movie IN -1", "movie BR -1", "movie AC -1", "theme 14"}));

    WriteScenario("SCG22EA", "[Basic]\nBrief=BR\nAction=AC\n[Briefing]\nGo north.\n");
    Log.clear();
    ScenarioNumber = 22;
    std::snprintf(ScenarioName, sizeof ScenarioName, "SCG22EA");
    ASSERT_TRUE(BeginScenario("SCG22EA", true));
    // No BR.VQA: the briefing box stands in for the movie.
    EXPECT_EQ(Log, (std::vector<std::string>{"movie BR -1", "movie AC -1", "briefing Go north. /37/0",
                                             "theme 14"}));
}

TEST_F(Campaign, WinningSixAfterTheAirfieldWasBlownUpSkipsSeven) {
    Mission("SCG06EA");
    Mission("SCG07EA");
    Mission("SCG08EA");
    Begin(6, "SCG06EA");
    SabotagedBuildingType = 11;
    PlayerHouse->SetCredits(4321);
    DoWinSequence();
    EXPECT_EQ(ScenarioNumber, 8u);
    EXPECT_STREQ(ScenarioName, "SCG08EA");
    EXPECT_TRUE(Logged("result 647 22 speech 0"));
    EXPECT_TRUE(Logged("movie WI -1"));
    EXPECT_TRUE(Logged("score"));
    EXPECT_TRUE(Logged("territory"));
    EXPECT_EQ(CarriedMoney, 4321);
    EXPECT_EQ(SabotagedBuildingType, 255);
}

// The scenario's theme, named in any case, goes with the Action movie and stands in for the default.
TEST_F(Campaign, TheScenarioNamesItsTheme) {
    const ThemeId theme = 3;
    std::string name = TheThemePlayer.Row(theme)->name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteScenario("SCG02EA", "[Basic]\nPlayer=GoodGuy\nAction=AC\nTheme=" + name +
                                 "\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n[GoodGuy]\nCredits=10\n");
    ScenarioNumber = 2;
    ASSERT_TRUE(BeginScenario("SCG02EA", true));
    EXPECT_EQ(ScenarioTheme, theme);
    EXPECT_TRUE(Logged("movie AC 3"));
    EXPECT_FALSE(Logged("theme 14"));
}

TEST_F(Campaign, ReachingSevenRemovesTheFirstEnemyBuildingOfTheSabotagedType) {
    Mission("SCG06EA");
    Mission("SCG07EA", "GoodGuy",
            "[STRUCTURES]\nGoodGuy,GTWR,256,@5:5,0,None\nBadGuy,GTWR,256,@20:20,0,None\n"
            "BadGuy,GTWR,256,@25:25,0,None\nBadGuy,PYLE,256,@30:20,0,None\n"
            "[Base]\nCount=3\n000=PYLE,100\n001=GTWR,200\n002=GTWR,300\n");
    Begin(6, "SCG06EA");
    const int32_t tower = BuildingTypeFromName("GTWR");
    SabotagedBuildingType = static_cast<uint8_t>(tower);
    DoWinSequence();
    ASSERT_EQ(ScenarioNumber, 7u);
    int32_t enemy_towers = 0;
    int32_t own_towers = 0;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building* building = BuildingPool.LiveObjectAt(i);
        if (building->Type()->id != tower) continue;
        (building->owner == HouseId::kGoodGuy ? own_towers : enemy_towers)++;
        if (building->owner != HouseId::kGoodGuy) {
            EXPECT_EQ(CoordToCell(building->coord), 25 * 64 + 25);
        }
    }
    EXPECT_EQ(own_towers, 1);
    EXPECT_EQ(enemy_towers, 1);
    // The plan loses its first node of the type, so the computer does not build the tower again.
    ASSERT_EQ(TheBasePlan.Count(), 2);
    EXPECT_EQ(TheBasePlan.nodes[0].type, BuildingTypeFromName("PYLE"));
    EXPECT_EQ(TheBasePlan.nodes[1].coordinate, 300u);
}

TEST_F(Campaign, NuclearPiecesGoIntoTheNextMission) {
    Mission("SCG03EA");
    Mission("SCG04EA");
    Begin(3, "SCG03EA");
    PlayerHouse->Set(HouseFlag::kNukePiece2 | HouseFlag::kNukePiece3, false);
    DoWinSequence();
    ASSERT_EQ(ScenarioNumber, 4u);
    ASSERT_NE(PlayerHouse, nullptr);
    EXPECT_EQ(PlayerHouse->Flags() & HouseFlag::kNukePieces, HouseFlag::kNukePiece1);
    EXPECT_TRUE(PlayerHouse->Has(HouseFlag::kRecheckBuildables));  // the other flags as the new side has them
}

// After a win whose next mission's file is missing, the player is told that the scenario cannot be
// read and the game ends, back to the main menu, rather than going on with an empty map and no side.
TEST_F(Campaign, ANextMissionThatCannotBeReadEndsTheGame) {
    Mission("SCG03EA");
    Begin(3, "SCG03EA");
    GameRunning = true;
    DoWinSequence();
    EXPECT_EQ(ScenarioNumber, 4u);
    EXPECT_TRUE(Logged("box 243"));
    EXPECT_FALSE(GameRunning);
}

TEST_F(Campaign, EndingsExitWithZeroAndTheExpansionEndsAfterTheScore) {
    struct Case {
        uint32_t number;
        const char* player;
        bool bonus;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {15, "GoodGuy", false, {"movie WI -1", "ending 0", "exit 0"}},
        {13, "BadGuy", false, {"movie WI -1", "ending 1", "exit 0"}},
        {5, "GoodGuy", true, {"movie WI -1", "exit 0"}},
        {21, "GoodGuy", false, {"movie WI -1", "score"}},
    };
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "SC%c%02uEA", c.player[0] == 'G' ? 'G' : 'B', c.number);
        Mission(name, c.player);
        Begin(c.number, name);
        SpecialOptions = c.bonus ? uint32_t{kSpecialBonusMissions} : 0u;
        BonusMissionMode = c.bonus;
        GameRunning = true;
        DoWinSequence();
        SpecialOptions = 0;
        BonusMissionMode = false;
        ASSERT_GE(Log.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(Log.end() - static_cast<long>(c.tail.size()), Log.end()), c.tail)
            << c.number;
        EXPECT_EQ(ScenarioNumber, c.number);
        EXPECT_EQ(GameRunning, c.number < 20) << c.number;
    }
}

TEST_F(Campaign, LosingAndRestartingSkipsTheIntroAndBriefing) {
    Mission("SCG05EA");
    Begin(5, "SCG05EA");
    BoxAnswer = 0;  // restart
    DoLoseSequence();
    EXPECT_EQ(Log, (std::vector<std::string>{"result 647 23 speech 1", "movie LO -1", "box 656",
                                             "movie AC -1", "theme 14"}));
    EXPECT_TRUE(GameRunning);

    Log.clear();
    BoxAnswer = 1;  // give up
    DoLoseSequence();
    EXPECT_EQ(Log, (std::vector<std::string>{"result 647 23 speech 1", "movie LO -1", "box 656"}));
    EXPECT_FALSE(GameRunning);

    GameRunning = true;
    Log.clear();
    AskRestartMission();
    EXPECT_EQ(Log, (std::vector<std::string>{"box 706", "movie AC -1", "theme 14"}));
}

// A building waiting on the cursor goes with the mission that made it: whichever way the next
// mission begins, or a game is loaded, nothing is pending in it and the cursor has no footprint.
TEST_F(Campaign, AMissionBegunOrLoadedHasNoPlacementPending) {
    struct Case {
        const char* how;
        void (*begin_next)();
    };
    const Case cases[] = {
        {"restart from the options", [] { AskRestartMission(); }},
        {"restart after a loss",
         [] {
             BoxAnswer = 0;
             DoLoseSequence();
         }},
        {"the next mission after a win", [] { DoWinSequence(); }},
        {"a saved game loaded", [] { EXPECT_EQ(LoadGameFromPath("SAVE.TST"), LoadOutcome::Loaded); }},
    };
    FakePlacementView view;
    PlacementCursor cursor(view);
    SetActivePlacementCursor(cursor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Mission("SCG03EA", "GoodGuy", "[STRUCTURES]\nGoodGuy,FACT,256,@10:10,0,None\n");
        Mission("SCG04EA", "GoodGuy", "[STRUCTURES]\nGoodGuy,FACT,256,@10:10,0,None\n");
        Begin(3, "SCG03EA");
        ASSERT_EQ(BuildingPool.LiveCount(), 1);
        ASSERT_TRUE(SaveGameToPath("SAVE.TST", "nothing pending"));
        GameObject* product = BuildingTypeAt(BuildingId::kNuke)->CreateObject(HouseId::kGoodGuy);
        ASSERT_NE(product, nullptr);
        ASSERT_TRUE(BeginPlacementCursor(cursor, PlayerHouse, product, BuildingPool.LiveObjectAt(0)));
        c.begin_next();
        EXPECT_TRUE(GameRunning);
        EXPECT_EQ(PendingPlacement, nullptr);
        EXPECT_EQ(PendingPlacementType, nullptr);
        EXPECT_EQ(PendingPlacementHouse, kNoPendingHouse);
        EXPECT_EQ(cursor.Footprint(), nullptr);
        EndPendingPlacement();
    }
}

// A mission begun under letters drawn by chance (the new campaign's variant, the territory choice's
// direction and variant) is the mission a saved game of it goes on with, and the load draws nothing.
TEST_F(Campaign, ALoadContinuesTheMissionThatWasSavedWhenItsLettersWereLeftToChance) {
    for (const char* name : {"SCG05EA", "SCG05EB", "SCG05WA", "SCG05WB"}) Mission(name);
    struct Case {
        int8_t direction;  // as the start left them
        int8_t variant;
        const char* played;
    };
    const Case cases[] = {{0, 0, "SCG05EB"}, {2, -1, "SCG05WB"}, {-1, -1, "SCG05EA"}, {1, 3, "SCG05WA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        ScenarioDirection = c.direction;
        ScenarioVariant = c.variant;
        Begin(5, c.played);
        ASSERT_TRUE(SaveGameToPath("SAVE.TST", "chance"));
        std::snprintf(ScenarioName, sizeof ScenarioName, "SCG01EA");
        ASSERT_EQ(LoadGameFromPath("SAVE.TST"), LoadOutcome::Loaded);
        EXPECT_STREQ(ScenarioName, c.played);
        // The numbers kept give the same name again, without a draw.
        char again[kScenarioNameSize];
        ScenarioFileName(again, ScenarioNumber, ScenarioSide, ScenarioDirection, ScenarioVariant);
        EXPECT_STREQ(again, c.played);
    }
}

TEST_F(Campaign, MultiplayerRoundsCountUpToThree) {
    Mission("SCM02EA");
    Begin(2, "SCM02EA");
    GameType = GameMode::Ipx;
    MultiplayerGamesPlayed = 0;
    MultiplayerScoreRound = 2;
    DoWinSequence();
    DoLoseSequence();
    GameType = GameMode::Single;
    EXPECT_EQ(MultiplayerGamesPlayed, 2);
    EXPECT_EQ(MultiplayerScoreRound, 3);
    EXPECT_FALSE(GameRunning);
    EXPECT_FALSE(Logged("movie WI -1"));
}

TEST_F(Campaign, BriefingBoxTruthTable) {
    std::snprintf(ScenarioMovies.brief, kMovieNameSize, "BR");
    std::snprintf(ScenarioMovies.action, kMovieNameSize, "AC");
    std::snprintf(BriefingText, kBriefingSize, "Text.");
    // No movie: the box has the single button 37 and there is nothing to replay.
    EXPECT_FALSE(ShowBriefingDialog(nullptr, 40, 41));
    EXPECT_FALSE(ShowBriefingDialog("SCG01EA", 40, 41));
    EXPECT_EQ(Log.back(), "briefing Text./37/0");
    // With a movie: the first button means a replay, the second none.
    WriteText("AC.VQA", "movie");
    BriefingAnswer = 0;
    EXPECT_TRUE(ShowBriefingDialog("SCG01EA", 40, 41));
    EXPECT_EQ(Log.back(), "briefing Text./40/41");
    BriefingAnswer = 1;
    EXPECT_FALSE(ShowBriefingDialog("SCG01EA", 40, 41));
    // Without a briefing there is no box at all.
    const size_t boxes = Log.size();
    BriefingText[0] = 0;
    EXPECT_FALSE(ShowBriefingDialog("SCG01EA", 40, 41));
    EXPECT_EQ(Log.size(), boxes);
}

}  // namespace
