#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/byte_order.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// Loading a saved game asks for the data disc its mission needs, as the game program does for a player
// who keeps the game's data on its discs (no -CD): a mission of the expansion needs the new missions
// disc in the builds that have one, and any data disc in the builds before it. A saved game of an
// expansion mission is loaded by each build with one disc or the other in the drive.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

// The main menu's first button opens the expansion's missions, whose first row is chosen; in the
// mission the options menu's save dialog saves it under a name typed, and the game resumes.
const std::string kSaveAnExpansionMission =
    "30 key enter\n84 key enter\n420 key escape\n500 click left 160 85\n580 key o\n585 key n\n"
    "590 key e\n620 click left 130 162\n700 key enter\n740 click left 100 139\n800 quit\n";

// Four steps up from the expansion's button reach the load button; the load dialog's first row is
// loaded. Whatever the load brings up is captured, then Esc is pressed: it refuses a disc request, or
// opens the options menu of the mission loaded.
const std::string kLoadTheMission =
    "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n120 click left 130 162\n"
    "264 capture ASKED.PNG\n304 key escape\n364 capture AFTER.PNG\n464 quit\n";

class DiscOnLoadRunTest : public RunFolderTest {
  protected:
    // The program of the folder run with the script (after the logo), the environment's settings and
    // the arguments given; its exit code.
    static int Run(const std::string& folder, const std::string& program, const std::string& script,
                   const std::string& settings, const std::string& arguments) {
        std::ofstream(folder + "/input.txt") << AfterLogo(script);
        const std::string command =
            "cd " + folder + " && env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" + folder +
            "/input.txt " + settings + " ./" + program + " " + arguments + " >output.txt 2>&1 </dev/null";
        const int status = std::system(("(" + command + ")").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DiscOnLoadRunTest, AnExpansionMissionAsksForTheNewMissionsDiscOnlyInBuildsThatHaveIt) {
    struct Case {
        const char* program;
        const char* disc_label;  // the disc in the drive when the game is loaded
        bool asks;
    };
    const Case cases[] = {
        {"GAME.122", "KEL", true},
        {"GAME.122", "VELMOR", false},
        {"GAME.120", "KEL", true},
        {"GAME.119", "KEL", false},
    };
    // A saved game of the expansion's first mission, made once: every build loads the saves of every
    // build.
    const std::string made = dir_ + "/made";
    MakeGameFolder(kBuild, dir_, "made");
    ASSERT_EQ(Run(made, "GAME.122", kSaveAnExpansionMission, "", "-CDDATA"), 0)
        << ReadTextFile(made + "/output.txt");
    const std::string saved = ReadTextFile(made + "/SAVEGAME.000");
    ASSERT_GT(saved.size(), 20000u);
    ASSERT_EQ(saved.substr(0, 6), "one\r\n" + std::string(1, '\0'));
    ASSERT_EQ(ReadLittle32(reinterpret_cast<const uint8_t*>(saved.data()) + 44), 20u) << "the mission saved";

    std::map<std::string, std::string> asked;  // the picture after the load's click, by folder
    for (const Case& c : cases) {
        const std::string name = std::string(c.program) + "_" + c.disc_label;
        SCOPED_TRACE(name);
        const std::string folder = dir_ + "/" + name;
        MakeGameFolder(kBuild, dir_, name, c.program);
        std::ofstream(folder + "/SAVEGAME.000", std::ios::binary) << saved;
        // The expansion's archive beside the program: the missions need its own disc.
        std::ofstream(folder + "/SC-001.MIX", std::ios::binary) << std::string(6, '\0');

        // The data folder stands for the disc in the drive; no -CD, so the game checks its discs.
        const std::string disc = "KORVALD_DISC_DIR=" + folder + "/DATA KORVALD_DISC_LABEL=" + c.disc_label;
        const int code = Run(folder, c.program, kLoadTheMission, disc, "");
        const std::string output = ReadTextFile(folder + "/output.txt");
        EXPECT_EQ(code, c.asks ? 255 : 0) << output;
        asked[name] = ReadTextFile(folder + "/ASKED.PNG");
        EXPECT_FALSE(asked[name].empty());
        EXPECT_EQ(fs::exists(folder + "/AFTER.PNG"), !c.asks) << "the mission plays on";
        EXPECT_EQ(ReadTextFile(folder + "/SAVEGAME.000"), saved);
    }
    // The request is on the screen where the right disc let the mission play.
    EXPECT_NE(asked["GAME.122_KEL"], asked["GAME.122_VELMOR"]);
}

}  // namespace
