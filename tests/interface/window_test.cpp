#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png_file.h"

extern char** environ;

// The game in a real window, on an X server of its own (Xvfb): the window's picture is the headless
// capture of the same screen scaled to 960 × 720, and closing the window ends the game with exit code 0.

namespace {

namespace fs = std::filesystem;

// A program started with the test's environment less `drop`, plus `add`; its standard output can be read.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& add,
            const std::vector<std::string>& drop, bool read_output) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        bool dropped = false;
        for (const std::string& name : drop) dropped = dropped || text.rfind(name + "=", 0) == 0;
        if (!dropped) environment.push_back(text);
    }
    for (const std::string& text : add) environment.push_back(text);
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (std::string& text : arguments) args.push_back(text.data());
    args.push_back(nullptr);

    Child child;
    int pipe_ends[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (read_output && pipe(pipe_ends) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    child.output = pipe_ends[0];
    return child;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

bool ReadPpm(const std::string& path, Rgb& picture) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> picture.width >> picture.height >> maximum;
    file.get();
    if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) return false;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    file.read(reinterpret_cast<char*>(picture.pixels.data()),
              static_cast<std::streamsize>(picture.pixels.size()));
    return static_cast<bool>(file);
}

// The pixels of the capture that differ from the middle of their block in the window.
int Differences(const platform::IndexedImage& capture, const Rgb& window) {
    int differences = 0;
    for (int y = 0; y < capture.height; ++y) {
        const int wy = (y * window.height + window.height / 2) / capture.height;
        for (int x = 0; x < capture.width; ++x) {
            const int wx = (x * window.width + window.width / 2) / capture.width;
            const uint8_t index = capture.pixels[static_cast<size_t>(y) * capture.width + x];
            const uint8_t* shown = &window.pixels[(static_cast<size_t>(wy) * window.width + wx) * 3];
            for (int c = 0; c < 3; ++c) {
                if (std::abs(shown[c] - capture.palette[index * 3 + c]) > 2) {
                    ++differences;
                    break;
                }
            }
        }
    }
    return differences;
}

TEST(WindowTest, GameWindowShowsTheHeadlessPictureAndClosesWithZero) {
#ifndef KORVALD_WINDOW_PROBE
    GTEST_SKIP() << "the X library is missing, so the window probe was not built";
#else
    if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb: scripts/install_deps.sh installs it";
    const std::string build = KORVALD_BUILD_DIR;
    char pattern[] = "/tmp/korvald_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    // The title as the headless game captures it.
    std::ofstream(dir + "/title.txt") << "60 capture " << dir << "/title.png\n";
    const std::string headless =
        "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" + dir +
        "/title.txt " + build + "/GAME.122 -CDDATA >/dev/null 2>&1 </dev/null";
    ASSERT_EQ(std::system(headless.c_str()), 0);
    platform::IndexedImage capture;
    ASSERT_TRUE(platform::ReadPngFile(dir + "/title.png", capture));

    // An X server of our own: it writes its display number once it is ready.
    Child server =
        Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, {}, true);
    ASSERT_GT(server.pid, 0);
    char number[16] = {};
    const ssize_t got = server.output >= 0 ? read(server.output, number, sizeof number - 1) : -1;
    if (got <= 0) {
        kill(server.pid, SIGTERM);
        Wait(server.pid);
        fs::remove_all(dir);
        GTEST_SKIP() << "Xvfb could not start an X server";
    }
    const std::string display = ":" + std::to_string(std::atoi(number));

    Child game = Spawn({build + "/GAME.122", "-CDDATA"},
                       {"DISPLAY=" + display, "KORVALD_CLOCK=real", "KORVALD_SOUND=null",
                        // In the sanitized build: a system library under SDL keeps a buffer to the end.
                        std::string("LSAN_OPTIONS=suppressions=") + KORVALD_SOURCE_DIR +
                            "/tests/interface/window_leaks.supp"},
                       {"KORVALD_VIDEO", "KORVALD_CLOCK", "KORVALD_INPUT", "DISPLAY", "LSAN_OPTIONS"}, false);
    ASSERT_GT(game.pid, 0);

    // The window comes up and shows the title within a few frames of the game's start.
    const std::string probe = std::string("env DISPLAY=") + display + " " + KORVALD_WINDOW_PROBE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int differences = -1;
    Rgb window;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::system((probe + " shot Korvald " + dir + "/window.ppm").c_str()) != 0) continue;
        if (!ReadPpm(dir + "/window.ppm", window)) continue;
        differences = window.width == 960 && window.height == 720 ? Differences(capture, window) : -1;
        if (differences == 0) break;
    }
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 720);
    EXPECT_EQ(differences, 0);

    EXPECT_EQ(std::system((probe + " close Korvald").c_str()), 0);
    EXPECT_EQ(Wait(game.pid), 0);
    kill(server.pid, SIGTERM);
    Wait(server.pid);
    close(server.output);
    fs::remove_all(dir);
#endif
}

}  // namespace
