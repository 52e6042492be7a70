#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/ini_profile.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/scenario_run_lines.h"

namespace {

using DemoScenarios = DemoArchivesOnDisc;

// Each scenario of the set is read by the game from GENERAL.MIX, with the objects its description
// places and no more (a refinery of the scenario brings no free harvester, neither while it is read
// nor on the first frame, when every side has gone to the computer), and plays headless with every
// side run by the computer.
TEST_F(DemoScenarios, EveryScenarioReadsBackAndPlays) {
    struct Case {
        const char* name;
        int infantry;
        int units;
        int buildings;
    };
    const Case cases[] = {
        {"SCG01EA", 12, 8, 13},  // the player's headquarters and second power plant besides the bases
        {"SCB01EA", 12, 8, 11},
        {"SCM01EA", 24, 46, 0},
        {"SCG20EA", 200, 90, 24},
    };
    // The three runs of every scenario, side by side.
    std::vector<std::string> runs;
    for (const Case& c : cases) {
        for (const char* options :
             {" --frames 0", " --frames 1 --all-computer", " --frames 200 --every 50 --all-computer"})
            runs.push_back(c.name + std::string(options));
    }
    const std::vector<RunLines> results = RunAllInSet(root_, runs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const RunLines& start = results[3 * i];
        ASSERT_EQ(start.status, 0) << (start.lines.empty() ? "" : start.lines.back());
        ASSERT_FALSE(start.lines.empty());
        EXPECT_EQ(CountIn(start.lines.back(), "infantry"), c.infantry);
        EXPECT_EQ(CountIn(start.lines.back(), "units"), c.units);
        EXPECT_EQ(CountIn(start.lines.back(), "buildings"), c.buildings);
        const RunLines& first = results[3 * i + 1];
        ASSERT_EQ(first.status, 0);
        ASSERT_FALSE(first.lines.empty());
        EXPECT_EQ(CountIn(first.lines.back(), "units"), c.units);

        const RunLines& played = results[3 * i + 2];
        ASSERT_EQ(played.status, 0);
        // Frames 0 to 200 and the summary, the battle undecided so soon.
        ASSERT_EQ(played.lines.size(), 6u);
        EXPECT_EQ(played.lines[4].rfind("200 ", 0), 0u) << played.lines[4];
        EXPECT_NE(played.lines.back().find("result none"), std::string::npos) << played.lines.back();
    }
}

TEST_F(DemoScenarios, TheLargeBattleHasThreeHundredObjectsAndPlaysTheSameTwice) {
    const std::vector<RunLines> runs =
        RunAllInSet(root_, {"SCG20EA --frames 0", "SCG20EA --frames 200 --every 25 --all-computer",
                            "SCG20EA --frames=200 --every=25 --all-computer"});
    const RunLines& start = runs[0];
    ASSERT_EQ(start.status, 0);
    ASSERT_FALSE(start.lines.empty());
    const std::string& summary = start.lines.back();
    EXPECT_GE(CountIn(summary, "infantry") + CountIn(summary, "units") + CountIn(summary, "buildings"), 300);

    const RunLines& first = runs[1];
    const RunLines& second = runs[2];
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.lines, second.lines);
    // The battle moves: the check changes from frame to frame.
    ASSERT_GE(first.lines.size(), 3u);
    EXPECT_NE(first.lines[0].substr(first.lines[0].find(' ')),
              first.lines[1].substr(first.lines[1].find(' ')));
}

// The missions carry their briefing and their triggers; the multiplayer map has the six starting
// positions, every one inside the map.
TEST_F(DemoScenarios, MissionsHaveTriggersAndTheMapHasSixStartingPositions) {
    OpenArchives({"GENERAL.MIX"}, {});
    std::vector<char> text(65536, '\0');
    for (const char* mission : {"SCG01EA.INI", "SCB01EA.INI"}) {
        SCOPED_TRACE(mission);
        std::fill(text.begin(), text.end(), '\0');
        ASSERT_GT(FileLoadInto(mission, text.data(), static_cast<int32_t>(text.size()) - 1), 0);
        char value[128];
        for (const char* trigger : {"win", "lose", "rein"}) {
            ProfileGetString("Triggers", trigger, "", value, sizeof value, text.data());
            EXPECT_NE(value[0], '\0') << trigger;
        }
        ProfileGetString("Briefing", "1", "", value, sizeof value, text.data());
        EXPECT_NE(value[0], '\0');
        // The briefing names the sides as the player knows them, not by their names in the files.
        for (int line = 1; line <= 8; ++line) {
            ProfileGetString("Briefing", std::to_string(line).c_str(), "", value, sizeof value, text.data());
            for (const char* inner : {"GoodGuy", "BadGuy"})
                EXPECT_EQ(std::string(value).find(inner), std::string::npos) << value;
        }
        EXPECT_EQ(MemberSize(std::string(mission).substr(0, 7) + ".BIN"), 8192);
    }
    std::fill(text.begin(), text.end(), '\0');
    ASSERT_GT(FileLoadInto("SCM01EA.INI", text.data(), static_cast<int32_t>(text.size()) - 1), 0);
    const int32_t left = ProfileGetInt("MAP", "X", 0, text.data());
    const int32_t top = ProfileGetInt("MAP", "Y", 0, text.data());
    const int32_t width = ProfileGetInt("MAP", "Width", 0, text.data());
    const int32_t height = ProfileGetInt("MAP", "Height", 0, text.data());
    for (int waypoint = 0; waypoint < 6; ++waypoint) {
        const int32_t cell = ProfileGetInt("Waypoints", std::to_string(waypoint).c_str(), -1, text.data());
        EXPECT_GE(cell % 64, left) << waypoint;
        EXPECT_LT(cell % 64, left + width) << waypoint;
        EXPECT_GE(cell / 64, top) << waypoint;
        EXPECT_LT(cell / 64, top + height) << waypoint;
    }
    CloseArchives();
}

}  // namespace

// The first mission lives: the harvesters bring their first loads home and the computer spends (the
// money the sides see changes) and the reinforcement team drives in from the map edge and stays.
TEST_F(DemoScenarios, TheFirstMissionHarvestsAndItsReinforcementsArrive) {
    const RunLines start = RunInSet(root_, "SCG01EA --frames 0");
    ASSERT_EQ(start.status, 0);
    const RunLines played = RunInSet(root_, "SCG01EA --frames 1100 --every 1100 --all-computer");
    ASSERT_EQ(played.status, 0);
    const std::string& before = start.lines.back();
    const std::string& after = played.lines.back();
    EXPECT_NE(CountIn(after, "GoodGuy") + CountIn(after, "BadGuy"),
              CountIn(before, "GoodGuy") + CountIn(before, "BadGuy"))
        << after;
    EXPECT_GT(CountIn(after, "units"), CountIn(before, "units")) << after;
    EXPECT_GT(CountIn(after, "infantry"), CountIn(before, "infantry")) << after;
}
