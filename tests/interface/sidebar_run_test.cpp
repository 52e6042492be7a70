#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// Building a base from the sidebar in the game program, headless on the virtual clock: on the first
// mission the player builds a power plant and a barracks from the left strip, places them where he
// clicks, and trains two soldiers from the right strip. The side's money and census at the end are
// held against what the clicks cost, and the battle screen's right side against its golden picture.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

// The cells of the strips and the battlefield, in screen pixels.
constexpr const char* kBaseBuilt =
    "310 click left 264 102\n"   // the power plant, first of the left strip
    "3000 click left 264 102\n"  // ready: to the placement cursor
    "3020 move 218 130\n"        // right of the barracks that stands
    "3040 click left 218 130\n"  // put down
    "3100 click left 264 126\n"  // a barracks, second of the left strip
    "6000 click left 264 126\n"  // ready
    "6020 move 218 58\n"         // above the new power plant
    "6040 click left 218 58\n"   // put down
    "6100 capture %DIR%/right.png\n"
    "6200 click left 299 102\n"   // a soldier, first of the right strip
    "8200 click left 299 102\n";  // and a second one once the first has left
// The power plant started, put on hold and abandoned with two right clicks, then started again from
// its freed entry, built and placed.
constexpr const char* kAbandonedAndBuilt =
    "310 click left 264 102\n"   // the power plant, first of the left strip
    "400 click right 264 102\n"  // on hold
    "420 click right 264 102\n"  // abandoned: the money paid so far comes back
    "440 move 120 190\n"         // the pointer off the sidebar
    "480 capture %DIR%/abandoned.png\n"
    "500 click left 264 102\n"    // started again
    "3300 click left 264 102\n"   // ready: to the placement cursor
    "3320 move 218 130\n"         // right of the barracks that stands
    "3340 click left 218 130\n";  // put down
// Three soldiers from the mission's own barracks, one after the other: each is started once the one
// before has had time to come out.
constexpr const char* kThreeSoldiers =
    "310 click left 299 102\n"
    "2310 click left 299 102\n"
    "4310 click left 299 102\n";
constexpr const char* kQuit = "10100 quit\n";
// Once the third soldier has had time to come out, and before the mission's first enemies reach the
// base and thin the soldiers out.
constexpr const char* kQuitBeforeTheEnemy = "6400 quit\n";
// The idle game's sidebar at the same time, the pointer where the abandoned game's stands.
constexpr const char* kIdleCaptured =
    "440 move 120 190\n"
    "480 capture %DIR%/idle.png\n";
// The first mission's money (20 hundreds) and the prices of a power plant, a barracks and a soldier.
constexpr int kStartingMoney = 2000;
constexpr int kPaid = 300 + 300 + 2 * 100;
constexpr int kPowerPlantPrice = 300;

class SidebarRun : public RunFolderTest {
  protected:
    // Plays the script and answers the check log.
    std::string Play(const std::string& tag, std::string clicks, const char* quit = kQuit) {
        for (size_t at = clicks.find("%DIR%"); at != std::string::npos; at = clicks.find("%DIR%"))
            clicks.replace(at, 5, dir_);
        const std::string script = dir_ + "/script" + tag + ".txt";
        std::ofstream(script) << AfterLogo(NewCampaignScript(clicks + quit));
        const std::string log = dir_ + "/check" + tag + ".txt";
        const std::string command =
            "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" + script +
            " KORVALD_CHECK_LOG=" + log + " " + kBuild + "/GAME.122 -CDDATA </dev/null >" + dir_ + "/output" +
            tag + ".txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadTextFile(dir_ + "/output" + tag + ".txt");
        return ReadTextFile(log);
    }
};

TEST_F(SidebarRun, ABaseBuiltFromTheSidebarCostsWhatItsClicksCost) {
    // The two games are programs of their own, played side by side.
    std::string idle_log;
    std::thread idle_game([&] { idle_log = Play("idle", ""); });
    const PlayerCensus built = ReadPlayerCensus(Play("built", kBaseBuilt));
    idle_game.join();
    const PlayerCensus idle = ReadPlayerCensus(idle_log);
    ASSERT_GE(built.credits, 0) << "no summary line";
    ASSERT_GE(idle.credits, 0) << "no summary line";
    EXPECT_EQ(idle.spent, 0);
    EXPECT_EQ(built.spent, kPaid);
    // The money on hand is what the side had, and harvested, less what it paid.
    EXPECT_EQ(idle.credits, kStartingMoney + idle.harvested);
    EXPECT_EQ(built.credits, kStartingMoney + built.harvested - kPaid);
    EXPECT_EQ(built.buildings, idle.buildings + 2);
    EXPECT_EQ(built.infantry, idle.infantry + 2);
    EXPECT_EQ(built.units, idle.units);

    // The right side of the battle screen just after the barracks was placed: the power bar, the
    // strips with their clocks and the buttons; and the tab bar with the money.
    platform::IndexedImage screen;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/right.png", screen, &error)) << error;
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    ExpectGoldenRectangle(screen, 240, 77, 80, 123, "sidebar_first_mission");
    ExpectGoldenRectangle(screen, 0, 0, 320, 8, "tab_bar_first_mission");
}

TEST_F(SidebarRun, AnAbandonedProductionFreesItsEntryAndCostsNothing) {
    std::string idle_log;
    std::thread idle_game([&] { idle_log = Play("idle", kIdleCaptured); });
    const PlayerCensus built = ReadPlayerCensus(Play("abandoned", kAbandonedAndBuilt));
    idle_game.join();
    const PlayerCensus idle = ReadPlayerCensus(idle_log);
    ASSERT_GE(built.credits, 0) << "no summary line";
    ASSERT_GE(idle.credits, 0) << "no summary line";
    // What the first start had paid came back (the side's spending counts it): the plant cost its
    // price once, and it stands, for a click starts production only from an entry the abandon freed.
    EXPECT_GT(built.spent, kPowerPlantPrice);
    EXPECT_LT(built.spent, 2 * kPowerPlantPrice);
    EXPECT_EQ(built.credits, kStartingMoney + built.harvested - kPowerPlantPrice);
    EXPECT_EQ(built.buildings, idle.buildings + 1);

    // Just after the abandon the strips show what the idle game's show: the plant's entry has no clock
    // left. (The plant's help box still stands at the strip's left edge.)
    platform::IndexedImage abandoned, untouched;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/abandoned.png", abandoned, &error)) << error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/idle.png", untouched, &error)) << error;
    ASSERT_EQ(abandoned.width, untouched.width);
    ASSERT_EQ(abandoned.height, untouched.height);
    int differing = 0;
    for (int y = 77; y < abandoned.height; ++y) {
        for (int x = 250; x < abandoned.width; ++x) {
            const size_t at = static_cast<size_t>(y * abandoned.width + x);
            if (abandoned.pixels[at] != untouched.pixels[at]) ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the strips differ from the idle game's";
}

// The mission's barracks trains soldier after soldier: each one comes out and stands on the map, and
// the side pays for three. (A soldier that had come out used to keep the barracks to itself, so that
// the second stood READY on the strip for ever and a click on it took the money back.)
TEST_F(SidebarRun, TheBarracksLetsOutThreeSoldiersInARow) {
    std::string idle_log;
    std::thread idle_game([&] { idle_log = Play("idle", "", kQuitBeforeTheEnemy); });
    const PlayerCensus trained = ReadPlayerCensus(Play("soldiers", kThreeSoldiers, kQuitBeforeTheEnemy));
    idle_game.join();
    const PlayerCensus idle = ReadPlayerCensus(idle_log);
    ASSERT_GE(trained.credits, 0) << "no summary line";
    ASSERT_GE(idle.credits, 0) << "no summary line";
    EXPECT_EQ(trained.infantry, idle.infantry + 3);
    EXPECT_EQ(trained.spent, 3 * 100);
    EXPECT_EQ(trained.credits, kStartingMoney + trained.harvested - 3 * 100);
}

}  // namespace
