/*
 * Runs helper programs and a private X server for window tests, and compares what a window showed
 * with the game's own capture. XServer starts Xvfb through SpawnProgram, reads the display number
 * from its output and points each command at that display. A window picture loaded by ReadPpm then
 * goes to ScaledDifferences, which allows for the window's scaling.
 */
#include "tests/support/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

extern char** environ;

ChildProgram SpawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& add,
                          const std::vector<std::string>& drop, bool read_output,
                          const std::string& error_path) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        bool dropped = false;
        // Matching the name with its "=" keeps a drop of DISPLAY from also removing a variable
        // such as DISPLAY_MODE.
        for (const std::string& name : drop) dropped = dropped || text.rfind(name + "=", 0) == 0;
        if (!dropped) environment.push_back(text);
    }
    // Additions do not replace inherited entries: to change a variable, name it in drop as well.
    for (const std::string& text : add) environment.push_back(text);
    std::vector<char*> envp;
    // Pointers are taken only after the last push_back, because a growing vector may move its
    // strings and leave them dangling.
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (std::string& text : arguments) args.push_back(text.data());
    args.push_back(nullptr);

    ChildProgram child;
    int pipe_ends[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (read_output && pipe(pipe_ends) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, a reader of child.output would never see end of file.
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    // The caller owns this descriptor and closes it; it is -1 when there is no pipe.
    child.output = pipe_ends[0];
    return child;
}

int WaitProgram(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal gives -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProgramOnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

XServer::XServer() {
    if (!ProgramOnPath("Xvfb")) return;
    // The server writes its display number once it is ready. It keeps running as it is when its last
    // client goes (a test's commands come and go one after another) rather than starting over.
    server_ = SpawnProgram(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, {}, {},
        true);
    if (server_.pid <= 0) return;
    char number[16] = {};
    // Blocks until the server writes its number or closes its output. The last byte of the zeroed
    // buffer stays free as the terminator for atoi.
    const ssize_t got = server_.output >= 0 ? read(server_.output, number, sizeof number - 1) : -1;
    if (got > 0) display_ = ":" + std::to_string(std::atoi(number));
}

int XServer::Run(const std::string& command) const {
    return std::system(("env DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
}

XServer::~XServer() {
    if (server_.pid > 0) {
        kill(server_.pid, SIGTERM);
        // Waiting after the signal reaps the server, so no zombie process is left.
        WaitProgram(server_.pid);
    }
    if (server_.output >= 0) close(server_.output);
}

bool ReadPpm(const std::string& path, RgbPicture& picture) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> picture.width >> picture.height >> maximum;
    // The extraction stops at the single whitespace after the maximum; it must be consumed or
    // every pixel byte would shift by one.
    file.get();
    if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) return false;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    file.read(reinterpret_cast<char*>(picture.pixels.data()),
              static_cast<std::streamsize>(picture.pixels.size()));
    // False when the file held fewer than width * height * 3 bytes; the picture has been changed
    // by then.
    return static_cast<bool>(file);
}

int ScaledDifferences(const platform::IndexedImage& capture, const RgbPicture& window) {
    int differences = 0;
    for (int y = 0; y < capture.height; ++y) {
        // Samples the window at the centre of the scaled pixel: from 200 rows to 400, row 0 reads
        // row 1 and row 199 reads row 399, still inside the picture.
        const int wy = (y * window.height + window.height / 2) / capture.height;
        for (int x = 0; x < capture.width; ++x) {
            const int wx = (x * window.width + window.width / 2) / capture.width;
            const uint8_t index = capture.pixels[static_cast<size_t>(y) * capture.width + x];
            const uint8_t* shown = &window.pixels[(static_cast<size_t>(wy) * window.width + wx) * 3];
            for (int c = 0; c < 3; ++c) {
                // A channel may be off by 2: 40 against 42 matches, 40 against 43 does not. The
                // break counts a pixel once however many channels differ.
                if (std::abs(shown[c] - capture.palette[index * 3 + c]) > 2) {
                    ++differences;
                    break;
                }
            }
        }
    }
    return differences;
}
