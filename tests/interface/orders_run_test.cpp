#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The player's orders in the game program, headless on the virtual clock: a band drawn over the
// first mission's starting forces selects them, and a click on open ground sends them there.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

class OrdersRun : public RunFolderTest {
  protected:
    // Plays the script (its captures named with `tag`) and answers the check log.
    std::string Play(const std::string& tag, const std::string& orders) {
        const std::string script = dir_ + "/script" + tag + ".txt";
        // The main menu: up from the first button wraps to the last, five steps up reach a new campaign
        // with the expansion's button or without it; then the first side.
        std::ofstream(script) << AfterLogo(
            "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
            "90 click left 80 100\n" +
            ShiftScript(orders + "1700 capture " + dir_ + "/battle" + tag + ".png\n" + "1800 quit\n",
                        kFirstFactionMoviesTicks));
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

TEST_F(OrdersRun, ABandAndAClickMoveTheStartingForcesTheSameWayEveryRun) {
    const std::string orders =
        "1000 press left 120 10\n"
        "1005 move 200 50\n"
        "1010 move 310 90\n"
        "1015 capture " +
        dir_ +
        "/band%.png\n"
        "1020 release left 310 90\n"
        "1040 capture " +
        dir_ +
        "/selected%.png\n"
        "1100 click left 120 70\n";
    const auto tagged = [&](const std::string& tag) {
        std::string text = orders;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%'))
            text.replace(at, 1, tag);
        return text;
    };
    const std::string first = Play("0", tagged("0"));
    const std::string second = Play("1", tagged("1"));
    const std::string idle = Play("idle", "");
    EXPECT_GT(first.size(), 0u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, idle) << "the orders changed the game";
    for (const char* picture : {"band", "selected", "battle"}) {
        const std::string a = ReadTextFile(dir_ + "/" + picture + "0.png");
        EXPECT_FALSE(a.empty()) << picture;
        EXPECT_EQ(a, ReadTextFile(dir_ + "/" + picture + "1.png")) << picture;
    }
    EXPECT_NE(ReadTextFile(dir_ + "/battle0.png"), ReadTextFile(dir_ + "/battleidle.png"));
}

}  // namespace
