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
// The pointer rests on the right strip's soldier, whose name and price show left of it over the left
// strip, and then goes to the battlefield, where the idle game's pointer stands.
constexpr const char* kHelpShownAndLeft =
    "400 move 299 102\n"
    "420 capture %DIR%/help.png\n"
    "440 move 120 190\n"
    "480 capture %DIR%/left.png\n";
// The power plant built and taken to the placement cursor; the view scrolled right, away from the
// base, to open ground; the plant's footprint shown there, clicked, and looked at again.
constexpr const char* kPlacedAwayFromTheBase =
    "310 click left 264 102\n"   // the power plant
    "3000 click left 264 102\n"  // ready: to the placement cursor
    "3010 move 319 100\n"        // the screen's right border scrolls the view
    "3030 move 120 120\n"
    "3070 move 319 100\n"
    "3085 move 150 150\n"  // the footprint on open ground, clear of the base
    "3120 capture %DIR%/away%TAG%.png\n"
    "3130 click left 150 150\n"
    "3200 move 150 152\n"
    "3240 capture %DIR%/clicked%TAG%.png\n";
// The first mission's money (20 hundreds) and the prices of a power plant, a barracks and a soldier.
constexpr int kStartingMoney = 2000;
constexpr int kPaid = 300 + 300 + 2 * 100;
constexpr int kPowerPlantPrice = 300;

class SidebarRun : public RunFolderTest {
  protected:
    // Plays the script and answers the check log.
    std::string Play(const std::string& tag, std::string clicks, const std::string& program = "GAME.122",
                     const char* quit = kQuit) {
        for (size_t at = clicks.find("%DIR%"); at != std::string::npos; at = clicks.find("%DIR%"))
            clicks.replace(at, 5, dir_);
        for (size_t at = clicks.find("%TAG%"); at != std::string::npos; at = clicks.find("%TAG%"))
            clicks.replace(at, 5, tag);
        const std::string script = dir_ + "/script" + tag + ".txt";
        std::ofstream(script) << AfterLogo(NewCampaignScript(clicks + quit));
        const std::string log = dir_ + "/check" + tag + ".txt";
        const std::string command =
            "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" + script +
            " KORVALD_CHECK_LOG=" + log + " " + kBuild + "/" + program + " -CDDATA </dev/null >" + dir_ +
            "/output" + tag + ".txt 2>&1";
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

TEST_F(SidebarRun, AnIconsHelpGoesWhenThePointerLeavesTheStrip) {
    std::string idle_log;
    std::thread idle_game([&] { idle_log = Play("idle", kIdleCaptured); });
    Play("help", kHelpShownAndLeft);
    idle_game.join();
    platform::IndexedImage help, left, idle;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/help.png", help, &error)) << error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/left.png", left, &error)) << error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/idle.png", idle, &error)) << error;
    ASSERT_EQ(left.pixels.size(), idle.pixels.size());
    // The help box stood over the left strip's icon, then went: the left strip's icon is whole again.
    // (Before, a box lying on the sidebar alone stayed drawn.)
    const auto left_strip_differs = [&](const platform::IndexedImage& image) {
        int differing = 0;
        for (int y = 90; y < 114; ++y)
            for (int x = 248; x < 283; ++x) {
                const size_t at = static_cast<size_t>(y * image.width + x);
                differing += image.pixels[at] != idle.pixels[at];
            }
        return differing;
    };
    EXPECT_GT(left_strip_differs(help), 20) << "no help box over the left strip";
    EXPECT_EQ(left_strip_differs(left), 0);
    // The whole sidebar, radar and buttons and both strips, is the idle game's (the pointer on the
    // battlefield may show another frame of its animation).
    int differing = 0;
    for (int y = 0; y < left.height; ++y)
        for (int x = 240; x < left.width; ++x) {
            const size_t at = static_cast<size_t>(y * left.width + x);
            differing += left.pixels[at] != idle.pixels[at];
        }
    EXPECT_EQ(differing, 0) << "pixels of the sidebar differ from the idle game's";
}

// The marks of the placement cursor's squares around the pointer at (150, 150), the pointer's own
// picture left out: the allowed squares' (white) and the refused ones' (red). The rows above the
// footprint and the columns right of it are left out too: vehicles drive past above it and the
// grass on its right has white flowers.
struct FootprintMarks {
    int allowed = 0, refused = 0;
};
FootprintMarks MarksAroundPointer(const platform::IndexedImage& image) {
    FootprintMarks marks;
    for (int y = 110; y < 180; ++y)
        for (int x = 100; x < 166; ++x) {
            if (x >= 148 && x < 166 && y >= 148 && y < 172) continue;  // the pointer
            const uint8_t pixel = image.pixels[static_cast<size_t>(y * image.width + x)];
            marks.allowed += pixel == 15;
            marks.refused += pixel == 8;
        }
    return marks;
}

// A building must touch the base in 1.22: its footprint away from the base is drawn refused in every
// square, and a click there leaves it waiting. Build 1.18 lets it stand there: its footprint shows
// allowed and the click places it. (Before, the footprint showed allowed in both builds, and both
// refused the click without a word.)
TEST_F(SidebarRun, AFootprintAwayFromTheBaseShowsWhetherTheBuildingMayStandThere) {
    std::string old_log;
    std::thread old_game([&] { old_log = Play("118", kPlacedAwayFromTheBase, "GAME.118"); });
    const PlayerCensus refused = ReadPlayerCensus(Play("122", kPlacedAwayFromTheBase));
    old_game.join();
    const PlayerCensus placed = ReadPlayerCensus(old_log);
    ASSERT_GE(refused.credits, 0) << "no summary line";
    ASSERT_GE(placed.credits, 0) << "no summary line";
    EXPECT_EQ(placed.buildings, refused.buildings + 1);

    const auto picture = [&](const std::string& name) {
        platform::IndexedImage image;
        std::string error;
        EXPECT_TRUE(platform::ReadPngFile(dir_ + "/" + name + ".png", image, &error)) << error;
        if (image.pixels.size() != 320u * 200u) image.pixels.assign(320u * 200u, 0);
        image.width = 320;
        return image;
    };
    const FootprintMarks away = MarksAroundPointer(picture("away122"));
    EXPECT_EQ(away.allowed, 0);
    EXPECT_GT(away.refused, 50);
    // The click left it waiting where it was shown.
    const FootprintMarks still = MarksAroundPointer(picture("clicked122"));
    EXPECT_GT(still.refused, 50);
    const FootprintMarks anywhere = MarksAroundPointer(picture("away118"));
    EXPECT_GT(anywhere.allowed, 50);
    EXPECT_EQ(anywhere.refused, 0);
}

// The mission's barracks trains soldier after soldier: each one comes out and stands on the map, and
// the side pays for three. (A soldier that had come out used to keep the barracks to itself, so that
// the second stood READY on the strip for ever and a click on it took the money back.)
TEST_F(SidebarRun, TheBarracksLetsOutThreeSoldiersInARow) {
    std::string idle_log;
    std::thread idle_game([&] { idle_log = Play("idle", "", "GAME.122", kQuitBeforeTheEnemy); });
    const PlayerCensus trained =
        ReadPlayerCensus(Play("soldiers", kThreeSoldiers, "GAME.122", kQuitBeforeTheEnemy));
    idle_game.join();
    const PlayerCensus idle = ReadPlayerCensus(idle_log);
    ASSERT_GE(trained.credits, 0) << "no summary line";
    ASSERT_GE(idle.credits, 0) << "no summary line";
    EXPECT_EQ(trained.infantry, idle.infantry + 3);
    EXPECT_EQ(trained.spent, 3 * 100);
    EXPECT_EQ(trained.credits, kStartingMoney + trained.harvested - 3 * 100);
}

}  // namespace
