#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/interface/window_game.h"
#include "tests/support/game_programs.h"
#include "tests/support/x_display.h"

// The game in a real window, on an X server of its own (Xvfb): the window's picture is the headless
// capture of the same screen scaled to the window, keys and clicks given through the X server reach the
// game as a player's do, and closing the window ends the game with exit code 0.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBuild = KORVALD_BUILD_DIR;

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
#ifndef KORVALD_WINDOW_PROBE
        GTEST_SKIP() << "the X library is missing, so the window probe was not built";
#else
        if (!ProgramOnPath("Xvfb")) GTEST_SKIP() << "no Xvfb: scripts/install_deps.sh installs it";
        char pattern[] = "/tmp/korvald_window_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        server_ = std::make_unique<XServer>();
        if (server_->Display().empty()) GTEST_SKIP() << "Xvfb could not start an X server";
        // The pointer away from where the window opens, so that no crossing moves the game's cursor.
        if (ProgramOnPath("xdotool")) X("xdotool mousemove 0 0");
#endif
    }
    void TearDown() override {
        if (game_ > 0) {
            kill(game_, SIGKILL);
            WaitProgram(game_);
        }
        server_.reset();
        std::error_code ignored;
        if (!dir_.empty() && std::getenv("KORVALD_SHOW_COMMANDS") == nullptr) fs::remove_all(dir_, ignored);
    }

    // A command run against the test's X server; its exit code.
    int X(const std::string& command) const { return server_->Run(command); }

    // A folder of its own for a game program (it writes its hall of fame and settings there): the
    // program and its settings copied, the data linked; the program's path.
    std::string GameFolder(const std::string& name) const {
        return MakeGameFolder(kBuild, dir_, name, "GAME.122", settings_text_);
    }

    // The headless game's captures of the script (its `capture` lines name files of `dir_`).
    void RunHeadless(const std::string& script, const std::string& settings = "") const {
        std::ofstream(dir_ + "/headless.txt") << script;
        const std::string command = "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual " +
                                    settings + " KORVALD_INPUT=" + dir_ + "/headless.txt " +
                                    GameFolder("headless") + " -CDDATA >/dev/null 2>&1 </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The game in a window on the test's server, with the settings added to the environment. `held`:
    // the program is stopped before it begins (a shell that stops itself and then becomes the game, so
    // that the game's process number is known beforehand) until `Go`.
    void StartWindowed(const std::vector<std::string>& settings, bool held = false) {
        // Without sound unless a setting names the device (the first of a name counts).
        std::vector<std::string> add(settings);
        add.insert(add.end(),
                   {"DISPLAY=" + server_->Display(), "KORVALD_SOUND=null", WindowGameLeakOptions()});
        const std::string game = GameFolder("windowed" + std::to_string(starts_++));
        const std::vector<std::string> argv =
            held ? std::vector<std::string>{"/bin/sh", "-c", "kill -STOP $$; exec \"$0\" -CDDATA", game}
                 : std::vector<std::string>{game, "-CDDATA"};
        const ChildProgram child = SpawnProgram(
            argv, add, {"KORVALD_VIDEO", "KORVALD_CLOCK", "KORVALD_INPUT", "DISPLAY", "LSAN_OPTIONS"}, false,
            dir_ + "/game.err");
        ASSERT_GT(child.pid, 0);
        game_ = child.pid;
        if (!held) return;
        int status = 0;
        ASSERT_EQ(waitpid(game_, &status, WUNTRACED), game_);
        ASSERT_TRUE(WIFSTOPPED(status));
    }
    void Go() const { kill(game_, SIGCONT); }

    // True once the game has ended (it is left to be waited for).
    bool GameEnded() const {
        siginfo_t info = {};
        return game_ > 0 &&
               waitid(P_PID, static_cast<id_t>(game_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == game_;
    }
    // For a failure's message: whether the game still runs, and what it wrote to its standard error.
    std::string GameReport() const {
        // The windows the server holds, and the X connections the game has open.
        std::system(("env DISPLAY=" + server_->Display() + " xwininfo -root -tree > " + dir_ +
                     "/windows.txt 2>&1; ss -xp 2>/dev/null | grep 'pid=" + std::to_string(game_) + ",' > " +
                     dir_ + "/sockets.txt; ps -eo pid,args | grep '[X]vfb' >> " + dir_ + "/sockets.txt")
                        .c_str());
        return std::string(GameEnded() ? "the game has ended" : "the game runs") + " on display " +
               server_->Display() + "; its errors: \"" + ReadTextFile(dir_ + "/game.err") +
               "\"; the server's windows: \"" + ReadTextFile(dir_ + "/windows.txt") + "\"; its sockets: \"" +
               ReadTextFile(dir_ + "/sockets.txt") + "\"";
    }

    // Screenshots of the window until one shows `capture` at the window's size, at most `seconds`;
    // the number of pixels that differed in the last one (-1: no window seen), and its size.
    int WaitForPicture(const platform::IndexedImage& capture, int seconds, RgbPicture& window) const {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        int differences = -1;
        while (Clock::now() < deadline && !GameEnded()) {
            if (X(WindowProbe() + " shot Korvald " + dir_ + "/window.ppm") != 0) continue;
            if (!ReadPpm(dir_ + "/window.ppm", window)) continue;
            differences = ScaledDifferences(capture, window);
            if (differences == 0) break;
        }
        return differences;
    }

    // The game started in a window and the picture of its window, as WaitForPicture. On a loaded
    // machine with several X servers starting and ending side by side, the test's server has now and
    // then refused a game's window: the report (the game's errors, the server's windows, the game's
    // connections) goes to the test's log and the game is started once more.
    int StartAndWaitForPicture(const std::vector<std::string>& settings,
                               const platform::IndexedImage& capture, int seconds, RgbPicture& window) {
        StartWindowed(settings);
        int differences = WaitForPicture(capture, seconds, window);
        const bool refused =
            GameEnded() &&
            ReadTextFile(dir_ + "/game.err").find("No window could be opened") != std::string::npos;
        if (differences == -1 && game_ > 0 && (refused || !GameEnded())) {
            std::fprintf(stderr, "No window of the game reached the server; the game starts again. %s\n",
                         GameReport().c_str());
            kill(game_, SIGKILL);
            WaitProgram(game_);
            game_ = -1;
            StartWindowed(settings);
            differences = WaitForPicture(capture, seconds, window);
        }
        return differences;
    }

    // The game's exit code once it has ended, at most a minute from now; -1 when a signal ended it or
    // when it still runs then (it is killed).
    int EndGame() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!GameEnded() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(GameEnded()) << "the game did not end: " << GameReport();
        if (!GameEnded()) kill(game_, SIGKILL);
        const int code = WaitProgram(game_);
        // A game a signal ended says why in its errors (a sanitizer's report, for one).
        if (code == -1)
            std::fprintf(stderr, "The game ended by a signal; its errors: %s\n",
                         ReadTextFile(dir_ + "/game.err").c_str());
        game_ = -1;
        return code;
    }

    std::string dir_;
    // The settings file of the games started (empty: the build's without sound).
    std::string settings_text_;
    std::unique_ptr<XServer> server_;
    pid_t game_ = -1;
    int starts_ = 0;  // the games started, each in a folder of its own
};

// A script's lines in the order of their ticks (lines of one tick keep their order).
std::string SortedScript(const std::string& script) {
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.emplace_back(std::atol(line.c_str()), line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string sorted;
    for (const auto& line : lines) sorted += line.second + "\n";
    return sorted;
}

// What a writer waiting at the named pipe writes there, to its end; empty when none comes within a few
// seconds.
std::string ReadPipe(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "";
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool writer_seen = false;
    while (Clock::now() < deadline) {
        pollfd watch = {fd, POLLIN, 0};
        if (poll(&watch, 1, 100) <= 0) continue;
        char block[4096];
        const ssize_t got = read(fd, block, sizeof block);
        if (got > 0) {
            writer_seen = true;
            text.append(block, static_cast<size_t>(got));
        } else if (got == 0 && writer_seen) {
            break;  // the writer closed the pipe
        } else if (got == 0) {
            std::this_thread::yield();
        }
    }
    close(fd);
    return text;
}

platform::IndexedImage ReadCapture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    return image;
}

TEST_F(WindowTest, GameWindowShowsTheHeadlessPictureAndClosesWithZero) {
    // The title as the headless game captures it.
    RunHeadless("60 capture " + dir_ + "/title.png\n");
    const platform::IndexedImage capture = ReadCapture(dir_ + "/title.png");

    // The window comes up and shows the title within a few frames of the game's start.
    RgbPicture window;
    EXPECT_EQ(StartAndWaitForPicture({"KORVALD_CLOCK=real"}, capture, 30, window), 0) << GameReport();
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 720);

    EXPECT_EQ(X(WindowProbe() + " close Korvald"), 0);
    EXPECT_EQ(EndGame(), 0);
}

// A display named where no server listens: the game says that no window could be opened and ends with
// exit code 1, rather than running where nobody can see it (the video library would draw into memory).
TEST_F(WindowTest, ADisplayThatRefusesTheWindowEndsTheGameWithAMessage) {
    const ChildProgram child = SpawnProgram({GameFolder("refused"), "-CDDATA"},
                                            {"DISPLAY=:4093", "KORVALD_SOUND=null", WindowGameLeakOptions()},
                                            {"KORVALD_VIDEO", "KORVALD_CLOCK", "KORVALD_INPUT", "DISPLAY",
                                             "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LSAN_OPTIONS"},
                                            false, dir_ + "/game.err");
    ASSERT_GT(child.pid, 0);
    game_ = child.pid;
    EXPECT_EQ(EndGame(), 1);
    EXPECT_NE(ReadTextFile(dir_ + "/game.err").find("No window could be opened on the display"),
              std::string::npos)
        << ReadTextFile(dir_ + "/game.err");
}

// The screens of a campaign's first mission, each shown in the window as the headless game captures
// the same frame. The windowed game runs the same script on the same virtual clock; each of its
// captures goes into a named pipe, where the game waits, its picture on the window, until the test has
// looked and reads the pipe. Before the score screen the window is made smaller: the picture fills the
// new size.
TEST_F(WindowTest, EveryScreenOfTheFirstMissionShowsInTheWindowAsHeadless) {
    struct Screen {
        const char* name;
        int tick;  // of the script before the side choice's shift
    };
    const std::vector<Screen> screens = {
        {"menu", -160},
        {"battle", 700},
        {"options", 860},
        {"score", 3200},
    };
    const auto script = [&](const std::string& prefix) {
        std::string lines;
        for (const Screen& s : screens)
            lines += std::to_string(s.tick) + " capture " + prefix + s.name + ".png\n";
        lines += "800 key escape\n1120 click left 100 139\n3400 quit\n";  // the options menu, resumed
        return AfterLogo(SortedScript(NewCampaignScript(lines)));
    };
    // The mission is won at its frame 260: the score screen follows.
    RunHeadless(script(dir_ + "/headless_"), "KORVALD_MISSION_RESULT='win 260'");
    std::ofstream(dir_ + "/window.txt") << script(dir_ + "/window_");
    StartWindowed(
        {"KORVALD_CLOCK=virtual", "KORVALD_INPUT=" + dir_ + "/window.txt", "KORVALD_MISSION_RESULT=win 260"},
        true);
    // A capture is written to a temporary file named for the process, then renamed: that file is a
    // named pipe here, whose opening holds the game at its capture until the test reads it.
    const auto pipe = [&](const Screen& s) {
        return dir_ + "/window_" + s.name + ".png.tmp" + std::to_string(game_);
    };
    for (const Screen& s : screens) ASSERT_EQ(mkfifo(pipe(s).c_str(), 0600), 0);
    Go();

    for (const Screen& s : screens) {
        const bool resized = std::string(s.name) == "score";
        if (resized) {
            ASSERT_EQ(X("xdotool search --name ^Korvald$ windowsize --sync 640 480"), 0);
        }
        const platform::IndexedImage capture = ReadCapture(dir_ + "/headless_" + s.name + ".png");
        RgbPicture window;
        EXPECT_EQ(WaitForPicture(capture, 30, window), 0) << s.name << ": " << GameReport();
        EXPECT_EQ(window.width, resized ? 640 : 960) << s.name;
        EXPECT_EQ(window.height, resized ? 480 : 720) << s.name;
        // Reading the pipe lets the game go on; what it wrote there is the headless picture.
        EXPECT_EQ(ReadPipe(pipe(s)), ReadTextFile(dir_ + "/headless_" + s.name + ".png")) << s.name;
    }
    EXPECT_EQ(EndGame(), 0);
}

// KORVALD_SCALE sets the window's size: at 2, 640 × 480, the same picture.
TEST_F(WindowTest, TheScaleSettingSizesTheWindow) {
    RunHeadless("60 capture " + dir_ + "/menu.png\n");
    RgbPicture window;
    EXPECT_EQ(StartAndWaitForPicture({"KORVALD_CLOCK=real", "KORVALD_SCALE=2"},
                                     ReadCapture(dir_ + "/menu.png"), 30, window),
              0)
        << GameReport();
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    EXPECT_EQ(X(WindowProbe() + " close Korvald"), 0);
    EXPECT_EQ(EndGame(), 0);
}

// On a machine without a sound card the game with its sound on says once, in its own words, that it
// plays on the silent device; the sound library's own complaints (a line for each device it tried)
// stay away from the player's terminal.
TEST_F(WindowTest, WithoutASoundCardTheGameSaysOnceThatItPlaysSilent) {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    RunHeadless("60 capture " + dir_ + "/title.png\n");
    settings_text_ = ReadTextFile(kBuild + "/KORVALD.INI");  // digital sound on
    RgbPicture window;
    EXPECT_EQ(StartAndWaitForPicture({"KORVALD_CLOCK=real", "KORVALD_SOUND=sdl"},
                                     ReadCapture(dir_ + "/title.png"), 30, window),
              0)
        << GameReport();
    EXPECT_EQ(X(WindowProbe() + " close Korvald"), 0);
    EXPECT_EQ(EndGame(), 0);
    const std::string errors = ReadTextFile(dir_ + "/game.err");
    EXPECT_EQ(errors.find("ALSA"), std::string::npos) << errors;
    const std::string told = "No sound device answers: the game plays on the silent device.\n";
    const size_t at = errors.find(told);
    EXPECT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(told, at + 1), std::string::npos) << errors;
}

// A player's mouse and keys through the X server: a click on the main menu's "Start New Game" starts
// the campaign, a click on the first side starts its first mission (the check log fills with frames),
// Esc opens the options menu (the game stands still behind it), and the window's close ends the game.
TEST_F(WindowTest, ClicksAndKeysThroughTheXServerPlayTheGame) {
    if (!ProgramOnPath("xdotool")) GTEST_SKIP() << "no xdotool: scripts/install_deps.sh installs it";
    RunHeadless("60 capture " + dir_ + "/menu.png\n");
    const std::string log = dir_ + "/check.txt";
    RgbPicture window;
    ASSERT_EQ(StartAndWaitForPicture({"KORVALD_CLOCK=real", "KORVALD_CHECK_LOG=" + log},
                                     ReadCapture(dir_ + "/menu.png"), 60, window),
              0)
        << GameReport();

    // The window's point for a pixel of the 320 × 200 picture.
    const auto click = [&](int x, int y) {
        return X("xdotool search --name ^Korvald$ mousemove --window %1 " + std::to_string(x * 3 + 1) + " " +
                 std::to_string(y * 18 / 5 + 1) + " click 1");
    };
    ASSERT_EQ(click(160, 54), 0);  // Start New Game
    const auto frames = [&] { return FileLines(log).size(); };
    // Generous: under the sanitizers on a loaded machine the start of a mission takes long.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    // The side choice comes after its fade: the first side is clicked until the mission runs.
    while (frames() < 20 && Clock::now() < deadline) {
        click(80, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_GE(frames(), 20u) << "the first mission runs; " << GameReport();

    X("xdotool search --name ^Korvald$ key --window %1 Escape");
    // The options menu stops the game: the log stops growing.
    size_t before = 0;
    size_t after = frames();
    const auto still = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < still) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        before = after;
        after = frames();
        if (before == after) break;
    }
    EXPECT_EQ(before, after) << "the game stands still behind the options menu";

    EXPECT_EQ(X(WindowProbe() + " close Korvald"), 0);
    EXPECT_EQ(EndGame(), 0);
}

}  // namespace
