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
#include "interface/territory_select.h"
#include "media/music_themes.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/scenario_run_lines.h"
#include "tools/lib/demo_set.h"
#include "world/scenario.h"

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

// The scenarios a campaign reaches from its first mission through the territory screens' choices:
// each choice's direction and variant, a random variant (255) standing for every variant the set
// holds of that number and direction. Missing ones are named in `missing`.
std::set<std::string> ReachedScenarios(int side, std::vector<std::string>& missing) {
    std::set<std::string> reached;
    std::vector<std::pair<int, int>> open = {{1, 0}};  // scenario number and direction
    std::set<std::pair<int, int>> seen;
    while (!open.empty()) {
        const auto [number, direction] = open.back();
        open.pop_back();
        if (!seen.insert({number, direction}).second) continue;
        const TerritoryChoiceRow* const row = TerritoryRowFor(number, side);
        if (number >= CampaignLastScenario(side) || row == nullptr) continue;
        const TerritoryDirection& choices = row->direction[direction == 1 ? 1 : 0];
        for (int i = 0; i < choices.choices && i < 3; ++i) {
            const TerritoryChoice& choice = choices.choice[i];
            // A random direction is either letter, and the next screen reads it as the first.
            const bool random_direction = choice.next_direction == 255;
            for (const int letter : {0, 1}) {
                if (!random_direction && letter != choice.next_direction) continue;
                int found = 0;
                for (int variant = 0; variant < 4; ++variant) {
                    if (choice.next_variant != 255 && variant != choice.next_variant) continue;
                    char name[kScenarioNameSize];
                    ScenarioFileName(name, static_cast<uint32_t>(number + 1), side, letter, variant);
                    if (!GameFile((std::string(name) + ".INI").c_str()).IsAvailable()) {
                        if (choice.next_variant == 255) break;  // the random pick counts from A
                        continue;
                    }
                    ++found;
                    reached.insert(name);
                    open.push_back({number + 1, random_direction ? 0 : letter});
                }
                if (found == 0)
                    missing.push_back(std::to_string(number + 1) + (letter == 1 ? "W" : "E") + " variant " +
                                      std::to_string(choice.next_variant));
            }
        }
    }
    return reached;
}

// Both campaigns run from the first mission to the last through scenarios the set holds: every
// choice of every territory screen leads to one, the first faction's final choice offers three
// last missions, and each campaign reaches the mission after which its finale plays. Every mission
// of the campaigns, the first ones too, and every expansion mission names its briefing, battle, win
// and loss movies, all in the set, and a theme the music knows; a campaign mission names its arrival
// as well, but for the second faction's first (the game plays none there, after that side's own movie
// of the side choice) and the expansion's (the game plays none for them).
TEST_F(MapMakerScenarios, BothCampaignsReachTheirFinalesThroughMissionsWithMoviesAndThemes) {
    OpenArchives({"GENERAL.MIX", "MOVIES.MIX", "SCORES.MIX"}, {});
    const ThemePlayer themes(GameVersion::V122);
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "first faction" : "second faction");
        std::vector<std::string> missing;
        const std::set<std::string> reached = ReachedScenarios(side, missing);
        EXPECT_TRUE(missing.empty()) << missing.front();
        EXPECT_EQ(reached.size(), 24u);
        int last = 0;
        for (const std::string& name : reached) last = std::max(last, std::atoi(name.substr(3, 2).c_str()));
        EXPECT_EQ(last, CampaignLastScenario(side));
        if (side == 0) {
            for (const char* final : {"SCG15EA", "SCG15EB", "SCG15EC"})
                EXPECT_EQ(reached.count(final), 1u) << final;
        }
    }
    std::set<std::string> missions = {"SCG01EA", "SCB01EA"};
    for (const int side : {0, 1}) {
        std::vector<std::string> missing;
        missions.merge(ReachedScenarios(side, missing));
    }
    for (const std::string& name : AllScenarios())
        if (name[2] != 'M' && name[2] != 'J' && std::atoi(name.substr(3, 2).c_str()) >= 20)
            missions.insert(name);
    std::set<std::string> movies;
    for (const std::string& name : missions) {
        SCOPED_TRACE(name);
        const std::string ini = ReadIni(name);
        const bool intro = std::atoi(name.substr(3, 2).c_str()) < 20 && name != "SCB01EA";
        for (const char* role : {"Intro", "Brief", "Action", "Win", "Lose"}) {
            const std::string movie = Value(ini, "Basic", role);
            if (role[0] == 'I' && !intro) {
                EXPECT_EQ(movie, "");
                continue;
            }
            ASSERT_FALSE(movie.empty()) << role;
            ASSERT_LE(movie.size(), 13u) << role;
            EXPECT_TRUE(GameFile((movie + ".VQA").c_str()).IsAvailable()) << movie;
            // A mission's arrival, briefing and battle are its own; the win and loss are shared.
            if (role[0] != 'W' && role[0] != 'L') {
                EXPECT_TRUE(movies.insert(movie).second) << movie;
            }
        }
        const int theme = themes.ThemeFromName(Value(ini, "Basic", "Theme").c_str());
        ASSERT_GE(theme, 0);
        EXPECT_TRUE(GameFile(themes.ThemeFileName(static_cast<ThemeId>(theme))).IsAvailable());
    }
    EXPECT_EQ(missions.size(), 2u * 25 + 5);
    CloseArchives();
}

// The values of every key of a section, in order.
std::vector<std::string> SectionValues(const std::string& ini, const char* section) {
    std::vector<std::string> values;
    std::vector<char> keys(16384, '\0');
    ProfileGetString(section, nullptr, "", keys.data(), static_cast<int>(keys.size()), ini.c_str());
    for (const char* key = keys.data(); *key; key += std::strlen(key) + 1)
        values.push_back(Value(ini, section, key));
    return values;
}

// The cell of an object's line ("GoodGuy,FACT,256,CELL,...").
int CellOf(const std::string& line) {
    size_t comma = 0;
    for (int field = 0; field < 3 && comma != std::string::npos; ++field)
        comma = line.find(',', comma + (field > 0));
    return comma == std::string::npos ? -1 : std::atoi(line.c_str() + comma + 1);
}

// Every campaign mission is a battle of its own: its own land (no two cell maps alike), the bases in
// corners that change from mission to mission, the first view on the player's yard, and a map, an
// enemy base and an enemy force that grow as the campaign goes on.
TEST_F(MapMakerScenarios, EachCampaignMissionHasItsOwnLandAndTheEnemyGrowsAsTheCampaignGoesOn) {
    OpenArchives({"GENERAL.MIX"}, {});
    std::set<std::vector<uint8_t>> maps;
    std::set<int> corners;
    for (const char side : {'G', 'B'}) {
        SCOPED_TRACE(side);
        int previous_number = 0, previous_area = 0, previous_base = 0;
        int first_base = 0, last_base = 0, first_force = 0, last_force = 0;
        for (const std::string& name : GeneratedScenarioNames()) {
            const int number = std::atoi(name.substr(3, 2).c_str());
            if (name[2] != side || number >= 20) continue;
            SCOPED_TRACE(name);
            const std::string ini = ReadIni(name);
            std::vector<uint8_t> map(8192);
            ASSERT_EQ(FileLoadInto((name + ".BIN").c_str(), map.data(), 8192), 8192);
            EXPECT_TRUE(maps.insert(map).second) << "the same land as another mission";
            const std::string player = Value(ini, "Basic", "Player");
            const int area = ProfileGetInt("MAP", "Width", 0, ini.c_str()) *
                             ProfileGetInt("MAP", "Height", 0, ini.c_str());
            const int centre_x =
                ProfileGetInt("MAP", "X", 0, ini.c_str()) + ProfileGetInt("MAP", "Width", 0, ini.c_str()) / 2;
            const int centre_y = ProfileGetInt("MAP", "Y", 0, ini.c_str()) +
                                 ProfileGetInt("MAP", "Height", 0, ini.c_str()) / 2;
            int base = 0, yard = -1, enemy_yard = -1;
            for (const std::string& line : SectionValues(ini, "STRUCTURES")) {
                const bool ours = line.rfind(player + ",", 0) == 0;
                const int cell = CellOf(line);
                if (line.find(",FACT,") != std::string::npos) (ours ? yard : enemy_yard) = cell;
                if (!ours) ++base;
            }
            int force = 0;
            std::vector<int> ours;  // the cells of the player's units and soldiers
            for (const char* section : {"UNITS", "INFANTRY"})
                for (const std::string& line : SectionValues(ini, section)) {
                    force += line.rfind(player + ",", 0) != 0;
                    if (line.rfind(player + ",", 0) == 0) ours.push_back(CellOf(line));
                }
            // The player sees its whole base from the start: one of its units or soldiers stands by
            // every building.
            for (const std::string& line : SectionValues(ini, "STRUCTURES")) {
                if (line.rfind(player + ",", 0) != 0) continue;
                int nearest = 99;
                for (const int unit : ours)
                    nearest = std::min(nearest, std::max(std::abs(unit % 64 - CellOf(line) % 64),
                                                         std::abs(unit / 64 - CellOf(line) / 64)));
                EXPECT_LE(nearest, 4) << line;
            }
            ASSERT_GE(yard, 0);
            ASSERT_GE(enemy_yard, 0);
            // The bases on opposite sides of the middle; the corner the player's yard is in.
            EXPECT_NE(yard % 64 < centre_x, enemy_yard % 64 < centre_x);
            EXPECT_NE(yard / 64 < centre_y, enemy_yard / 64 < centre_y);
            corners.insert((yard % 64 < centre_x ? 0 : 1) + (yard / 64 < centre_y ? 0 : 2));
            const int view = ProfileGetInt("Waypoints", "26", -1, ini.c_str());
            EXPECT_LE(std::abs(view % 64 - yard % 64), 8);
            EXPECT_LE(std::abs(view / 64 - yard / 64), 8);
            const int planned = ProfileGetInt("Base", "Count", 0, ini.c_str());
            EXPECT_GE(planned, base);
            if (number > previous_number) {
                EXPECT_GE(area, previous_area);
                EXPECT_GE(planned, previous_base);
                previous_number = number;
                previous_area = area;
                previous_base = planned;
            }
            if (first_base == 0) first_base = base, first_force = force;
            last_base = base;
            last_force = force;
        }
        EXPECT_GT(last_base, first_base);
        EXPECT_GT(last_force, first_force);
    }
    EXPECT_EQ(corners.size(), 4u);
    CloseArchives();
}

// Plays every scenario of the set whose name starts with one of the prefixes 2,000 frames with every
// side run by the computer; every multiplayer map also starts with two players and with six. Under
// the sanitizers a frame takes many times longer: there the first scenario of the group plays the
// whole 2,000 frames and the others 400. The runs are processes of their own, several at once.
void PlayEvery(const std::string& root, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> names, runs;
    for (const std::string& name : AllScenarios()) {
        bool wanted = false;
        for (const char* prefix : prefixes) wanted = wanted || name.rfind(prefix, 0) == 0;
        if (!wanted) continue;
        const int frames = names.empty() || !kSanitizedBuild ? 2000 : 400;
        names.push_back(name);
        runs.push_back(name + " --frames " + std::to_string(frames) + " --every " + std::to_string(frames) +
                       " --all-computer");
        if (name[2] != 'M') continue;
        for (const char* players : {"--players=2", "--players=6"})
            runs.push_back(name + " --frames 0 " + players);
    }
    ASSERT_FALSE(names.empty());
    const std::vector<RunLines> results = RunAllInSet(root, runs);
    size_t next = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const RunLines& run = results[next++];
        ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines.back());
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back().rfind("SUMMARY ", 0), 0u) << run.lines.back();
        if (name[2] != 'M') continue;
        for (const char* players : {"--players=2", "--players=6"}) {
            const RunLines& start = results[next++];
            ASSERT_EQ(start.status, 0) << players;
            ASSERT_FALSE(start.lines.empty()) << players;
            EXPECT_GT(CountIn(start.lines.back(), "units"), 0) << players;
        }
    }
}

TEST_F(MapMakerScenarios, EveryMultiplayerMapPlays) { PlayEvery(root_, {"SCM"}); }
TEST_F(MapMakerScenarios, EveryFirstFactionMissionPlays) { PlayEvery(root_, {"SCG0", "SCG1"}); }
TEST_F(MapMakerScenarios, EverySecondFactionMissionPlays) { PlayEvery(root_, {"SCB0", "SCB1"}); }
TEST_F(MapMakerScenarios, EveryExpansionAndBonusMissionPlays) { PlayEvery(root_, {"SCG2", "SCB2", "SCJ"}); }

}  // namespace
