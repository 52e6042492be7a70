#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The game run headless where it meets the host: what a script or a terminal user sees of its message
// boxes and fatal ends on standard error, the refusal of a data path or a game folder without the data
// the game needs, and the picture it leaves at its end. The runs are independent and go side by side.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

struct HeadlessRun {
    const char* name;
    std::string arguments;
    std::string script;      // empty: none
    std::string settings;    // more of the environment
    bool without_local_mix;  // the game folder lacks LOCAL.MIX
};

struct RunResult {
    int code = -1;
    std::string errors;
    std::string output;
};

class EdgesRunTest : public RunFolderTest {
  protected:
    // Every run in a folder of its own, all at once; each one's exit code, standard error and output.
    std::vector<RunResult> RunAll(const std::vector<HeadlessRun>& runs) const {
        std::vector<std::string> commands;
        // The folders first: a program being copied cannot be started while another thread starts one.
        for (const HeadlessRun& run : runs) {
            const std::string folder = dir_ + "/" + run.name;
            fs::create_directory(folder);
            const std::string program = MakeGameFolder(kBuild, folder, "game");
            if (run.without_local_mix) fs::remove(folder + "/game/LOCAL.MIX");
            std::string input;
            if (!run.script.empty()) {
                std::ofstream(folder + "/input.txt") << run.script;
                input = "KORVALD_INPUT=" + folder + "/input.txt ";
            }
            // A fatal end leaves what the program holds to the host: the sanitizers' leak report would
            // follow the lines looked at.
            commands.push_back(
                "timeout -k 5 300 env ASAN_OPTIONS=detect_leaks=0 KORVALD_VIDEO=headless "
                "KORVALD_CLOCK=virtual " +
                input + run.settings + " " + program + " " + run.arguments + " </dev/null >" + folder +
                "/output.txt 2>" + folder + "/errors.txt");
        }
        std::vector<RunResult> results(runs.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < runs.size(); ++i) {
            threads.emplace_back([&, i] {
                const int status = std::system(commands[i].c_str());
                results[i].code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (size_t i = 0; i < runs.size(); ++i) {
            results[i].errors = ReadTextFile(dir_ + "/" + runs[i].name + "/errors.txt");
            results[i].output = ReadTextFile(dir_ + "/" + runs[i].name + "/output.txt");
        }
        return results;
    }
};

// Each refusal and each box of a headless run says on standard error, one line each, what the player
// would have seen, and the program ends with its code. Before, a data path without the data set ended
// at once with exit code 0 and no word, a missing LOCAL.MIX gave a menu of blank buttons, and the
// missing data disc ended with 255 unexplained; the window closed on such a box ended with 0.
TEST_F(EdgesRunTest, RefusalsAndBoxesSayOnTheErrorStreamWhyTheGameEnds) {
    const std::vector<HeadlessRun> runs = {
        {"no_data_set", "-CD/nonexistent", "", "", false},
        {"no_local_mix", "-CDDATA", "", "", true},
        {"no_disc", "", "", "", false},
        // "Load Mission" of the main menu, with no saved game beside the program.
        {"box", "-CDDATA", "100 click left 160 69\n400 quit\n", "", false},
        // The window closed on the refusals' boxes instead of their OK.
        {"no_data_set_closed", "-CD/nonexistent", "100 quit\n", "", false},
        {"no_disc_closed", "", "100 quit\n", "", false},
    };
    const std::vector<RunResult> results = RunAll(runs);
    struct Expected {
        int code;
        std::vector<std::string> lines;
    };
    const std::vector<Expected> expected = {
        {255,
         {"GENERAL.MIX is missing: the data path /nonexistent holds no data set. [OK]\n",
          "GENERAL.MIX is missing: the data path /nonexistent holds no data set. (exit code 255)\n"}},
        {255, {"LOCAL.MIX is missing from the game's folder. (exit code 255)\n"}},
        {255, {"No CD-ROM drive was found. [OK]\n", "The game ends. (exit code 255)\n"}},
        {0, {"There are no saved missions. [OK]\n"}},
        {255,
         {"GENERAL.MIX is missing: the data path /nonexistent holds no data set. [OK]\n",
          "GENERAL.MIX is missing: the data path /nonexistent holds no data set. (exit code 255)\n"}},
        {255, {"No CD-ROM drive was found. [OK]\n", "The game ends. (exit code 255)\n"}},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        std::string lines;
        for (const std::string& line : expected[i].lines) lines += line;
        EXPECT_EQ(results[i].code, expected[i].code) << runs[i].name << ": " << results[i].errors;
        EXPECT_EQ(results[i].errors, lines) << runs[i].name;
    }
    // Without its fonts and texts the game tells the player on the console too.
    EXPECT_NE(results[1].output.find("LOCAL.MIX is missing from the game's folder."), std::string::npos);
}

// KORVALD_CAPTURE writes, at the program's end, the last frame the game showed in a graphics mode: the
// main menu the player closed, though the program has gone back to text mode by then.
TEST_F(EdgesRunTest, TheCaptureAtTheEndIsTheLastScreenShown) {
    const std::string at_exit = dir_ + "/at_exit.png";
    const std::string menu = dir_ + "/menu.png";
    const std::vector<RunResult> results =
        RunAll({{"capture", "-CDDATA", "100 capture " + menu + "\n101 quit\n", "KORVALD_CAPTURE=" + at_exit,
                 false}});
    EXPECT_EQ(results[0].code, 0) << results[0].errors;
    platform::IndexedImage shown;
    platform::IndexedImage kept;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(menu, shown, &error)) << error;
    ASSERT_TRUE(platform::ReadPngFile(at_exit, kept, &error)) << error << "; " << results[0].errors;
    EXPECT_EQ(kept.width, 320);
    EXPECT_EQ(kept.height, 200);
    // The menu's pixels (its colours may have moved on by a step of the palette's animation).
    EXPECT_TRUE(kept.pixels == shown.pixels);
    EXPECT_EQ(results[0].errors, "");
}

}  // namespace
