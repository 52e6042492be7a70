/*
 * Runs small scenario descriptions through EncodeScenario and compares what comes out, byte for
 * byte where it matters: the INI text, the binary cell map, the error for a bad line, and the
 * summary DescribeScenario makes from the encoded files. Cells are numbered row * 64 + column
 * throughout, which is how the expected keys are worked out. Template tests look an id up by size
 * instead of fixing one, and read the binary back with ReadCellMapBinary to inspect single cells.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/lib/cell_map_writer.h"
#include "tools/lib/scenario_writer.h"
#include "world/game_check.h"
#include "world/tile_template.h"

namespace {

// The first template of the table with the given size.
int TemplateOfSize(int width, int height) {
    // The lowest matching id wins; -1 means no template has that size, so callers must check
    // before they index the table.
    for (int id = 0; id < kTemplateTypeCount; ++id) {
        if (TemplateTypeTable[id].width == width && TemplateTypeTable[id].height == height) return id;
    }
    return -1;
}

TEST(ScenarioWriter, SectionsKeysAndCellsComeOutAsTheReadersTakeThem) {
    const std::string description = R"(; a comment
[Basic]
Player=GoodGuy

[INFANTRY]
GoodGuy,E1,256,@3:2,0,Guard,0,None
7=BadGuy,E3,256,@63:63,1,Hunt,0,None
GoodGuy,E2,256,@0:0,2,Guard,0,None
[Briefing]
First.
Second.
[Legend]
t=terrain T01
m=overlay KR2
c=smudge CR3
[Grid]
at=10,20
t.m
..c
)";
    ScenarioFiles files;
    std::string error;
    ASSERT_TRUE(EncodeScenario(description, files, error)) << error;
    // Lines without a key are numbered from 0 and a given key does not move the count, so the line
    // after 7= gets 1; briefing lines count from 1. @3:2 becomes 2 * 64 + 3 = 131. The grid's
    // corner at 10,20 is cell 1290, so m two columns on is 1292, and c in the next row is 21 * 64
    // + 12 = 1356. A dot leaves its cell alone.
    EXPECT_EQ(files.ini,
              "[Basic]\r\nPlayer=GoodGuy\r\n\r\n"
              "[INFANTRY]\r\n0=GoodGuy,E1,256,131,0,Guard,0,None\r\n7=BadGuy,E3,256,4095,1,Hunt,0,None\r\n"
              "1=GoodGuy,E2,256,0,2,Guard,0,None\r\n\r\n"
              "[Briefing]\r\n1=First.\r\n2=Second.\r\n\r\n"
              "[TERRAIN]\r\n1290=T01,None\r\n\r\n"
              "[OVERLAY]\r\n1292=KR2\r\n\r\n"
              "[SMUDGE]\r\n1356=CR3,1356,0\r\n");
    ASSERT_TRUE(files.has_binary);
    // The grid placed no template, yet a cell map is still written, equal to that of an untouched
    // grid.
    EXPECT_EQ(files.binary, WriteCellMapBinary(CellMapGrid{}));
    EXPECT_EQ(ScenarioTextCheck(files.ini), [&] {
        uint32_t check = 0;
        for (const char c : files.ini) CrcStep(&check, static_cast<uint8_t>(c));
        return check;
    }());
}

TEST(ScenarioWriter, TemplatesFillTheirIconsOrGoToTheTemplateSection) {
    const int wide = TemplateOfSize(3, 2);
    ASSERT_GE(wide, 0);
    const std::string legend = std::string("[Legend]\nw=template W1\nb=template ") +
                               TemplateTypeTable[wide].name + "\n[Grid]\nat=62,0\nw\nb\n";
    ScenarioFiles files;
    std::string error;
    ASSERT_TRUE(EncodeScenario("[Basic]\n" + legend, files, error)) << error;
    CellMapGrid grid;
    ASSERT_TRUE(ReadCellMapBinary(files.binary, grid, error)) << error;
    EXPECT_EQ(grid.templates[62], 1);
    EXPECT_EQ(grid.icons[62], 0);
    // Three by two from column 62 of row 1: the columns past the map's edge are cut.
    EXPECT_EQ(grid.templates[64 + 62], wide);
    // Icons are numbered along the template's full width of three, even where it is cut: row 1
    // keeps 0 and 1 and loses 2, so row 2 starts at 3.
    EXPECT_EQ(grid.icons[64 + 63], 1);
    EXPECT_EQ(grid.icons[128 + 62], 3);
    EXPECT_EQ(grid.icons[128 + 63], 4);
    EXPECT_EQ(grid.templates[128 + 64], 255);  // row 3, column 0 is not touched
    EXPECT_EQ(files.ini.find("[TEMPLATE]"), std::string::npos);

    // The same result objects are used again, so has_binary must be cleared by this call. Each
    // template now takes one entry at its corner cell, 64 + 62 = 126 for the second, in place of
    // one value per icon.
    ASSERT_TRUE(EncodeScenario("[Basic]\n[Writer]\nBinary=no\n" + legend, files, error)) << error;
    EXPECT_FALSE(files.has_binary);
    EXPECT_NE(
        files.ini.find("[TEMPLATE]\r\n62=W1\r\n126=" + std::string(TemplateTypeTable[wide].name) + "\r\n"),
        std::string::npos);
}

TEST(ScenarioWriter, MalformedDescriptionsNameTheLine) {
    // Errors are compared in full, with lines counted from 1. In the at=63,0 case the dot takes
    // the last column and t would land in column 64: a grid character past the edge is refused,
    // unlike the overhanging icons of a template.
    const struct {
        const char* description;
        const char* error;
    } cases[] = {
        {"Player=GoodGuy\n", "line 1: line outside a section"},
        {"[Basic]\n[Legend]\nq=template NOSUCH\n", "line 3: legend lines are C=KIND NAME with a known type"},
        {"[Basic]\n[Legend]\nq=tree T01\n", "line 3: legend lines are C=KIND NAME with a known type"},
        {"[Grid]\n..x\n", "line 2: no legend for 'x'"},
        {"[Legend]\nt=terrain T01\n[Grid]\nat=63,0\n.t\n", "line 5: grid column right of the map"},
        {"[Grid]\nat=64,0\n", "line 2: the grid corner is at=COLUMN,ROW on the map"},
        {"[UNITS]\nGoodGuy,MTNK,256,@64:1,0,Guard,None\n", "line 2: cell outside the map"},
        {"[UNITS]\nGoodGuy,MTNK,256,@12,0\n", "line 2: a cell is written @COLUMN:ROW"},
        {"[Basic\n", "line 1: malformed section header"},
    };
    for (const auto& c : cases) {
        ScenarioFiles files;
        std::string error;
        EXPECT_FALSE(EncodeScenario(c.description, files, error)) << c.description;
        EXPECT_EQ(error, c.error) << c.description;
    }
}

TEST(ScenarioWriter, InfoSummarisesTheScenario) {
    ScenarioFiles files;
    std::string error;
    ASSERT_TRUE(EncodeScenario(
        "[Basic]\nPlayer=BadGuy\nIntro=IN\n[MAP]\nTheater=WINTER\nWidth=30\n[BadGuy]\nCredits=12\n"
        "[STRUCTURES]\nBadGuy,FACT,256,@5:5,0,None\n[Briefing]\nAbc.\n",
        files, error))
        << error;
    // Keys left out of the description show up as defaults, such as position 1,1, height 62 and
    // edge North, and a movie not named prints as x. Credits are given in hundreds, so 12 reads
    // 1200.
    const std::string info = DescribeScenario(files.ini, &files.binary);
    for (const char* line :
         {"player: BadGuy\n", "movies: intro IN, brief x, win x, lose x, action x\n",
          "map: WINTER at 1,1 size 30x62\n", "side BadGuy: credits 1200, edge North\n",
          "STRUCTURES: 1 lines\n", "briefing: 5 characters\n", "cell map: 0 cells with a template"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
}

}  // namespace
