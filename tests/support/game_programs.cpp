#include "tests/support/game_programs.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {
namespace fs = std::filesystem;
}  // namespace

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(ReadTextFile(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string MakeGameFolder(const std::string& build, const std::string& dir, const std::string& name,
                           const std::string& program, const std::string& settings) {
    const std::string folder = dir + "/" + name;
    fs::create_directory(folder);
    fs::copy_file(build + "/" + program, folder + "/" + program);
    if (settings.empty()) {
        fs::copy_file(build + "/KORVALD.INI", folder + "/KORVALD.INI");
    } else {
        std::ofstream(folder + "/KORVALD.INI", std::ios::binary) << settings;
    }
    fs::create_symlink(build + "/LOCAL.MIX", folder + "/LOCAL.MIX");
    fs::create_directory_symlink(build + "/DATA", folder + "/DATA");
    return folder + "/" + program;
}

GamePrograms::GamePrograms(std::string build) : build_(std::move(build)) {
    char pattern[] = "/tmp/korvald_programs_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
}

GamePrograms::~GamePrograms() {
    for (int i = 0; i < Count(); ++i) Kill(i);
    if (dir_.empty() || std::getenv("KORVALD_SHOW_COMMANDS") != nullptr) return;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::vector<std::string> GamePrograms::NetworkSettings(const std::string& address, const std::string& peers,
                                                       int port, const char* clock) {
    return {std::string("KORVALD_CLOCK=") + clock, "KORVALD_IPX_ADDRESS=" + address,
            "KORVALD_IPX_PEERS=" + peers, "KORVALD_IPX_PORTS=" + std::to_string(port)};
}

int GamePrograms::Start(const std::vector<std::string>& settings, const std::string& script,
                        const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& settings_file_tail) {
    Program p;
    const std::string name = "program" + std::to_string(programs_.size());
    p.folder = dir_ + "/" + name;
    MakeGameFolder(build_, dir_, name, program);
    if (!settings_file_tail.empty())
        std::ofstream(p.folder + "/KORVALD.INI", std::ios::app) << settings_file_tail;
    std::ofstream(p.folder + "/input.txt") << script;
    p.log = p.folder + "/check.txt";
    // The caller's settings, then the defaults of those it does not give (the first of a name counts).
    std::vector<std::string> environment = settings;
    const auto given = [&](const std::string& setting) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        for (const std::string& s : settings) {
            if (s.rfind(name, 0) == 0) return true;
        }
        return false;
    };
    for (const std::string& setting :
         {std::string("KORVALD_VIDEO=headless"), std::string("KORVALD_CLOCK=virtual"),
          "KORVALD_INPUT=" + p.folder + "/input.txt", "KORVALD_CHECK_LOG=" + p.log}) {
        if (!given(setting)) environment.push_back(setting);
    }
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KORVALD_", 0) != 0) environment.push_back(*e);
    }
    const std::string output = p.folder + "/output.txt";
    std::vector<std::string> words = {"./" + program, "-CDDATA"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    p.pid = fork();
    if (p.pid == 0) {
        if (chdir(p.folder.c_str()) != 0) _exit(126);
        std::vector<char*> env;
        for (std::string& s : environment) env.push_back(s.data());
        env.push_back(nullptr);
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(126);
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    programs_.push_back(p);
    return Count() - 1;
}

void GamePrograms::Reap(Program& program, int status, double cpu) {
    program.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    program.cpu = cpu;
    program.pid = -1;
}

bool GamePrograms::WaitAll(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool all = true;
    for (Program& p : programs_) {
        while (p.pid > 0) {
            int status = 0;
            rusage usage = {};
            if (wait4(p.pid, &status, WNOHANG, &usage) == p.pid) {
                const auto time = [](const timeval& t) {
                    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
                };
                Reap(p, status, time(usage.ru_utime) + time(usage.ru_stime));
                break;
            }
            if (std::chrono::steady_clock::now() > until) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
                p.pid = -1;
                all = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return all;
}

void GamePrograms::Kill(int i) {
    Program& p = programs_[static_cast<size_t>(i)];
    if (p.pid <= 0) return;
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    p.pid = -1;
}

std::string GamePrograms::Output(int i) const {
    return ReadTextFile(programs_[static_cast<size_t>(i)].folder + "/output.txt");
}

std::string NetworkGameScript(const char* joiner_name, int start, int quit, int last_join) {
    std::string script =
        // The main menu's multiplayer button: up from the first button wraps to the last, three steps
        // up reach it with the expansion's button or without it.
        "101 key up\n103 key up\n105 key up\n107 key enter\n"
        "201 click left 160 65\n";  // the network game
    if (joiner_name == nullptr) {
        script += "400 click left 255 139\n";                       // new game
        script += std::to_string(start) + " click left 107 125\n";  // start
    } else {
        for (int i = 0; i < 6; ++i) script += std::to_string(300 + i) + " key backspace\n";
        int tick = 310;
        for (const char* c = joiner_name; *c; ++c) script += std::to_string(tick++) + " key " + *c + "\n";
        // Join; should the game not be listed yet, Enter closes the refusal's box and the player
        // tries again.
        for (int join = 600; join < last_join; join += 800)
            script +=
                std::to_string(join) + " click left 63 139\n" + std::to_string(join + 400) + " key enter\n";
    }
    script += std::to_string(quit) + " quit\n";
    return script;
}
