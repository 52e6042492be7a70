#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The game programs and their launchers run as players run them: headless on the virtual clock, from
// the build folder that holds the demo data set, driven by input scripts.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

struct Outcome {
    int code = -1;
    std::string output;
};

// The data path and the switch that turns digital sound off, for the scripts timed by a silent game
// run in the build folder (whose settings turn sound on).
const std::string kSilent = "-CDDATA -XQ";

class ProgramRunTest : public RunFolderTest {
  protected:
    std::string Script(const std::string& name, const std::string& text) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << AfterLogo(text);
        return path;
    }

    // Runs `program` with the settings given as "NAME=value ..." in front and the arguments behind; the
    // standard output and error are kept (in a file named for `tag`, so that runs may go side by side).
    Outcome Start(const std::string& program, const std::string& settings, const std::string& arguments = "",
                  const std::string& tag = "") const {
        const std::string output = dir_ + "/output" + tag + ".txt";
        const std::string command = "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual " +
                                    settings + " " + program + " " + arguments + " </dev/null >" + output +
                                    " 2>&1";
        Outcome run;
        if (std::getenv("KORVALD_SHOW_COMMANDS") != nullptr) std::fprintf(stderr, "%s\n", command.c_str());
        const int status = std::system(command.c_str());
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadTextFile(output);
        return run;
    }
};

TEST_F(ProgramRunTest, FirstMissionRunsAThousandFramesAndRepeatsExactly) {
    std::vector<std::string> logs;
    for (int pass = 0; pass < 2; ++pass) {
        const std::string tag = std::to_string(pass);
        const std::string script =
            Script("play" + tag + ".txt",
                   "20 capture " + dir_ + "/title" + tag +
                       ".png\n"
                       // Up from the first button wraps to the
                       // last: five steps up reach a new
                       // campaign with or without the expansion.
                       "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
                       "90 click left 80 100\n" +
                       // The mission after its movies.
                       ShiftScript("4500 capture " + dir_ + "/battle" + tag +
                                       ".png\n"
                                       // Out through the menus: the options menu's
                                       // abort, "to the menu", then the main menu's
                                       // last button, leave.
                                       "4520 key escape\n4600 click left 160 119\n"
                                       "4680 key enter\n5300 capture " +
                                       dir_ + "/menu" + tag + ".png\n5320 key up\n5330 key enter\n",
                                   kFirstFactionMoviesTicks));
        const std::string log = dir_ + "/check" + tag + ".txt";
        const Outcome run =
            Start(kBuild + "/GAME.122", "KORVALD_INPUT=" + script + " KORVALD_CHECK_LOG=" + log, kSilent);
        EXPECT_EQ(run.code, 0) << run.output;
        logs.push_back(ReadTextFile(log));
    }
    size_t lines = 0;
    for (char c : logs[0]) lines += c == '\n';
    EXPECT_GE(lines, 1000u);
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(ReadTextFile(dir_ + "/title0.png"), ReadTextFile(dir_ + "/title1.png"));
    EXPECT_EQ(ReadTextFile(dir_ + "/battle0.png"), ReadTextFile(dir_ + "/battle1.png"));
    EXPECT_GT(DistinctColours(dir_ + "/title0.png"), 8);  // the title picture, not a blank screen
    // The game left the battle for the main menu before it ended.
    EXPECT_GT(DistinctColours(dir_ + "/menu0.png"), 8);
    EXPECT_NE(ReadTextFile(dir_ + "/menu0.png"), ReadTextFile(dir_ + "/battle0.png"));
}

// The share of a picture's pixels in colour 0.
double BlackShare(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    if (!platform::ReadPngFile(path, image, &error) || image.pixels.empty()) {
        ADD_FAILURE() << path << ": " << error;
        return 1.0;
    }
    const auto black = std::count(image.pixels.begin(), image.pixels.end(), uint8_t{0});
    return static_cast<double>(black) / static_cast<double>(image.pixels.size());
}

// A folder of its own for the game program: the program and its settings file copied (both are
// written: saved games go beside the program, the options into KORVALD.INI), the data linked. The
// scripts are timed for a game without digital sound.
std::string MakeGameFolder(const std::string& dir) {
    const std::string folder = dir + "/game";
    fs::create_directory(folder);
    fs::copy_file(kBuild + "/GAME.122", folder + "/GAME.122");
    std::ofstream(folder + "/KORVALD.INI", std::ios::binary) << SilentSettings(kBuild);
    fs::create_symlink(kBuild + "/LOCAL.MIX", folder + "/LOCAL.MIX");
    fs::create_directory_symlink(kBuild + "/DATA", folder + "/DATA");
    return folder;
}

// Through the menus as a player goes: a new campaign for the first side, the options menu in the first
// mission, a save into the first slot, 220 frames of play, the load of that slot (the frames after it
// must repeat the checks of the frames after the save), then the game speed set one step faster in the
// game controls, which KORVALD.INI keeps for the next run.
TEST_F(ProgramRunTest, MenusSaveAndLoadTheMissionAndKeepTheGameSpeed) {
    const std::string folder = MakeGameFolder(dir_);
    const std::string campaign =
        // The main menu: up from the first button wraps to the last, so five steps up reach a new
        // campaign with the expansion's button or without it.
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n"  // the side choice: the first side
        "120 capture " +
        dir_ + "/side.png\n";
    const std::string script = Script(
        "menus.txt", campaign + ShiftScript("1000 key escape\n"  // the options menu
                                            "1060 capture " +
                                                dir_ +
                                                "/options.png\n"
                                                "1080 click left 160 85\n"  // save
                                                "1160 key o\n1165 key n\n1170 key e\n"
                                                "1180 capture " +
                                                dir_ +
                                                "/save.png\n"
                                                "1200 click left 130 162\n"  // the dialog's save button
                                                "1320 click left 100 139\n"  // resume
                                                "2200 key escape\n"
                                                "2260 click left 160 75\n"  // load
                                                "2320 capture " +
                                                dir_ +
                                                "/load.png\n"
                                                "2340 click left 130 162\n"  // the dialog's load button
                                                "3400 key escape\n"
                                                "3460 click left 160 107\n"  // game controls
                                                "3520 key right\n"           // one step faster
                                                "3540 capture " +
                                                dir_ +
                                                "/controls.png\n"
                                                "3560 click left 160 160\n"  // done
                                                "3620 click left 100 139\n"  // resume
                                                "3800 quit\n",
                                            kFirstFactionMoviesTicks));
    const std::string log = dir_ + "/menus_check.txt";
    const Outcome run =
        Start(folder + "/GAME.122", "KORVALD_INPUT=" + script + " KORVALD_CHECK_LOG=" + log, "-CDDATA");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(folder + "/SAVEGAME.000"));

    // Every frame played twice, after the save and again after the load, has the same check.
    EXPECT_GE(ExpectRepeatedFramesAlike(ReadTextFile(log)).repeated, 200);

    const std::string settings = ReadTextFile(folder + "/KORVALD.INI");
    EXPECT_NE(settings.find("GameSpeed=3\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Sound]\r\nCard=0\r\n"), std::string::npos) << settings;

    // A game loaded from the main menu of a fresh start brings its theater's art with it: the map is
    // drawn, not left black where no scenario loaded it. Up from the first button wraps to the last;
    // four steps up reach the load.
    const std::string load = Script("menu_load.txt",
                                    "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n"
                                    "120 click left 130 162\n"
                                    "600 capture " +
                                        dir_ +
                                        "/menu_loaded.png\n"
                                        "700 quit\n");
    ASSERT_EQ(Start(folder + "/GAME.122", "KORVALD_INPUT=" + load, "-CDDATA").code, 0);
    EXPECT_LT(BlackShare(dir_ + "/menu_loaded.png"), 0.2);

    // The next run plays at the kept speed: the same stretch of the mission holds a third more frames
    // than at the standard speed 4.
    const auto frames_until_quit = [&](const std::string& game, const std::string& tag) {
        const std::string play = Script("play" + tag + ".txt", campaign + "2000 quit\n");
        const std::string check = dir_ + "/speed" + tag + ".txt";
        EXPECT_EQ(Start(game, "KORVALD_INPUT=" + play + " KORVALD_CHECK_LOG=" + check, kSilent).code, 0);
        return CheckLines(ReadTextFile(check)).size();
    };
    const size_t standard = frames_until_quit(kBuild + "/GAME.122", "standard");
    const size_t faster = frames_until_quit(folder + "/GAME.122", "faster");
    EXPECT_GT(standard, 200u);
    EXPECT_GE(faster * 3, standard * 4 - 12) << faster << " frames against " << standard;
    EXPECT_LE(faster * 3, standard * 4 + 12) << faster << " frames against " << standard;
}

// The main menu's leave button (the last, up from the first) ends the program at once, with exit code 0.
TEST_F(ProgramRunTest, TheMainMenuLeavesTheGame) {
    const std::string script = Script("leave.txt", "20 capture " + dir_ +
                                                       "/menu.png\n"
                                                       "30 key up\n40 key enter\n"
                                                       "3000 capture " +
                                                       dir_ + "/late.png\n");
    const Outcome run = Start(kBuild + "/GAME.122", "KORVALD_INPUT=" + script, "-CDDATA");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir_ + "/menu.png"));
    EXPECT_FALSE(fs::exists(dir_ + "/late.png"));  // gone long before the menu's time-out
}

struct BuildFigures {
    const char* build;
    const char* disk_short;
    const char* disk_enough;
    int megabytes;
};
constexpr BuildFigures kBuilds[] = {
    {"122", "3145727", "3145728", 3}, {"120", "3145727", "3145728", 3}, {"119", "8388607", "8388608", 8},
    {"118", "8388607", "8388608", 8}, {"107", "8388607", "8388608", 8},
};

// Runs the checks of every build, those of four builds at a time side by side (each build's runs are
// processes of their own, one after another).
void ForEveryBuild(const std::function<void(const BuildFigures&)>& checks) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < std::size(kBuilds);) checks(kBuilds[i]);
        });
    }
    for (std::thread& worker : workers) worker.join();
}

TEST_F(ProgramRunTest, EveryGameProgramEndsWithTheCodesOfItsChecks) {
    const std::string leave = Script("leave.txt", "10 key escape\n");
    ForEveryBuild([&](const BuildFigures& b) {
        const std::string game = kBuild + "/GAME." + b.build;
        const std::string tag = b.build;
        Outcome run = Start(game, "KORVALD_FREE_MEMORY=4999999", "", tag);
        EXPECT_EQ(run.code, 255) << b.build;
        EXPECT_EQ(run.output, "Insufficient RAM available.\n");
        run = Start(game, std::string("KORVALD_FREE_DISK=") + b.disk_short, "", tag);
        EXPECT_EQ(run.code, 255) << b.build;
        EXPECT_NE(run.output.find("You must have " + std::to_string(b.megabytes) + " megabytes"),
                  std::string::npos);
        run = Start(game, std::string("KORVALD_FREE_DISK=") + b.disk_enough + " KORVALD_INPUT=" + leave,
                    "-CDDATA", tag);
        EXPECT_EQ(run.code, 0) << b.build << run.output;
        EXPECT_EQ(Start(game, "", "-h", tag).code, 0);
        run = Start(game, "", "-XQZ", tag);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.output, "Invalid option switch.\n");
        // The parameter help of 1.07 has no compatibility line.
        const bool compatibility = Start(game, "", "/?", tag).output.find("-o        =") != std::string::npos;
        EXPECT_EQ(compatibility, std::string(b.build) != "107") << b.build;
    });
}

TEST_F(ProgramRunTest, EveryLauncherChecksAndHandsOverToItsGame) {
    const std::string leave = Script("leave.txt", "10 key escape\n");
    ForEveryBuild([&](const BuildFigures& b) {
        const std::string launcher = kBuild + "/korvald" + b.build;
        const std::string tag = b.build;
        Outcome run = Start(launcher, "KORVALD_FREE_MEMORY=408320", "", tag);
        EXPECT_EQ(run.code, 255) << b.build;
        EXPECT_NE(run.output.find("Warning - There is very little free conventional DOS memory"),
                  std::string::npos);
        EXPECT_NE(run.output.find("Press a key to continue."), std::string::npos);
        run = Start(launcher, "KORVALD_FREE_DISK=8388607", "", tag);
        EXPECT_EQ(run.code, 255) << b.build;
        EXPECT_NE(run.output.find("Vtx requires 8,388,608 bytes of disk space.\r\nPlease read"),
                  std::string::npos);
        // Enough of both: the game runs with the launcher's arguments, and its exit code is the launcher's.
        run = Start(launcher, "KORVALD_FREE_DISK=8388608 KORVALD_INPUT=" + leave, "-CDDATA", tag);
        EXPECT_EQ(run.code, 0) << b.build << run.output;
        run = Start(launcher, "KORVALD_FREE_MEMORY=4999999", "", tag);
        EXPECT_EQ(run.code, 255) << b.build;
        EXPECT_EQ(run.output, "Insufficient RAM available.\n");
        EXPECT_EQ(Start(launcher, "", "-XQ -h", tag).code, 0);
    });
}

TEST_F(ProgramRunTest, LauncherCleansItsFolderOfSwapFilesAndNamesAMissingImage) {
    const std::string launcher = dir_ + "/korvald122";
    fs::copy_file(kBuild + "/korvald122", launcher);
    for (const char* name : {"A.SWP", "b.swp", "Old.Swp", "keep.txt", "SWP", "x.swpx"})
        std::ofstream(dir_ + "/" + name) << "x";
    std::ofstream(dir_ + "/R.SWP") << "read-only";
    chmod((dir_ + "/R.SWP").c_str(), 0444);
    fs::create_directory(dir_ + "/D.SWP");
    fs::create_directory(dir_ + "/outside");
    std::ofstream(dir_ + "/outside/target") << "kept";
    fs::create_symlink(dir_ + "/outside/target", dir_ + "/L.SWP");

    const Outcome run = Start(launcher, "");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.output.find("GAME.122"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1);
    for (const char* gone : {"A.SWP", "b.swp", "Old.Swp", "R.SWP"})
        EXPECT_FALSE(fs::exists(dir_ + "/" + gone)) << gone;
    for (const char* kept : {"keep.txt", "SWP", "x.swpx", "D.SWP", "outside/target"})
        EXPECT_TRUE(fs::exists(dir_ + "/" + kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(dir_ + "/L.SWP"));
}

// The "FRAME CHECK" lines of a check log or of a scenario run's output, from frame `first` to `last`.
std::vector<std::string> FrameChecks(const std::string& text, unsigned first, unsigned last) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const unsigned frame = static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10));
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && frame >= first &&
            frame <= last) {
            lines.push_back(line);
        }
    }
    return lines;
}

// One scenario gives one game wherever it is played: the first mission begun from the menus as a
// player begins it, and the same scenario run by kvtool, give the same game check at every one of
// 2,000 frames.
TEST_F(ProgramRunTest, TheGameAndTheScenarioRunnerPlayTheFirstMissionAlike) {
    const std::string script =
        Script("play.txt",
               "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
               "90 click left 80 100\n" +
                   // Out through the menus once 2,000 frames have run.
                   ShiftScript("9520 key escape\n9600 click left 160 119\n9680 key enter\n"
                               "10300 key up\n10330 key enter\n",
                               kCampaignStartTicks + kFirstFactionMoviesTicks));
    const std::string log = dir_ + "/check.txt";
    const Outcome game =
        Start(kBuild + "/GAME.122", "KORVALD_INPUT=" + script + " KORVALD_CHECK_LOG=" + log, kSilent);
    ASSERT_EQ(game.code, 0) << game.output;
    const std::vector<std::string> played = FrameChecks(ReadTextFile(log), 1, 2000);
    ASSERT_EQ(played.size(), 2000u);
    const Outcome run =
        Start(kBuild + "/kvtool", "", "scenario run SCG01EA --data=" + kBuild + " --frames=2000 --every=1");
    ASSERT_EQ(run.code, 0) << run.output;
    const std::vector<std::string> ran = FrameChecks(run.output, 1, 2000);
    ASSERT_EQ(ran.size(), 2000u);
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(ran[i], played[i]) << "the first frame apart";
}

TEST_F(ProgramRunTest, TheMenuLeftAlonePlaysTheRecordingBackAsItWasMadeAndReturns) {
    // The shipped recording is the first mission played by the side AI for 240 frames, as kvtool
    // records it; the run prints the game check of every frame.
    const std::string fresh = dir_ + "/fresh.bin";
    const Outcome recorded =
        Start(kBuild + "/kvtool", "",
              "scenario run SCG01EA --data=" + kBuild + " --frames=240 --every=1 --record=" + fresh);
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    ASSERT_EQ(ReadTextFile(fresh), ReadTextFile(kBuild + "/RECORD.BIN"));
    const std::vector<std::string> made = FrameChecks(recorded.output, 1, 240);
    ASSERT_EQ(made.size(), 240u);

    // The menu times out after a minute; the playback takes some 16 seconds of game time.
    const std::string whole =
        Script("attract.txt", "200 capture " + dir_ + "/menu.png\n4300 capture " + dir_ +
                                  "/playing.png\n7000 capture " + dir_ + "/after.png\n7100 quit\n");
    const std::string log = dir_ + "/played.txt";
    Outcome run = Start(kBuild + "/GAME.122", "KORVALD_INPUT=" + whole + " KORVALD_CHECK_LOG=" + log,
                        "-CDDATA -ATTRACT");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(FrameChecks(ReadTextFile(log), 1, 240), made) << "the same game, frame by frame";
    EXPECT_GT(DistinctColours(dir_ + "/playing.png"), 8);
    EXPECT_NE(ReadTextFile(dir_ + "/playing.png"), ReadTextFile(dir_ + "/menu.png"));
    EXPECT_EQ(ReadTextFile(dir_ + "/after.png"), ReadTextFile(dir_ + "/menu.png")) << "the menu comes back";

    // Esc during the playback ends it early, back to the menu.
    const std::string broken =
        Script("escape.txt", "200 capture " + dir_ + "/menu2.png\n4000 key escape\n6000 capture " + dir_ +
                                 "/after2.png\n6100 quit\n");
    run = Start(kBuild + "/GAME.122", "KORVALD_INPUT=" + broken + " KORVALD_CHECK_LOG=" + log,
                "-CDDATA -ATTRACT");
    EXPECT_EQ(run.code, 0) << run.output;
    const std::vector<std::string> cut = FrameChecks(ReadTextFile(log), 1, 240);
    EXPECT_GT(cut.size(), 0u);
    EXPECT_LT(cut.size(), 200u);
    EXPECT_EQ(ReadTextFile(dir_ + "/after2.png"), ReadTextFile(dir_ + "/menu2.png"));
}

// The end of a mission as a player sees it: the first mission won (the test setting blows up the
// enemy's forces at frame 60, and the scenario's trigger springs once the start's grace is over), the
// score screen, a name typed into the hall of fame, a country clicked on the territory map, and the
// second mission playing; a lost mission's restart answered yes plays on.
TEST_F(ProgramRunTest, AWonMissionGoesThroughTheScoresAndTheTerritoryMapToTheNext) {
    // The ticks from frame 60 of the mission to its end: the 450 frames of the start's grace, the
    // census that sees the side gone and the delay of the scheduled end, at 4 ticks a frame.
    constexpr int kEnd = 1620;
    // The score screen and what follows come after the win movie, the second mission's battle after its
    // arrival too.
    constexpr int kScores = kEnd + kEndMovieTicks;
    const std::string hall = kBuild + "/HALLFAME.DAT";
    std::error_code ignored;
    fs::remove(hall, ignored);
    std::string script;
    for (const int tick : {1800, 2600, 3000, 4200})
        script += std::to_string(kScores + tick + (tick > 4000 ? kArrivalMovieTicks : 0)) + " capture " +
                  dir_ + "/end" + std::to_string(tick) + ".png\n";
    for (const auto& [tick, key] : {std::pair{2000, "k"}, {2010, "a"}, {2020, "i"}, {2030, "enter"}})
        script += std::to_string(kScores + tick) + " key " + key + "\n";
    // The click that chooses the first faction's second mission lands on its country, and the next
    // one ends the statistics box.
    for (int tick = 2100; tick <= 4000; tick += 100)
        script += std::to_string(kScores + tick + 50) + " click left 186 132\n";
    script += std::to_string(kScores + kArrivalMovieTicks + 4300) + " quit\n";
    std::string sorted;
    {
        std::vector<std::pair<int, std::string>> lines;
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) lines.push_back({std::stoi(line), line});
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& line : lines) sorted += line.second + "\n";
    }
    const std::string log = dir_ + "/won.txt";
    const Outcome run = Start(kBuild + "/GAME.122",
                              "KORVALD_MISSION_RESULT='win 60' KORVALD_CHECK_LOG=" + log +
                                  " KORVALD_INPUT=" + Script("won.txt", NewCampaignScript(sorted)),
                              "-CDDATA");
    EXPECT_EQ(run.code, 0) << run.output;
    // The hall of fame holds the name with the score (a perfect 100 at build level 1) and mission 1.
    const std::string table = ReadTextFile(hall);
    fs::remove(hall, ignored);
    ASSERT_EQ(table.size(), 140u);
    EXPECT_EQ(table.substr(0, 4), std::string("KAI\0", 4));
    EXPECT_EQ(static_cast<uint8_t>(table[12]), 200);
    EXPECT_EQ(static_cast<uint8_t>(table[16]), 1);
    EXPECT_EQ(table.substr(20), std::string(120, '\0'));
    EXPECT_GT(DistinctColours(dir_ + "/end1800.png"), 8);  // the score screen
    EXPECT_GT(DistinctColours(dir_ + "/end2600.png"), 4);  // the territory map
    EXPECT_GT(DistinctColours(dir_ + "/end4200.png"), 8);  // the second mission
    // The frames of the second mission follow those of the first.
    const std::string frames = ReadTextFile(log);
    EXPECT_NE(frames.find("\n300 "), std::string::npos);

    // Lost: the restart question is shown, answered yes, and the same mission plays on.
    const std::string lost = dir_ + "/lost.txt";
    const Outcome again = Start(
        kBuild + "/GAME.122",
        "KORVALD_MISSION_RESULT='lose 60' KORVALD_CHECK_LOG=" + lost + " KORVALD_INPUT=" +
            Script("lose.txt",
                   NewCampaignScript(ShiftScript(
                       std::to_string(kEnd + 600) + " capture " + dir_ + "/question.png\n" +
                           std::to_string(kEnd + 650) + " key enter\n" + std::to_string(kEnd + 850) +
                           " capture " + dir_ + "/restart.png\n" + std::to_string(kEnd + 1400) + " quit\n",
                       kEndMovieTicks))),
        "-CDDATA");
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_FALSE(fs::exists(hall));  // nothing is scored
    platform::IndexedImage question;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(dir_ + "/question.png", question, &error)) << error;
    EXPECT_EQ(question.pixels[112 * 320 + 140], 12);  // the box's fill, after the loss movie
    EXPECT_NE(ReadTextFile(lost).find("\n200 "), std::string::npos);
    EXPECT_GT(DistinctColours(dir_ + "/restart.png"), 8);
}

}  // namespace
