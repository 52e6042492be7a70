#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/window_game.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/x_display.h"

// Where the game in a real window meets the host: a close request or an end signal ends it at once
// from every screen, dialog and movie, after its normal end; the pointer that leaves the window leaves
// the view alone; a resized window keeps the picture at 4:3 and clicks land where they are aimed.
// The games of one test run side by side on one X server (Xvfb) and on the real clock, as a player's.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBuild = KORVALD_BUILD_DIR;

// The start of a new campaign from the title: up from the first button wraps to the last, five steps
// up reach "Start New Game" (ticks from the program's start, its logo included); then the first side.
constexpr const char kNewCampaign[] = "66 key up\n68 key up\n70 key up\n72 key up\n74 key up\n76 key enter\n";
constexpr const char kFirstSide[] = "126 click left 80 100\n";

class WindowEdgesTest : public RunFolderTest {
  protected:
    void SetUp() override {
#ifndef KORVALD_WINDOW_PROBE
        GTEST_SKIP() << "the X library is missing, so the window probe was not built";
#else
        if (!ProgramOnPath("Xvfb")) GTEST_SKIP() << "no Xvfb: scripts/install_deps.sh installs it";
        if (!ProgramOnPath("xdotool")) GTEST_SKIP() << "no xdotool: scripts/install_deps.sh installs it";
        RunFolderTest::SetUp();
        server_ = std::make_unique<XServer>();
        if (server_->Display().empty()) GTEST_SKIP() << "Xvfb could not start an X server";
        X("xdotool mousemove 0 0");
#endif
    }
    void TearDown() override {
        for (Game& game : games_) {
            if (game.pid > 0) {
                kill(game.pid, SIGKILL);
                WaitProgram(game.pid);
            }
        }
        server_.reset();
        if (!dir_.empty()) RunFolderTest::TearDown();
    }

    struct Game {
        pid_t pid = -1;
        std::string folder;
        std::string settings;  // the settings file as the game was given it
        int code = -2;
    };

    int X(const std::string& command) const { return server_->Run(command); }

    // A game in a window, with its own folder, script and settings; its index. `speed` is the settings
    // file's game speed. The game runs on the virtual clock, so that its screens come at the ticks of
    // its script as headless. Each of `holds` (files its script captures to) is made a named pipe
    // before the game begins: a capture is written to a temporary file named for the process and then
    // renamed, and the game waits at that capture, its screen in the window, until `Release` reads it.
    size_t Start(const std::string& name, const std::string& script, const std::vector<std::string>& settings,
                 const std::vector<std::string>& holds = {}, int speed = 4) {
        Game game;
        std::string ini = ReadTextFile(kBuild + "/KORVALD.INI");
        const size_t at = ini.find("GameSpeed=");
        if (at != std::string::npos) ini.replace(at, 11, "GameSpeed=" + std::to_string(speed));
        const std::string program = MakeGameFolder(kBuild, dir_, name, "GAME.122", ini);
        game.folder = dir_ + "/" + name;
        game.settings = ini;
        std::ofstream(game.folder + "/input.txt") << script;
        std::vector<std::string> add = {
            "DISPLAY=" + server_->Display(), "KORVALD_SOUND=null", "KORVALD_CLOCK=virtual",
            "KORVALD_INPUT=" + game.folder + "/input.txt", WindowGameLeakOptions()};
        add.insert(add.end(), settings.begin(), settings.end());
        // A shell that stops itself and then becomes the game: the game's process number is known
        // before it begins.
        const ChildProgram child =
            SpawnProgram({"/bin/sh", "-c", "kill -STOP $$; exec \"$0\" -CDDATA", program}, add,
                         {"KORVALD_VIDEO", "KORVALD_CLOCK", "KORVALD_INPUT", "DISPLAY", "LSAN_OPTIONS",
                          "KORVALD_MISSION_RESULT"},
                         false, game.folder + "/game.err");
        EXPECT_GT(child.pid, 0);
        game.pid = child.pid;
        int status = 0;
        EXPECT_EQ(waitpid(game.pid, &status, WUNTRACED), game.pid);
        for (const std::string& hold : holds) EXPECT_EQ(mkfifo(Held(game, hold).c_str(), 0600), 0) << hold;
        kill(game.pid, SIGCONT);
        games_.push_back(game);
        return games_.size() - 1;
    }
    static std::string Held(const Game& game, const std::string& capture) {
        return capture + ".tmp" + std::to_string(game.pid);
    }
    // Waits, at most `seconds`, until the game waits at a held capture: its main thread stays in the
    // opening of a file (the named pipe, which opens once the test reads it). False when the game
    // ended or the time ran out.
    bool WaitUntilHeld(Game& game, double seconds) { return WaitUntilOpening(game.pid, seconds); }
    // Lets the game go on from the capture: what it writes there is read to its end.
    static std::string Release(const Game& game, const std::string& capture) {
        return ReadTextFile(Held(game, capture));
    }

    // True once the game has ended; its exit code is kept (-1 when a signal ended it).
    bool Ended(Game& game) {
        if (game.pid <= 0) return true;
        int status = 0;
        if (waitpid(game.pid, &status, WNOHANG) != game.pid) return false;
        game.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        game.pid = -1;
        return true;
    }
    // Waits at most `seconds` for the game's end; its exit code, or -2 when it still runs (it is
    // killed then).
    int EndOf(Game& game, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!Ended(game) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (game.pid > 0) {
            kill(game.pid, SIGKILL);
            WaitProgram(game.pid);
            game.pid = -1;
            return -2;
        }
        return game.code;
    }
    std::string Window(const Game& game) const { return "pid:" + std::to_string(game.pid); }
    std::string Errors(const Game& game) const { return ReadTextFile(game.folder + "/game.err"); }

    std::unique_ptr<XServer> server_;
    std::vector<Game> games_;
};

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

platform::IndexedImage ReadCapture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    return image;
}

// The part of a window picture at x, y of `width` × `height`.
RgbPicture Crop(const RgbPicture& picture, int x, int y, int width, int height) {
    RgbPicture part;
    part.width = width;
    part.height = height;
    for (int row = 0; row < height; ++row) {
        const auto* from = &picture.pixels[(static_cast<size_t>(y + row) * picture.width + x) * 3];
        part.pixels.insert(part.pixels.end(), from, from + static_cast<size_t>(width) * 3);
    }
    return part;
}

// Pixels of the two pictures (of one size) that differ.
int DifferentPixels(const RgbPicture& a, const RgbPicture& b) {
    int count = 0;
    for (size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 3) {
        count += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
                 a.pixels[i + 2] != b.pixels[i + 2];
    }
    return count;
}

// Every screen, dialog and movie a player can close the game from: the game is brought there by its
// script, which captures the screen once it shows; then the window's close is asked for (or an end
// signal sent), and the game ends within moments with exit code 0, its settings file as it was and
// no file left half written (the hall of fame is written whole when there is one).
TEST_F(WindowEdgesTest, ACloseOrAnEndSignalEndsTheGameAtOnceFromEveryScreen) {
    struct Screen {
        const char* name;
        std::string script;  // without its capture
        int capture;         // the tick the screen shows at
        int speed;
        bool won;  // the mission is won at its frame 60: the score screen and the territory map follow
    };
    const std::string campaign = std::string(kNewCampaign) + kFirstSide;
    const std::vector<Screen> screens = {
        {"menu", "", 100, 4, false},
        {"message_box", "100 click left 160 69\n", 200, 4, false},  // "There are no saved missions."
        {"side_choice", kNewCampaign, 150, 4, false},
        {"movie", campaign, 250, 4, false},
        {"battle", campaign, 620, 4, false},
        {"options_menu", campaign + "600 key escape\n", 680, 4, false},
        {"score_screen", campaign, 1400, 1, true},
        {"territory_map", campaign + "2150 key k\n2160 key enter\n", 3150, 1, true},
    };
    struct Request {
        const char* name;
        int signal;  // 0: the window's close
    };
    const std::vector<std::pair<std::string, Request>> runs = {
        {"menu", {"close", 0}},
        {"message_box", {"close", 0}},
        {"side_choice", {"close", 0}},
        {"movie", {"close", 0}},
        {"battle", {"close", 0}},
        {"options_menu", {"close", 0}},
        {"score_screen", {"close", 0}},
        {"territory_map", {"close", 0}},
        {"message_box", {"SIGTERM", SIGTERM}},
        {"movie", {"SIGTERM", SIGTERM}},
        {"score_screen", {"SIGTERM", SIGTERM}},
        {"side_choice", {"SIGINT", SIGINT}},
        {"options_menu", {"SIGHUP", SIGHUP}},
    };
    struct Run {
        const Screen* screen;
        Request request;
        size_t game;
        std::string capture;
        bool asked = false;
        Clock::time_point when{};
        double seconds = -1;
        std::string shown;  // the capture of the screen
    };
    std::vector<Run> started;
    for (const auto& [screen_name, request] : runs) {
        const Screen* screen = nullptr;
        for (const Screen& s : screens) {
            if (s.name == screen_name) screen = &s;
        }
        ASSERT_NE(screen, nullptr);
        const std::string name = screen_name + "_" + request.name;
        const std::string capture = dir_ + "/" + name + ".png";
        std::string script = screen->script + std::to_string(screen->capture) + " capture " + capture + "\n";
        std::vector<std::string> settings;
        if (screen->won) settings.push_back("KORVALD_MISSION_RESULT=win 60");
        Run run{screen, request, Start(name, script, settings, {capture}, screen->speed), capture, false, {},
                -1,     ""};
        started.push_back(run);
    }

    // Each game is asked to end as soon as its screen shows, and the time to its end is measured, each
    // by a watcher of its own, so that asking one does not hold up the clock of another.
    const auto watch = [&](Run& run) {
        Game& game = games_[run.game];
        if (!WaitUntilHeld(game, 240)) return;
        if (run.request.signal == 0) {
            // The probe talks to a busy server beside many windows: a close it could not hand over is
            // asked again, a few times.
            for (int attempt = 0; attempt < 5 && !run.asked; ++attempt) {
                if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                run.asked = X(WindowProbe() + " close " + Window(game)) == 0;
            }
        } else {
            run.asked = kill(game.pid, run.request.signal) == 0;
        }
        // The request reaches the game while it waits at its screen; it is heard once the game goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.when = Clock::now();
        run.shown = Release(game, run.capture);
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (run.asked && !Ended(game) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (run.asked && game.pid <= 0)
            run.seconds = std::chrono::duration<double>(Clock::now() - run.when).count();
    };
    std::vector<std::thread> watchers;
    // Meanwhile each screen as the headless game shows it at the same tick (the folders made first: a
    // program being copied cannot be started while another thread starts one).
    std::vector<std::string> headless_runs;
    for (const Screen& screen : screens) {
        const std::string folder = dir_ + "/headless_" + screen.name;
        fs::create_directory(folder);
        std::string ini = ReadTextFile(kBuild + "/KORVALD.INI");
        const size_t at = ini.find("GameSpeed=");
        if (at != std::string::npos) ini.replace(at, 11, "GameSpeed=" + std::to_string(screen.speed));
        const std::string program = MakeGameFolder(kBuild, folder, "game", "GAME.122", ini);
        std::ofstream(folder + "/input.txt")
            << screen.script << screen.capture << " capture " << folder << "/shown.png\n"
            << screen.capture + 1 << " quit\n";
        headless_runs.push_back("timeout -k 5 300 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual " +
                                std::string(screen.won ? "KORVALD_MISSION_RESULT='win 60' " : "") +
                                "KORVALD_INPUT=" + folder + "/input.txt " + program + " -CDDATA >" + folder +
                                "/run.log 2>&1 </dev/null");
    }
    for (Run& run : started) watchers.emplace_back(watch, std::ref(run));
    for (const std::string& command : headless_runs)
        watchers.emplace_back([command] { std::system(command.c_str()); });
    for (std::thread& watcher : watchers) watcher.join();

    for (Run& run : started) {
        Game& game = games_[run.game];
        const std::string what = std::string(run.screen->name) + " by " + run.request.name;
        EXPECT_TRUE(run.asked) << what << ": the screen did not show, or the request failed; "
                               << Errors(game);
        if (!run.asked) continue;
        if (run.seconds < 0) EndOf(game, 0);
        std::printf("%-30s ended %.3f s after the request\n", what.c_str(), run.seconds);
        // The game ends at once: within half a second on an idle machine; the bound leaves room for a
        // loaded one, and for the sanitizers' own end (their leak check alone takes seconds). Before, a
        // message box held the game until answered, and the score screen ran on for over half a minute.
        EXPECT_GE(run.seconds, 0) << what << ": the game did not end";
        EXPECT_LT(run.seconds, kSanitizedBuild ? 20.0 : 3.0) << what;
        EXPECT_EQ(game.code, 0) << what << ": " << Errors(game);
        // The game was on the screen named when it was asked to end.
        const std::string headless = ReadTextFile(dir_ + "/headless_" + run.screen->name + "/shown.png");
        EXPECT_FALSE(headless.empty()) << what;
        EXPECT_TRUE(run.shown == headless) << what << ": the screen differs from the headless game's";
        EXPECT_EQ(ReadTextFile(game.folder + "/KORVALD.INI"), game.settings) << what;
        for (const auto& entry : fs::directory_iterator(game.folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << what << ": " << entry.path();
        if (Exists(game.folder + "/HALLFAME.DAT")) {
            EXPECT_EQ(fs::file_size(game.folder + "/HALLFAME.DAT"), 140u) << what;
        }
    }
}

// The pointer that leaves the window across its edge leaves the view where it was: the game's pointer
// stays inside the screen, off the border where the map scrolls (before, the game's pointer stayed on
// the border and the map scrolled on to its far edge). Resting on the border inside the window scrolls
// it. The game waits at three captures of its battle (its clock stands still there): the pointer moves
// onto the right border at the first, across the window and out over its left edge at the second, and
// the third comes three seconds of the game's time later.
TEST_F(WindowEdgesTest, ThePointerOutOfTheWindowLeavesTheViewWhereItWas) {
    const std::string at[3] = {dir_ + "/battle.png", dir_ + "/scrolled.png", dir_ + "/later.png"};
    const std::string script = std::string(kNewCampaign) + kFirstSide + "620 capture " + at[0] +
                               "\n700 capture " + at[1] + "\n880 capture " + at[2] + "\n";
    const size_t index = Start("pointer", script, {}, {at[0], at[1], at[2]});
    Game& game = games_[index];
    // The view's part of the window (the tactical map, left of the sidebar), as the window shows it.
    const auto view = [&](const std::string& file) {
        RgbPicture picture;
        EXPECT_EQ(X(WindowProbe() + " shot " + Window(game) + " " + dir_ + "/" + file), 0);
        EXPECT_TRUE(ReadPpm(dir_ + "/" + file, picture));
        return picture.width >= 720 ? Crop(picture, 0, 60, 700, 640) : picture;
    };
    // xdotool on the game's window (the inner shell finds it on the test's server).
    const auto xdotool = [&](const std::string& command) {
        return X("sh -c 'w=$(xdotool search --all --pid " + std::to_string(game.pid) +
                 " --name Korvald | head -n 1); xdotool " + command + "'");
    };
    ASSERT_TRUE(WaitUntilHeld(game, 240)) << Errors(game);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const RgbPicture before = view("before.ppm");
    // On the right border the map scrolls.
    ASSERT_EQ(xdotool("mousemove --window $w 959 360"), 0);
    Release(game, at[0]);
    ASSERT_TRUE(WaitUntilHeld(game, 60)) << Errors(game);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const RgbPicture scrolled = view("scrolled.ppm");
    // Back across the window to its left border and on out of the window across that edge (the view
    // has room to scroll back there).
    ASSERT_EQ(xdotool("mousemove --window $w 0 360"), 0);
    ASSERT_EQ(X("xdotool mousemove_relative -- -60 0"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Release(game, at[1]);
    ASSERT_TRUE(WaitUntilHeld(game, 60)) << Errors(game);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const RgbPicture later = view("later.ppm");
    Release(game, at[2]);

    const int moved = DifferentPixels(before, scrolled);
    const int still = DifferentPixels(scrolled, later);
    const int area = static_cast<int>(before.pixels.size() / 3);
    std::printf("the view: %d of %d pixels changed while scrolling, %d after the pointer left\n", moved, area,
                still);
    EXPECT_GT(moved, area / 4) << "resting on the border scrolls the map";
    // What changes once the pointer is out is what moves on the map (units, animations), not the view.
    EXPECT_LT(still, area / 10) << "the map scrolled with the pointer outside the window";
    ASSERT_EQ(X(WindowProbe() + " close " + Window(game)), 0);
    EXPECT_EQ(EndOf(game, 30), 0) << Errors(game);
}

// A window made taller than 4:3 shows the picture at 4:3 in its middle with black bars above and
// below, and a click lands on what it is aimed at in that picture: "Load Mission" of the main menu
// answers that there are no saved missions, as the headless game shows it.
TEST_F(WindowEdgesTest, AResizedWindowKeepsFourByThreeAndClicksLandRight) {
    const std::string headless = dir_ + "/headless";
    fs::create_directory(headless);
    const std::string program = MakeGameFolder(kBuild, headless, "game");
    std::ofstream(headless + "/input.txt")
        << "100 click left 160 69\n200 capture " << headless << "/box.png\n";
    ASSERT_EQ(
        std::system(("timeout -k 5 300 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" +
                     headless + "/input.txt " + program + " -CDDATA >/dev/null 2>&1 </dev/null")
                        .c_str()),
        0);
    const platform::IndexedImage box = ReadCapture(headless + "/box.png");

    const std::string menu = dir_ + "/menu.png";
    const size_t index = Start("resized", "60 capture " + menu + "\n", {}, {menu});
    Game& game = games_[index];
    ASSERT_TRUE(WaitUntilHeld(game, 240)) << Errors(game);
    const auto xdotool = [&](const std::string& command) {
        return X("sh -c 'w=$(xdotool search --all --pid " + std::to_string(game.pid) +
                 " --name Korvald | head -n 1); xdotool " + command + "'");
    };
    // At the screen's top, so that the whole window stays on the server's screen.
    ASSERT_EQ(xdotool("windowmove --sync $w 0 0"), 0);
    ASSERT_EQ(xdotool("windowsize --sync $w 640 960"), 0);
    Release(game, menu);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // "Load Mission" at 160, 69 of the picture, which stands 640 × 480 at 240 pixels down.
    ASSERT_EQ(xdotool("mousemove --window $w 320 " + std::to_string(240 + 69 * 480 / 200 + 1) + " click 1"),
              0);
    RgbPicture picture;
    int differences = -1;
    bool bars_black = false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && differences != 0) {
        if (X(WindowProbe() + " shot " + Window(game) + " " + dir_ + "/window.ppm") != 0) continue;
        if (!ReadPpm(dir_ + "/window.ppm", picture) || picture.width != 640 || picture.height != 960)
            continue;
        differences = ScaledDifferences(box, Crop(picture, 0, 240, 640, 480));
        const RgbPicture top = Crop(picture, 0, 0, 640, 240);
        const RgbPicture bottom = Crop(picture, 0, 720, 640, 240);
        bars_black = true;
        for (const RgbPicture* bar : {&top, &bottom}) {
            for (uint8_t value : bar->pixels) bars_black = bars_black && value == 0;
        }
    }
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 960);
    EXPECT_EQ(differences, 0) << "the picture at 4:3 in the window's middle shows the box the click opened";
    EXPECT_TRUE(bars_black) << "black bars above and below the picture";
    ASSERT_EQ(X(WindowProbe() + " close " + Window(game)), 0);
    EXPECT_EQ(EndOf(game, 30), 0) << Errors(game);
}

}  // namespace
