#include <cstring>
#include <string>
#include <vector>

#include "core/special_options.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/support/front_end_entry.h"
#include "tests/support/named_trigger.h"
#include "tests/world/scenario_fixture.h"
#include "world/cell.h"
#include "world/game_check.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/scenario_start.h"
#include "world/smudge.h"
#include "world/tactical_map.h"
#include "world/terrain.h"
#include "world/world_text.h"

namespace {

const char* const kPlainScenario = R"([Basic]
Player=GoodGuy
[MAP]
X=4
Y=4
Width=30
Height=20
Theater=TEMPERATE
[GoodGuy]
Credits=10
[BadGuy]
Credits=20
)";

std::string WithBasic(const std::string& basic_lines, const std::string& rest = "") {
    return "[Basic]\n" + basic_lines + "\n[MAP]\nX=4\nY=4\nWidth=30\nHeight=20\nTheater=TEMPERATE\n" + rest;
}

using ScenarioRead = ScenarioFolder;

TEST_F(ScenarioRead, BuildLevelFollowsTheNumberBelowSixteenAndTheKeyFromThere) {
    struct Case {
        uint32_t number;
        const char* basic;
        GameVersion build;
        int32_t level;
    };
    const Case cases[] = {
        {15, "BuildLevel=3", GameVersion::V122, 15},   {16, "BuildLevel=3", GameVersion::V122, 3},
        {16, "Player=GoodGuy", GameVersion::V122, 16}, {16, "BuildLevel=3", GameVersion::V107, 16},
        {1, "BuildLevel=9", GameVersion::V120, 1},
    };
    for (const Case& c : cases) {
        ScenarioNumber = c.number;
        const std::string text = "[Basic]\r\n" + std::string(c.basic) + "\r\n";
        EXPECT_EQ(ScenarioBuildLevel(text.c_str(), c.build), c.level) << c.number << " " << c.basic;
    }
    // Bonus missions play at level 98.
    SpecialOptions = kSpecialBonusMissions;
    BonusMissionMode = true;
    EXPECT_EQ(ScenarioBuildLevel("", GameVersion::V122), 98);
    SpecialOptions = 0;
    BonusMissionMode = false;

    // The whole read sets the global.
    WriteScenario("SCG16EA", WithBasic("Player=GoodGuy\nBuildLevel=5"));
    ScenarioNumber = 16;
    ASSERT_TRUE(ReadScenarioIni("SCG16EA", true));
    EXPECT_EQ(BuildLevel, 5);
}

TEST_F(ScenarioRead, BriefingJoinsLinesAndStopsAtTheBuildsLimit) {
    WriteScenario("SCG02EA", WithBasic("Player=GoodGuy", "[Briefing]\nFirst words.\nSecond words.\n"));
    ScenarioNumber = 2;
    ASSERT_TRUE(ReadScenarioIni("SCG02EA", true));
    EXPECT_STREQ(BriefingText, "First words. Second words. ");

    std::string long_briefing = "[Briefing]\n";
    for (int i = 0; i < 6; ++i) long_briefing += std::string(100, static_cast<char>('a' + i)) + "\n";
    const std::string text = "[Briefing]\r\n1=" + std::string(100, 'a') + "\r\n2=" + std::string(100, 'b') +
                             "\r\n3=" + std::string(100, 'c') + "\r\n4=" + std::string(100, 'd') +
                             "\r\n5=" + std::string(100, 'e') + "\r\n6=" + std::string(100, 'f') + "\r\n";
    ReadBriefing(text.c_str(), "Briefing", BriefingLimit(GameVersion::V122));
    EXPECT_EQ(std::strlen(BriefingText), 511u);
    EXPECT_EQ(BriefingText[509], 'f');
    ReadBriefing(text.c_str(), "Briefing", BriefingLimit(GameVersion::V119));
    EXPECT_EQ(std::strlen(BriefingText), 255u);
    EXPECT_EQ(BriefingText[254], 'c');
}

TEST_F(ScenarioRead, EmptyBriefingFallsBackToMissionIni) {
    WriteScenario("SCG03EA", WithBasic("Player=GoodGuy"));
    WriteText("MISSION.INI", "[SCG02EA]\r\n1=Not this one.\r\n[SCG03EA]\r\n1=From the mission file.\r\n");
    ScenarioNumber = 3;
    std::strcpy(ScenarioName, "SCG03EA");
    ASSERT_TRUE(ReadScenarioIni("SCG03EA", true));
    EXPECT_STREQ(BriefingText, "From the mission file. ");
}

TEST_F(ScenarioRead, CarriedMoneyTakesTheShareAndTheCap) {
    EXPECT_EQ(CarryOverAmount(1000, 50 * 256 / 100, -1), 500);
    EXPECT_EQ(CarryOverAmount(1000, 128, 300), 300);
    EXPECT_EQ(CarryOverAmount(1000, 256, -1), 1000);
    // A product past 24 bits saturates instead of wrapping in 32 bits.
    EXPECT_EQ(CarryOverAmount(0x7FFFFFFF, 256, -1), 0xFFFF);
    EXPECT_EQ(CarryOverAmount(0x01000000, 256, -1), 0xFFFF);

    for (const auto& [basic, expected] : {std::pair<const char*, int32_t>{"CarryOverMoney=50", 1500},
                                          {"CarryOverMoney=50\nCarryOverCap=300", 1300},
                                          {"Player=GoodGuy", 2000}}) {
        WriteScenario("SCG04EA", WithBasic(basic, "[GoodGuy]\nCredits=10\n"));
        ScenarioNumber = 4;
        CarriedMoney = 1000;
        ASSERT_TRUE(ReadScenarioIni("SCG04EA", true));
        ASSERT_NE(PlayerHouse, nullptr);
        EXPECT_EQ(PlayerHouse->Credits(), expected) << basic;
        EXPECT_EQ(PlayerHouse->StartingCredits(), expected) << basic;
        EXPECT_TRUE(PlayerHouse->IsHuman());
    }
    CarriedMoney = 0;
}

TEST_F(ScenarioRead, CheckValueSumsTheTextThenTheCellMap) {
    WriteScenario("SCG05EA", std::string(kPlainScenario) + "[Legend]\nw=template W1\n[Grid]\nat=5,5\nww\n");
    std::vector<uint8_t> ini;
    std::vector<uint8_t> binary;
    ASSERT_TRUE(ReadWholeFile("SCG05EA.INI", ini));
    ASSERT_TRUE(ReadWholeFile("SCG05EA.BIN", binary));
    uint32_t expected = 0;
    for (const uint8_t byte : ini) CrcStep(&expected, byte);
    EXPECT_EQ(expected, ScenarioTextCheck(std::string(ini.begin(), ini.end())));
    // The cell bytes are stepped as signed values.
    for (const uint8_t byte : binary)
        CrcStep(&expected, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte))));

    ScenarioNumber = 5;
    ASSERT_TRUE(ReadScenarioIni("SCG05EA", true));
    EXPECT_EQ(ScenarioCheck, expected);
    EXPECT_EQ(GameMap->CellAt(5 * 64 + 5).templateType, 1);
    EXPECT_EQ(GameMap->CellAt(5 * 64 + 6).templateType, 1);
}

TEST_F(ScenarioRead, WithoutCellMapTheTemplateSectionIsRead) {
    WriteScenario("SCG06EA", std::string(kPlainScenario) +
                                 "[Writer]\nBinary=no\n[Legend]\nw=template W1\n[Grid]\nat=7,6\nw\n");
    ASSERT_FALSE(FileExists("SCG06EA.BIN"));
    ScenarioNumber = 6;
    ASSERT_TRUE(ReadScenarioIni("SCG06EA", true));
    // Only the text was summed: no cell map was read.
    std::vector<uint8_t> ini;
    ASSERT_TRUE(ReadWholeFile("SCG06EA.INI", ini));
    EXPECT_EQ(ScenarioCheck, ScenarioTextCheck(std::string(ini.begin(), ini.end())));
    EXPECT_NE(std::string(ini.begin(), ini.end()).find("[TEMPLATE]\r\n391=W1\r\n"), std::string::npos);
}

TEST_F(ScenarioRead, FileNameLettersAndTheRandomVariant) {
    char name[kScenarioNameSize];
    ScenarioFileName(name, 1, 0, 0, 0);
    EXPECT_STREQ(name, "SCG01EA");
    ScenarioFileName(name, 12, 1, 1, 3);
    EXPECT_STREQ(name, "SCB12WD");
    ScenarioFileName(name, 30, 7, 1, 9);
    EXPECT_STREQ(name, "SCM30WL");
    // No file for variant A: 'X'.
    ScenarioFileName(name, 8, 0, 0, -1);
    EXPECT_STREQ(name, "SCG08EX");
    // A and B exist, C does not: one of the two.
    WriteText("SCG08EA.INI", "[Basic]\r\n");
    WriteText("SCG08EB.INI", "[Basic]\r\n");
    WriteText("SCG08ED.INI", "[Basic]\r\n");
    bool seen[4] = {};
    for (int i = 0; i < 40; ++i) {
        ScenarioFileName(name, 8, 0, 0, -1);
        ASSERT_TRUE(name[6] == 'A' || name[6] == 'B') << name;
        seen[name[6] - 'A'] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ScenarioRead, UnreadableScenariosAreRefusedWithText243) {
    static std::vector<int> boxes;
    boxes.clear();
    SetFrontEndEntry(&FrontEndServices::message_box, [](int32_t text, int32_t, int32_t) {
        boxes.push_back(text);
        return int32_t{0};
    });
    EXPECT_FALSE(ReadScenarioFile("SCG09EA"));  // no such file
    WriteScenario("SCG09EA", WithBasic("Player=Nobody"));
    EXPECT_FALSE(ReadScenarioFile("SCG09EA"));  // no side for the player
    EXPECT_EQ(boxes, (std::vector<int>{243, 243}));
    EXPECT_EQ(ScenarioSetupDepth, 0);
    SetFrontEndEntry(&FrontEndServices::message_box, nullptr);
}

TEST_F(ScenarioRead, ObjectsOfEverySectionReachTheWorld) {
    WriteScenario("SCG10EA", std::string(kPlainScenario) + R"(
[INFANTRY]
GoodGuy,E1,256,@10:10,0,Guard,0,None
BadGuy,E3,128,@20:10,0,Guard,0,None
[STRUCTURES]
GoodGuy,GTWR,256,@8:12,0,None
[Legend]
t=terrain T01
m=overlay KR4
c=smudge CR1
[Grid]
at=12,15
t.m.c
)");
    ScenarioNumber = 10;
    ASSERT_TRUE(ReadScenarioFile("SCG10EA"));
    EXPECT_EQ(InfantryPool.LiveCount(), 2);
    EXPECT_EQ(BuildingPool.LiveCount(), 1);
    EXPECT_EQ(TerrainPool.LiveCount(), 1);
    // The mineral field is seeded to a stage of its own.
    EXPECT_GE(GameMap->CellAt(15 * 64 + 14).overlay, OverlayTypeFromName("KR1"));
    EXPECT_LE(GameMap->CellAt(15 * 64 + 14).overlay, OverlayTypeFromName("KR12"));
    EXPECT_EQ(GameMap->CellAt(15 * 64 + 16).smudge, SmudgeTypeFromName("CR1"));
    // A second read resets the world first.
    ASSERT_TRUE(ReadScenarioFile("SCG10EA"));
    EXPECT_EQ(InfantryPool.LiveCount(), 2);
    EXPECT_EQ(BuildingPool.LiveCount(), 1);
}

// A vehicle of [UNITS] stands only where it may enter: one listed on a cell that another vehicle or a
// tree already holds is not placed and is deleted, while the soldiers of [INFANTRY] share the cells
// their spots leave free. (The tree of the grid's letter stands in the cell below it.)
TEST_F(ScenarioRead, VehiclesOfTheUnitsSectionTakeOnlyCellsTheyMayEnter) {
    WriteScenario("SCG11EA", std::string(kPlainScenario) + R"(
[UNITS]
GoodGuy,MTNK,256,@10:10,0,Guard,None
GoodGuy,LTNK,256,@10:10,0,Guard,None
BadGuy,HARV,256,@12:16,0,Guard,None
BadGuy,MTNK,256,@20:10,0,Guard,None
[INFANTRY]
GoodGuy,E1,256,@11:10,1,Guard,0,None
GoodGuy,E1,256,@11:10,2,Guard,0,None
[Legend]
t=terrain T01
[Grid]
at=12,15
t
)");
    ScenarioNumber = 11;
    ASSERT_TRUE(ReadScenarioFile("SCG11EA"));
    EXPECT_EQ(TerrainPool.LiveCount(), 1);
    ASSERT_EQ(UnitPool.LiveCount(), 2);
    EXPECT_EQ(CoordToCell(UnitPool.LiveObjectAt(0)->coord), 10 * 64 + 10);
    EXPECT_EQ(UnitPool.LiveObjectAt(0)->CombatTypeOf()->id, UnitTypeFromName("MTNK"));
    EXPECT_EQ(CoordToCell(UnitPool.LiveObjectAt(1)->coord), 10 * 64 + 20);
    EXPECT_EQ(InfantryPool.LiveCount(), 2);
    // Nothing is left behind by the vehicles that were not placed.
    int32_t vehicles_in_cell = 0;
    for (const GameObject* object = GameMap->CellAt(10 * 64 + 10).occupiers; object != nullptr;
         object = object->next) {
        vehicles_in_cell += object->Kind() == ObjectKind::Unit ? 1 : 0;
    }
    EXPECT_EQ(vehicles_in_cell, 1);
    EXPECT_EQ(ScenarioReadDepth, 0);
}

// ---- The map sections ----

using MapSection = ScenarioFolder;

TEST_F(MapSection, DefaultsPlaceTheViewAtTheAreasCorner) {
    TacticalMapBase& map = HeadlessTacticalMap();
    ++ScenarioSetupDepth;
    map.ReadMapSection("[Basic]\r\n", kScenarioTextSize);
    --ScenarioSetupDepth;
    EXPECT_EQ(map.MapX(), 1);
    EXPECT_EQ(map.MapY(), 1);
    EXPECT_EQ(map.MapWidth(), 62);
    EXPECT_EQ(map.MapHeight(), 62);
    EXPECT_EQ(map.CurrentTheaterOfMap(), Theater::Desert);
    EXPECT_EQ(Waypoints[kViewWaypoint], 65);
    EXPECT_EQ(map.ViewTopLeftCell(), 65);
    EXPECT_EQ(map.Bookmark(3), 65);
    EXPECT_EQ(Waypoints[0], -1);
}

TEST_F(MapSection, WaypointsAreFlaggedAndTheViewStaysInsideTheArea) {
    TacticalMapBase& map = HeadlessTacticalMap();
    const char* text =
        "[MAP]\r\nX=2\r\nY=3\r\nWidth=20\r\nHeight=15\r\nTheater=winter\r\n"
        "[Waypoints]\r\n0=200\r\n5=5000\r\n26=1100\r\n";
    ++ScenarioSetupDepth;
    map.ReadMapSection(text, kScenarioTextSize);
    --ScenarioSetupDepth;
    EXPECT_EQ(map.CurrentTheaterOfMap(), Theater::Winter);
    EXPECT_EQ(Waypoints[0], 200);
    EXPECT_NE(map.CellAt(200).flags & kCellWaypoint, 0);
    EXPECT_EQ(Waypoints[5], -1);  // names no cell
    // Cell 1100 is column 12, row 17: the 10 × 8 view ends at the area's right (22) and bottom (18).
    EXPECT_EQ(Waypoints[kViewWaypoint], 1100);
    EXPECT_EQ(map.ViewTopLeftCell(), (18 - 8) * 64 + (22 - 10));
    EXPECT_FALSE(map.IsCellInView(1100 - 64 * 8));
    EXPECT_TRUE(map.IsCellInView(map.ViewTopLeftCell()));
}

TEST_F(MapSection, FirstCellTriggerOfACellWins) {
    const NamedTrigger alpha("Alfa");
    Trigger* beta = AllocateTrigger();
    ASSERT_NE(alpha.get(), nullptr);
    ASSERT_NE(beta, nullptr);
    SetTriggerName(*beta, "Beta");
    TacticalMapBase& map = HeadlessTacticalMap();
    const char* text =
        "[CellTriggers]\r\n0=Alfa\r\n100=ALFA\r\n0100=Beta\r\n101=Gamma\r\n4096=Beta\r\n300=beta\r\n";
    map.ReadMapSection(text, kScenarioTextSize);
    EXPECT_EQ(CellTrigger(map.CellAt(100)), alpha.get());
    EXPECT_EQ(CellTrigger(map.CellAt(300)), beta);
    EXPECT_EQ(map.CellAt(101).flags & kCellHasTrigger, 0);
    EXPECT_EQ(map.CellAt(0).flags & kCellHasTrigger, 0);
    EXPECT_EQ(alpha.holders(), 1);
    EXPECT_EQ(beta->holders, 1);
}

}  // namespace

// ---- Files a user can give ----

// Every way a scenario's text or cell map can be only partly readable refuses the scenario and says
// why: played, each would be half a scenario (an empty world, missing sections or missing terrain).
TEST_F(ScenarioRead, ScenariosThatCannotBeReadWholeAreRefusedWithTheReason) {
    WriteScenario("SCG07EA", kPlainScenario);
    std::vector<uint8_t> ini;
    std::vector<uint8_t> cells;
    ASSERT_TRUE(ReadWholeFile("SCG07EA.INI", ini));
    ASSERT_TRUE(ReadWholeFile("SCG07EA.BIN", cells));
    ScenarioNumber = 7;
    ASSERT_TRUE(ReadScenarioIni("SCG07EA", true));
    EXPECT_EQ(LastScenarioFault.fault, ScenarioFault::kNone);

    std::vector<uint8_t> large = ini;
    large.resize(kScenarioTextSize, ' ');
    std::vector<uint8_t> nul = ini;
    nul[12] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> text;
        int cellBytes;  // -1: a directory in place of the cell map
        ScenarioFault fault;
        int64_t value;
    };
    const Case cases[] = {
        {"a text one byte larger than the buffer holds", large, 8192, ScenarioFault::kTextTooLarge,
         kScenarioTextSize},
        {"a NUL byte in the text", nul, 8192, ScenarioFault::kTextHoldsNul, 12},
        {"an empty cell map", ini, 0, ScenarioFault::kCellMapSize, 0},
        {"a cell map cut short", ini, 8191, ScenarioFault::kCellMapSize, 8191},
        {"a cell map too long", ini, 8193, ScenarioFault::kCellMapSize, 8193},
        {"a directory for the cell map", ini, -1, ScenarioFault::kCellMapSize, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile("SCG07EA.INI", c.text));
        std::filesystem::remove_all("SCG07EA.BIN");
        if (c.cellBytes < 0) {
            std::filesystem::create_directory("SCG07EA.BIN");
        } else {
            std::vector<uint8_t> bytes = cells;
            bytes.resize(static_cast<size_t>(c.cellBytes), 0);
            ASSERT_TRUE(WriteWholeFile("SCG07EA.BIN", bytes));
        }
        EXPECT_FALSE(ReadScenarioIni("SCG07EA", true)) << c.what;
        EXPECT_EQ(LastScenarioFault.fault, c.fault) << c.what;
        EXPECT_EQ(LastScenarioFault.value, c.value) << c.what;
    }

    // A name longer than the name field is refused, not cut to one that may name another file.
    std::filesystem::remove_all("SCG07EA.BIN");
    WriteScenario("SCG07EA_ABCDEFG", kPlainScenario);
    WriteScenario("SCG07EA_ABCDEFGH", kPlainScenario);
    EXPECT_TRUE(ReadScenarioIni("SCG07EA_ABCDEFG", true));
    EXPECT_FALSE(ReadScenarioIni("SCG07EA_ABCDEFGH", true));
    EXPECT_EQ(LastScenarioFault.fault, ScenarioFault::kNameTooLong);
}

// Lines ended by LF alone read as CR LF ones: the same world comes of both.
TEST_F(ScenarioRead, TextWithLfLineEndsReadsAsWithCrLf) {
    WriteScenario("SCG08EA", std::string(kPlainScenario) +
                                 "[INFANTRY]\nGoodGuy,E1,256,@10:10,0,Guard,0,None\n"
                                 "[STRUCTURES]\nGoodGuy,GTWR,256,@8:12,0,None\n");
    std::vector<uint8_t> ini;
    ASSERT_TRUE(ReadWholeFile("SCG08EA.INI", ini));
    ScenarioNumber = 8;
    ASSERT_TRUE(ReadScenarioFile("SCG08EA"));
    const int32_t crlfInfantry = InfantryPool.LiveCount();
    const int32_t crlfCredits = PlayerHouse->Credits();
    ASSERT_GT(crlfInfantry, 0);

    std::vector<uint8_t> lf;
    for (const uint8_t byte : ini)
        if (byte != '\r') lf.push_back(byte);
    ASSERT_TRUE(WriteWholeFile("SCG08EA.INI", lf));
    ASSERT_TRUE(ReadScenarioFile("SCG08EA"));
    EXPECT_EQ(InfantryPool.LiveCount(), crlfInfantry);
    EXPECT_EQ(BuildingPool.LiveCount(), 1);
    EXPECT_EQ(PlayerHouse->Credits(), crlfCredits);
    EXPECT_EQ(GameMap->MapX(), 4);
    EXPECT_EQ(GameMap->MapWidth(), 30);
}

// Numbers from the text are read with a range: a count past 32 bits saturates, and the credits (in
// hundreds) give the most the credits hold rather than wrapping to a debt.
TEST_F(ScenarioRead, HugeCreditsSaturate) {
    for (const auto& [value, expected] : {std::pair<const char*, int32_t>{"4294967295", INT32_MAX},
                                          {"21474837", INT32_MAX},
                                          {"-2147483649", INT32_MIN},
                                          {"25", 2500}}) {
        WriteScenario("SCG04EA",
                      WithBasic("Player=GoodGuy", std::string("[GoodGuy]\nCredits=") + value + "\n"));
        ScenarioNumber = 4;
        CarriedMoney = 0;
        ASSERT_TRUE(ReadScenarioIni("SCG04EA", true)) << value;
        EXPECT_EQ(PlayerHouse->Credits(), expected) << value;
    }
}

// Values of the map area far outside the grid are pulled into its neighbourhood, so that no sum of
// them passes 32 bits; values near the grid are kept as written.
TEST_F(MapSection, AreaValuesArePulledNearTheGrid) {
    struct Case {
        const char* values;
        int32_t x, y, width, height;
    };
    const Case cases[] = {
        {"X=2\r\nY=3\r\nWidth=20\r\nHeight=15", 2, 3, 20, 15},
        {"X=-2147483649\r\nY=-2147483649\r\nWidth=-2147483649\r\nHeight=-2147483649", -64, -64, -64, -64},
        {"X=2147483647\r\nY=4294967296\r\nWidth=99999999999\r\nHeight=2147483648", 128, 128, 128, 128},
        {"X=-5\r\nY=60\r\nWidth=20\r\nHeight=10", -5, 60, 20, 10},
    };
    TacticalMapBase& map = HeadlessTacticalMap();
    for (const Case& c : cases) {
        const std::string text = std::string("[MAP]\r\n") + c.values + "\r\n";
        ++ScenarioSetupDepth;
        map.ReadMapSection(text.c_str(), kScenarioTextSize);
        --ScenarioSetupDepth;
        EXPECT_EQ(map.MapX(), c.x) << c.values;
        EXPECT_EQ(map.MapY(), c.y) << c.values;
        EXPECT_EQ(map.MapWidth(), c.width) << c.values;
        EXPECT_EQ(map.MapHeight(), c.height) << c.values;
    }
}

// The data disc a scenario read and a saved game's load ask for: the scenario's own side picks the
// faction's disc (the first mission any disc), a saved game's side its disc; the expansion's missions
// the new missions disc from build 1.20 on, any disc before.
TEST(DataDiscs, ScenariosAndSavedGamesAskForTheirFactionsDisc) {
    struct Case {
        uint32_t number;
        int32_t side;
        bool multiplayer;
        GameVersion build;
        int32_t scenario_disc, saved_disc;
    };
    const Case cases[] = {
        {1, 0, false, GameVersion::V122, -1, 0},   {1, 1, false, GameVersion::V122, -1, 1},
        {5, 0, false, GameVersion::V122, 0, 0},    {5, 1, false, GameVersion::V122, 1, 1},
        {5, 3, false, GameVersion::V122, -1, 1},   {22, 0, true, GameVersion::V122, 0, 0},
        {22, 7, true, GameVersion::V119, -1, 1},   {20, 0, false, GameVersion::V122, 2, 2},
        {20, 1, false, GameVersion::V120, 2, 2},   {20, 0, false, GameVersion::V119, -1, -1},
        {25, 1, false, GameVersion::V107, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scenario " << c.number << " side " << c.side << " build "
                                        << static_cast<int>(c.build));
        EXPECT_EQ(ScenarioDisc(c.number, c.side, c.multiplayer, c.build), c.scenario_disc);
        EXPECT_EQ(SavedGameDisc(c.number, c.side, c.multiplayer, c.build), c.saved_disc);
    }
}
