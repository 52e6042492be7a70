#include "tools/lib/demo_campaign_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/ini_profile.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/scenario_run_lines.h"
#include "tools/lib/demo_set.h"

namespace {

using MapMakerScenarios = DemoArchivesOnDisc;

// Every scenario the set holds: the hand-made ones and the map maker's.
std::vector<std::string> AllScenarios() {
    std::vector<std::string> names(std::begin(kDemoScenarios), std::end(kDemoScenarios));
    for (const std::string& name : GeneratedScenarioNames()) names.push_back(name);
    return names;
}

std::string ReadIni(const std::string& name) {
    std::vector<char> text(65536, '\0');
    EXPECT_GT(FileLoadInto((name + ".INI").c_str(), text.data(), static_cast<int32_t>(text.size()) - 1), 0)
        << name;
    return text.data();
}

std::string Value(const std::string& ini, const char* section, const char* key) {
    char value[256];
    ProfileGetString(section, key, "", value, sizeof value, ini.c_str());
    return value;
}

TEST_F(MapMakerScenarios, TheSetHasTheMultiplayerExpansionAndBonusScenarios) {
    OpenArchives({"GENERAL.MIX"}, {});
    int multiplayer = 0, expansion = 0, bonus = 0;
    std::set<std::string> theaters, names;
    for (const std::string& name : AllScenarios()) {
        SCOPED_TRACE(name);
        const std::string ini = ReadIni(name);
        EXPECT_EQ(MemberSize(name + ".BIN"), 8192);
        const std::string title = Value(ini, "Basic", "Name");
        EXPECT_FALSE(title.empty());
        EXPECT_TRUE(names.insert(title).second) << title;
        if (name[2] == 'M') {
            ++multiplayer;
            theaters.insert(Value(ini, "MAP", "Theater"));
            // Six starting positions inside the map, a mineral field within ten cells of each.
            const int left = ProfileGetInt("MAP", "X", 0, ini.c_str()),
                      top = ProfileGetInt("MAP", "Y", 0, ini.c_str());
            const int width = ProfileGetInt("MAP", "Width", 0, ini.c_str());
            const int height = ProfileGetInt("MAP", "Height", 0, ini.c_str());
            std::vector<int> minerals;
            char keys[8192];
            ProfileGetString("OVERLAY", nullptr, "", keys, sizeof keys, ini.c_str());
            for (const char* key = keys; *key; key += std::strlen(key) + 1)
                if (Value(ini, "OVERLAY", key).rfind("KR", 0) == 0) minerals.push_back(std::atoi(key));
            for (int start = 0; start < 6; ++start) {
                const int cell = ProfileGetInt("Waypoints", std::to_string(start).c_str(), -1, ini.c_str());
                EXPECT_GE(cell % 64, left);
                EXPECT_LT(cell % 64, left + width);
                EXPECT_GE(cell / 64, top);
                EXPECT_LT(cell / 64, top + height);
                int nearest = 99;
                for (const int mineral : minerals)
                    nearest = std::min(nearest, std::max(std::abs(mineral % 64 - cell % 64),
                                                         std::abs(mineral / 64 - cell / 64)));
                EXPECT_LE(nearest, 10) << "start " << start;
            }
            continue;
        }
        // A single-player mission ends: it wins when the enemy is gone and loses when the player is.
        const std::string player = Value(ini, "Basic", "Player");
        const std::string enemy = player == "GoodGuy" ? "BadGuy" : "GoodGuy";
        EXPECT_EQ(Value(ini, "Triggers", "win"), "All Destr.,Win,0," + enemy + ",None,0");
        EXPECT_EQ(Value(ini, "Triggers", "lose"), "All Destr.,Lose,0," + player + ",None,0");
        EXPECT_FALSE(Value(ini, "Briefing", "1").empty());
        const int number = std::atoi(name.substr(3, 2).c_str());
        if (name[2] == 'J') ++bonus;
        if (name[2] != 'J' && number >= 20) ++expansion;
    }
    EXPECT_GE(multiplayer, 6);
    EXPECT_GE(theaters.size(), 3u);
    EXPECT_GE(expansion, 4);
    EXPECT_EQ(bonus, 5);
    // The marker that turns the expansion missions on.
    EXPECT_TRUE(GameFile("EXPAND.DAT").IsAvailable());
    CloseArchives();
}

// Plays every scenario of the set whose name starts with one of the prefixes 2,000 frames with every
// side run by the computer; every multiplayer map also starts with two players and with six. Under
// the sanitizers a frame takes many times longer: there the first scenario of the group plays the
// whole 2,000 frames and the others 400.
void PlayEvery(const std::string& root, std::initializer_list<const char*> prefixes) {
    bool first = true;
    int played = 0;
    for (const std::string& name : AllScenarios()) {
        bool wanted = false;
        for (const char* prefix : prefixes) wanted = wanted || name.rfind(prefix, 0) == 0;
        if (!wanted) continue;
        SCOPED_TRACE(name);
        ++played;
        const int frames = first || !kSanitizedBuild ? 2000 : 400;
        first = false;
        const RunLines run = RunInSet(root, name + " --frames " + std::to_string(frames) + " --every " +
                                                std::to_string(frames) + " --all-computer");
        ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines.back());
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back().rfind("SUMMARY ", 0), 0u) << run.lines.back();
        if (name[2] != 'M') continue;
        for (const char* players : {"--players=2", "--players=6"}) {
            const RunLines start = RunInSet(root, name + " --frames 0 " + players);
            ASSERT_EQ(start.status, 0) << players;
            EXPECT_GT(CountIn(start.lines.back(), "units"), 0) << players;
        }
    }
    EXPECT_GT(played, 0);
}

TEST_F(MapMakerScenarios, EveryMultiplayerMapPlays) { PlayEvery(root_, {"SCM"}); }
TEST_F(MapMakerScenarios, EveryFirstFactionMissionPlays) { PlayEvery(root_, {"SCG0", "SCG1"}); }
TEST_F(MapMakerScenarios, EverySecondFactionMissionPlays) { PlayEvery(root_, {"SCB0", "SCB1"}); }
TEST_F(MapMakerScenarios, EveryExpansionAndBonusMissionPlays) { PlayEvery(root_, {"SCG2", "SCB2", "SCJ"}); }

}  // namespace
