#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/multiplayer_start.h"
#include "tests/tools/scenario_run_lines.h"
#include "tools/lib/scenario_runner.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"
#include "world/world_state.h"

namespace {

using DemoMultiplayer = DemoArchivesOnDisc;

// The multiplayer map is played as the multiplayer setup leaves it: by default one player and five
// computer players, each side with the setup's credits and its starting forces (4 infantry each at
// the default unit count); the options change the settings.
TEST_F(DemoMultiplayer, TheSettingsGiveEverySideItsCreditsAndForces) {
    struct Case {
        const char* options;
        int sides;
        int credits;
        int infantry;
    };
    const Case cases[] = {
        {"", 6, 3000, 6 * 4},
        // The two sides out of play keep the scenario's credits and start with nothing.
        {"--players=2 --sides=4 --credits=4000", 4, 4000, 4 * 4},
        // Without computer players only the players' sides are left.
        {"--players=2 --no-computer-players --units=4", 2, 3000, 2 * 2},
        {"--players=6 --player=Ann:BadGuy:5 --player=Bo:0", 6, 3000, 6 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const RunLines start = RunInSet(root_, std::string("SCM01EA --frames 0 ") + c.options);
        ASSERT_EQ(start.status, 0) << (start.lines.empty() ? "" : start.lines.back());
        ASSERT_FALSE(start.lines.empty());
        const std::string& summary = start.lines.back();
        int present = 0;
        for (int side = 1; side <= 6; ++side) {
            const int credits = CountIn(summary, "Multi" + std::to_string(side));
            if (credits == c.credits) ++present;
        }
        EXPECT_EQ(present, c.sides);
        EXPECT_EQ(CountIn(summary, "infantry"), c.infantry);
        EXPECT_EQ(CountIn(summary, "buildings"), 0);
    }
}

// Over 2,000 frames with every side run by the computer the battle is fought (more objects are gone
// than the one base vehicle that became a yard) and a second run prints the same lines; with six
// players every side deploys its base vehicle.
TEST_F(DemoMultiplayer, EverySideRunByTheComputerPlaysTheSameTwice) {
    const RunLines start = RunInSet(root_, "SCM01EA --frames 0");
    ASSERT_EQ(start.status, 0);
    const int objects_at_start =
        CountIn(start.lines.back(), "units") + CountIn(start.lines.back(), "infantry");

    const RunLines first = RunInSet(root_, "SCM01EA --frames 2000 --every 500 --all-computer");
    const RunLines second = RunInSet(root_, "SCM01EA --frames=2000 --every=500 --all-computer");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.lines.size(), 6u);
    EXPECT_EQ(first.lines, second.lines);
    const std::string& summary = first.lines.back();
    EXPECT_LT(CountIn(summary, "units") + CountIn(summary, "infantry"), objects_at_start - 1) << summary;

    // Six sides each set up their base; played as the game plays it, the last one stands by frame 1200.
    const RunLines six = RunInSet(root_, "SCM01EA --frames 1200 --every 1200 --all-computer --players=6");
    ASSERT_EQ(six.status, 0);
    EXPECT_EQ(CountIn(six.lines.back(), "buildings"), 6) << six.lines.back();
}

// With a player left to play for, the run ends with the game: the player who gives no orders loses
// to the computer players.
TEST_F(DemoMultiplayer, TheRunEndsWithTheGame) {
    const RunLines run = RunInSet(root_, "SCM01EA --frames 12000 --every 12000");
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_NE(run.lines.back().find("result lose"), std::string::npos) << run.lines.back();
}

// Arguments that do not fit a multiplayer game are refused with exit code 2: the usage, after a line
// saying why when each argument is sound on its own.
TEST_F(DemoMultiplayer, SettingsThatDoNotFitAreRefused) {
    const char* const refused[] = {
        "SCM01EA --players=7",
        "SCM01EA --players=0",
        "SCM01EA --sides=5",
        "SCM01EA --sides=3",
        "SCM01EA --players=5 --sides=4",
        "SCM01EA --player=Ann:0:6",
        "SCM01EA --player=Ann:2",
        "SCM01EA --player=NameTooLongHere",
        "SCM01EA --player=Ann::1 --player=Bo::1",
        "SCM01EA --players=1 --player=Ann --player=Bo",
        "SCM01EA --credits=-1",
        "SCM01EA --units=many",
        "SCM01EA --build-level=0",
        "SCG01EA --players=2",
        "SCG01EA --no-bases",
        // A saved game holds no multiplayer settings; a save after the last frame would never be made.
        "SCM01EA --save 0:never.sav",
        "SCG01EA --frames 10 --save 20:never.sav",
        "SCG01EA --frames 99999999999999999999",
    };
    // In this process: the runner refuses each with 2 and at most its one reason line; the usage
    // is kvtool's to print.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    for (const char* arguments : refused) {
        SCOPED_TRACE(arguments);
        std::vector<std::string> words;
        std::istringstream text(std::string(arguments) + " --frames 0 --data " + root_);
        for (std::string word; text >> word;) words.push_back(word);
        std::vector<const char*> args;
        for (const std::string& word : words) args.push_back(word.c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunScenarioCommand(args);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out, "");
        if (!errors.empty()) {
            EXPECT_EQ(errors.rfind("kvtool: scenario run: ", 0), 0u) << errors;
            EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
    // Through kvtool: the reason, then the usage once.
    const RunLines run = RunInSet(root_, "SCM01EA --players=5 --sides=4 --frames 0");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], "kvtool: scenario run: more players than sides");
    EXPECT_EQ(run.lines[1].rfind("usage: kvtool scenario run ", 0), 0u) << run.lines[1];
}

// Input that cannot be read, and a save that was asked for but not made, end with one line naming
// the file and exit code 1.
TEST_F(DemoMultiplayer, UnreadableInputAndUnmadeSavesEndWithOne) {
    namespace fs = std::filesystem;
    const std::string save = (fs::path(root_) / "frame50.sav").string();
    ASSERT_EQ(RunInSet(root_, "SCG01EA --frames 50 --every 50 --save 50:" + save).status, 0);
    struct Case {
        std::string root;
        std::string arguments;
        std::string names;
    };
    const Case cases[] = {
        {root_, "NOSUCH", "NOSUCH"},
        {"/nonexistent", "SCG01EA", "/nonexistent"},
        {root_, "--load /nonexistent.sav", "/nonexistent.sav"},
        {root_, "--load " + root_ + "/DATA/GENERAL.MIX", "GENERAL.MIX"},
        // The loaded game is already past frame 40.
        {root_, "--load " + save + " --frames 60 --every 100 --save 40:" + save + ".again", ".again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunLines run = RunInSet(c.root, c.arguments);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back().rfind("kvtool: ", 0), 0u) << run.lines.back();
        EXPECT_NE(run.lines.back().find(c.names), std::string::npos) << run.lines.back();
        EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                                [](const std::string& line) { return line.rfind("kvtool: ", 0) == 0; }),
                  1);
    }
    EXPECT_FALSE(fs::exists(save + ".again"));
}

// The start on the map itself: six sides, each with its forces around its own starting position.
TEST_F(DemoMultiplayer, SixSidesStartAtDistinctPositions) {
    OpenArchives({"GENERAL.MIX", "TEMPERAT.MIX"}, {});
    StartTwoPlayerNetworkGame();
    ASSERT_TRUE(ReadScenarioFile("SCM01EA"));

    // Each side's objects by the starting position nearest to them.
    std::map<int32_t, std::set<int32_t>> starts_of_side;
    std::map<int32_t, int32_t> mcvs;
    auto nearest_start = [](int32_t cell) {
        int32_t best = -1;
        int32_t best_distance = 0;
        for (int32_t w = 0; w < 6; ++w) {
            const int32_t distance =
                CellDistance(static_cast<CellNumber>(cell), static_cast<CellNumber>(Waypoints[w]));
            if (best < 0 || distance < best_distance) {
                best = w;
                best_distance = distance;
            }
        }
        EXPECT_LE(best_distance, 8) << "an object far from every start";
        return best;
    };
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        const Unit* unit = UnitPool.LiveObjectAt(i);
        starts_of_side[IndexOf(unit->owner)].insert(nearest_start(CoordToCell(unit->coord)));
        if (unit->CombatTypeOf()->id == UnitTypeId::kBaseVehicle) ++mcvs[IndexOf(unit->owner)];
    }
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        const Infantry* infantry = InfantryPool.LiveObjectAt(i);
        starts_of_side[IndexOf(infantry->owner)].insert(nearest_start(CoordToCell(infantry->coord)));
    }
    ASSERT_EQ(starts_of_side.size(), 6u);
    std::set<int32_t> starts;
    for (const auto& [side, near] : starts_of_side) {
        EXPECT_EQ(near.size(), 1u) << "side " << side;
        starts.insert(*near.begin());
        EXPECT_EQ(HouseAt(HouseIdOf(side))->Credits(), 3000);
    }
    EXPECT_EQ(starts.size(), 6u);
    // The two players have a base vehicle each; the computer sides start without one.
    EXPECT_EQ(mcvs,
              (std::map<int32_t, int32_t>{{IndexOf(PlayerHouseIds[0]), 1}, {IndexOf(PlayerHouseIds[1]), 1}}));

    ResetGameState();
    GameRunning = false;
    GameType = GameMode::Single;
    PlayerCount = 0;
    CloseArchives();
}

// Each side's starting force is counted once it stands, and a computer side's timed hunters switch
// to Hunt once the side has lost a fifth of it (the hunt countdown and the chance of it aside).
TEST_F(DemoMultiplayer, ATimedHunterHuntsOnceAFifthOfItsForceIsLost) {
    OpenArchives({"GENERAL.MIX", "TEMPERAT.MIX"}, {});
    StartTwoPlayerNetworkGame();
    ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
    House* computer = nullptr;
    for (int32_t id = 4; id < 10; ++id) {
        House* house = HouseAt(HouseIdOf(id));
        ASSERT_NE(house, nullptr);
        EXPECT_GT(house->StartingUnits(), 0) << "side " << id;
        EXPECT_EQ(house->StartingUnits(), house->LiveUnits()) << "side " << id;
        if (!house->IsHuman() && computer == nullptr) computer = house;
    }
    ASSERT_NE(computer, nullptr);
    std::vector<Unit*> hunters;
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        Unit* unit = UnitPool.LiveObjectAt(i);
        if (unit->owner == computer->Id()) hunters.push_back(unit);
    }
    ASSERT_GE(hunters.size(), 2u);
    Unit* hunter = hunters.front();
    ASSERT_EQ(hunter->GetMission(), Mission::TimedHunt);
    HuntTimerMode = 0;
    // Losing less than a fifth keeps the guard; the rule needs count < start * 4 / 5.
    const int32_t start = computer->StartingUnits();
    size_t lost = 0;
    while (computer->LiveUnits() > start * 4 / 5 && lost + 1 < hunters.size())
        delete hunters[hunters.size() - 1 - lost++];
    ASSERT_EQ(computer->LiveUnits(), start * 4 / 5);
    hunter->MissionTimedHunt();
    EXPECT_EQ(hunter->queued_mission, Mission::None);
    delete hunters[hunters.size() - 1 - lost];
    hunter->MissionTimedHunt();
    EXPECT_EQ(hunter->queued_mission, Mission::Hunt);

    ResetGameState();
    GameRunning = false;
    GameType = GameMode::Single;
    PlayerCount = 0;
    CloseArchives();
}

}  // namespace
