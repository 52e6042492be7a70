/*
 * Runs game programs as child processes for tests and writes the input scripts they play. Start
 * builds a folder under the object's temporary directory, forks, and records folder, log and
 * process number in programs_, whose index is the handle the other methods take. A process number
 * above zero marks a child not yet collected; once it is collected or killed the number becomes
 * -1, and Signal, Pause, Kill and the waits test it before they touch the process. The script
 * functions build text of one tick and one action to a line, so their results can be joined, taken
 * apart and sorted.
 */
#include "tests/support/game_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/shared_clock.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Where a program's capture writes its picture first (platform/png_file.cpp).
std::string HeldPipe(const std::string& capture, pid_t pid) { return capture + ".tmp" + std::to_string(pid); }
}  // namespace

// A file that is missing or empty gives an empty string, not an error, so a caller that must tell
// the two apart has to look for itself.
std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The newline at the end of the text adds no empty line; a carriage return stays at the end of its
// line.
std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(ReadTextFile(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string SilentSettings(const std::string& build) {
    std::string settings = ReadTextFile(build + "/KORVALD.INI");
    const size_t card = settings.find("\nCard=");
    // The search includes the newline so that only a key at the start of a line matches, and card
    // + 1 keeps that newline. With card at 10 and the carriage return at 17, the 6 characters of
    // "Card=6" are replaced and the line's ending stays.
    if (card != std::string::npos) {
        const size_t end = settings.find('\r', card);
        settings.replace(card + 1, end == std::string::npos ? std::string::npos : end - card - 1, "Card=0");
    }
    return settings;
}

std::string MakeGameFolder(const std::string& build, const std::string& dir, const std::string& name,
                           const std::string& program, const std::string& settings) {
    const std::string folder = dir + "/" + name;
    // A folder that is already there is accepted, which lets NextFolder make it earlier. The copy
    // and the links below throw if their target name is taken or the program is missing.
    fs::create_directory(folder);
    fs::copy_file(build + "/" + program, folder + "/" + program);
    std::ofstream(folder + "/KORVALD.INI", std::ios::binary)
        << (settings.empty() ? SilentSettings(build) : settings);
    // A link's text is resolved from the folder that holds the link, so `build` has to be an
    // absolute path for the data to be found.
    fs::create_symlink(build + "/LOCAL.MIX", folder + "/LOCAL.MIX");
    fs::create_directory_symlink(build + "/DATA", folder + "/DATA");
    return folder + "/" + program;
}

std::vector<std::string> FrameLines(const std::string& path) {
    std::vector<std::string> lines = FileLines(path);
    // A frame line is told by its first character, a digit; everything else, empty lines included,
    // is dropped.
    std::erase_if(lines,
                  [](const std::string& line) { return line.empty() || line[0] < '0' || line[0] > '9'; });
    return lines;
}

GamePrograms::GamePrograms(std::string build) : build_(std::move(build)) {
    char pattern[] = "/tmp/korvald_programs_XXXXXX";
    // mkdtemp fills in the pattern's X characters in place. If it fails dir_ stays empty, and the
    // destructor then removes nothing.
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
}

GamePrograms::~GamePrograms() {
    // The programs end before their folders go, since a running one could still write there.
    // Removing the tree deletes the links to the build's data, not the data.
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

std::string GamePrograms::SharedClock(int members) {
    // The counter gives each clock a file of its own, so several network games of one test do not
    // share time.
    const std::string path = dir_ + "/clock" + std::to_string(clocks_++);
    if (!platform::CreateSharedClock(path, members)) return "virtual";
    return "shared:" + path;
}

std::string GamePrograms::NextFolder() const {
    // This must give the same name as Start, which also numbers the folder by the size of
    // programs_; a Start in between makes the next call name another folder.
    const std::string folder = dir_ + "/program" + std::to_string(programs_.size());
    std::error_code ignored;
    fs::create_directory(folder, ignored);
    return folder;
}

int GamePrograms::Start(const std::vector<std::string>& settings, const std::string& script, int game_speed) {
    return Start(settings, script, "GAME.122", {}, "", game_speed);
}

int GamePrograms::Start(const std::vector<std::string>& settings, const std::string& script,
                        const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& settings_file_tail, int game_speed) {
    Program p;
    const std::string name = "program" + std::to_string(programs_.size());
    p.folder = dir_ + "/" + name;
    std::string ini = with_sound ? ReadTextFile(build_ + "/KORVALD.INI") : SilentSettings(build_);
    const size_t speed = ini.find("GameSpeed=");
    // A negative speed leaves the line as the build has it, and so does a settings file without
    // one.
    if (game_speed >= 0 && speed != std::string::npos)
        ini.replace(speed, ini.find('\n', speed) - speed, "GameSpeed=" + std::to_string(game_speed));
    MakeGameFolder(build_, dir_, name, program, ini + settings_file_tail);
    // Done after MakeGameFolder, which has to write the file first.
    if (read_only_settings) fs::permissions(p.folder + "/KORVALD.INI", fs::perms::owner_read);
    std::ofstream(p.folder + "/input.txt") << script;
    p.log = p.folder + "/check.txt";
    // The caller's settings, then the defaults of those it does not give (the first of a name counts).
    std::vector<std::string> environment = settings;
    const auto given = [&](const std::string& setting) {
        // The name is compared with its equals sign, so a setting whose name merely begins the
        // same way does not count as given.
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
        // The test's own KORVALD_ variables are held back, so that what is set in the shell does
        // not change the program's run; the rest, such as PATH, passes through.
        if (std::string(*e).rfind("KORVALD_", 0) != 0) environment.push_back(*e);
    }
    const std::string output = p.folder + "/output.txt";
    std::vector<std::string> words = {"./" + program, "-CDDATA"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so they are taken only once the list is
    // complete: adding a word later could move the strings. The same holds for `environment`
    // below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (std::string& s : environment) env.push_back(s.data());
    env.push_back(nullptr);
    // The pipes of held captures are made once the program's number is known, before it begins: the
    // child waits for the word to go on.
    int go[2] = {-1, -1};
    // Without the pipe nothing is held: the waits for the captures say so.
    if (!held_captures.empty() && pipe2(go, O_CLOEXEC) != 0) go[0] = go[1] = -1;
    // The argument and environment arrays are ready before this point because building them takes
    // memory from the heap, which the child must not do.
    p.pid = fork();
    if (p.pid == 0) {
        // Only calls safe after a fork until the program begins: the test may run threads, one of
        // which may hold the heap's lock.
        if (chdir(p.folder.c_str()) != 0) _exit(126);
        // The descriptor itself closes when the program begins, but the copies dup2 makes as 1 and
        // 2 do not inherit that flag, so both output streams reach the file.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
        char word = 0;
        // The child stops here until the parent has made the pipes. Exit code 126 stands for a
        // failed preparation, 127 below for a program that could not be started.
        if (go[0] >= 0 && read(go[0], &word, 1) != 1) _exit(126);
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    if (go[0] >= 0) {
        // The pipe's name holds the child's process number, which is known only after the fork.
        // Made any later, the program could reach the capture first and write an ordinary file.
        for (const std::string& capture : held_captures) {
            if (p.pid > 0) mkfifo(HeldPipe(capture, p.pid).c_str(), 0600);
        }
        const char word = 1;
        if (write(go[1], &word, 1) != 1)
            std::fprintf(stderr, "the program %s could not be let go\n", name.c_str());
        close(go[0]);
        close(go[1]);
    }
    // A failed fork is recorded too, with the process number -1, so that indexes and folder
    // numbers stay in step; its code stays -1 and the waits pass over it.
    programs_.push_back(p);
    return Count() - 1;
}

void GamePrograms::Reap(Program& program, int status, double cpu) {
    // A program ended by a signal has no exit code and gets -1. The process number is cleared
    // because the system may hand it to another process.
    program.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    program.cpu = cpu;
    program.pid = -1;
}

bool GamePrograms::Reaped(Program& program) {
    int status = 0;
    rusage usage = {};
    // WNOHANG returns 0 while the program runs. The caller must have checked that the number is
    // above zero, as -1 would collect any child of the test.
    if (wait4(program.pid, &status, WNOHANG, &usage) != program.pid) return false;
    // Seconds and microseconds are joined: 1 s and 250000 us make 1.25.
    const auto time = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    Reap(program, status, time(usage.ru_utime) + time(usage.ru_stime));
    return true;
}

bool GamePrograms::WaitAll(int seconds) {
    // One deadline serves all the programs, which are waited for in turn. Past it, a program that
    // has already ended is still collected normally, because Reaped is asked before the time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool all = true;
    for (Program& p : programs_) {
        while (p.pid > 0 && !Reaped(p)) {
            if (std::chrono::steady_clock::now() > until) {
                kill(p.pid, SIGKILL);
                // The wait after the kill collects the child; its code and processor time keep
                // their starting values of -1 and 0.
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

bool WaitUntilOpening(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int seen = 0;
    while (std::chrono::steady_clock::now() < until) {
        siginfo_t info = {};
        // WNOWAIT leaves an ended child to be collected by Reaped, which needs its status. While
        // the child runs the call also returns 0, but with si_pid 0, hence the second test.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return false;
        std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
        long number = -1;
        // The file begins with the number of the system call the thread is blocked in. A thread
        // that is running shows a word instead, which gives no match and starts the count again.
        call >> number;
        seen = number == SYS_openat ? seen + 1 : 0;
        // Five looks 10 ms apart span at least 40 ms, which tells a blocked opening from an
        // ordinary one that happens to be seen.
        if (seen >= 5) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool GamePrograms::WaitUntilHeld(int i, const std::string& capture, double seconds) {
    const Program& p = programs_[static_cast<size_t>(i)];
    std::error_code ignored;
    // Without the pipe there is nothing to stop at, so the answer is false at once: the capture
    // has to be in held_captures when Start is called.
    return p.pid > 0 && fs::exists(HeldPipe(capture, p.pid), ignored) && WaitUntilOpening(p.pid, seconds);
}

// Call it after WaitUntilHeld has returned true. Opening a pipe to read also blocks while nobody
// writes, with no time limit here, and the name needs the process number, which is gone once the
// program is collected.
std::string GamePrograms::Release(int i, const std::string& capture) {
    // The pipe opens once both ends are open, and reads to the end of what the capture writes.
    return ReadTextFile(HeldPipe(capture, programs_[static_cast<size_t>(i)].pid));
}

void GamePrograms::Signal(int i, int signal) {
    const Program& p = programs_[static_cast<size_t>(i)];
    // The test matters: kill with -1 would signal every process the user may signal.
    if (p.pid > 0) kill(p.pid, signal);
}

bool GamePrograms::WaitFor(int i, double seconds) {
    Program& p = programs_[static_cast<size_t>(i)];
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A program that has ended before, or never started, counts as ended.
    while (p.pid > 0 && !Reaped(p)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GamePrograms::Kill(int i) {
    Program& p = programs_[static_cast<size_t>(i)];
    if (p.pid <= 0) return;
    // SIGKILL also ends a program stopped by Pause, so no SIGCONT is needed before it. The wait
    // that follows returns only when the process is gone.
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    p.pid = -1;
}

void GamePrograms::Pause(int i, bool paused) {
    const Program& p = programs_[static_cast<size_t>(i)];
    if (p.pid > 0) kill(p.pid, paused ? SIGSTOP : SIGCONT);
}

std::string GamePrograms::Output(int i) const {
    return ReadTextFile(programs_[static_cast<size_t>(i)].folder + "/output.txt");
}

std::string NetworkSetupScript(const char* joiner_name, int at, int start, int last_join) {
    return std::to_string(at) + " click left 160 65\n" +  // the network game
           NetworkDialogScript(joiner_name, at, start, last_join);
}

std::string NetworkDialogScript(const char* joiner_name, int at, int start, int last_join) {
    // Ticks given to `line` count from `at`; `start` and `last_join` are ticks of the script
    // itself and are written without it.
    const auto line = [at](int tick, const std::string& action) {
        return std::to_string(at + tick) + " " + action + "\n";
    };
    std::string script;
    if (joiner_name == nullptr) {
        script += line(199, "click left 255 139");                  // new game
        script += std::to_string(start) + " click left 107 125\n";  // start
        return script;
    }
    // Six Backspaces clear the name already in the field. With `at` 201 they fall on ticks 300 to
    // 305, and the name "Bob" is typed on 310 to 312.
    for (int i = 0; i < 6; ++i) script += line(99 + i, "key backspace");
    int tick = 109;
    for (const char* c = joiner_name; *c; ++c) script += line(tick++, std::string("key ") + *c);
    // Join; should the game not be listed yet, Enter closes the refusal's box and the player tries
    // again.
    for (int join = at + 399; join < last_join; join += 800)
        script += std::to_string(join) + " click left 63 139\n" + std::to_string(join + 400) + " key enter\n";
    return script;
}

void AddEdit(std::vector<std::pair<int, std::string>>& lines, int tick, int x, int y, int erase,
             const std::string& typed) {
    lines.push_back({tick, "click left " + std::to_string(x) + " " + std::to_string(y)});
    // The keys start two ticks after the click, one to a tick. A click at 50 with 3 to erase and
    // "ab" to type gives Backspaces on 52 to 54 and the letters on 55 and 56.
    for (int i = 0; i < erase; ++i) lines.push_back({tick + 2 + i, "key backspace"});
    for (size_t i = 0; i < typed.size(); ++i)
        lines.push_back({tick + 2 + erase + static_cast<int>(i), std::string("key ") + typed[i]});
}

std::string OrderedScript(std::vector<std::pair<int, std::string>> lines) {
    // The sort must be stable: actions of the same tick keep the order in which they were added.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script;
    for (const auto& [tick, line] : lines) script += std::to_string(tick) + " " + line + "\n";
    return script;
}

std::vector<std::pair<int, std::string>> LinesOfScript(const std::string& script) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        // Only the first space divides, so "101 key up" gives 101 and "key up". Lines without a
        // space are skipped; text before the space that is no number makes stoi throw.
        lines.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    return lines;
}

std::string MultiplayerMenuScript() {
    // The main menu's multiplayer button: up from the first button wraps to the last, three steps up
    // reach it with the expansion's button or without it.
    return "101 key up\n103 key up\n105 key up\n107 key enter\n";
}

std::string SerialMenuScript(int menu_y) {
    return MultiplayerMenuScript() + "201 click left 160 54\n301 click left 160 " + std::to_string(menu_y) +
           "\n";
}

std::string NetworkGameScript(const char* joiner_name, int start, int quit, int last_join) {
    std::string script = MultiplayerMenuScript();
    script += NetworkSetupScript(joiner_name, 201, start, last_join);
    // The quit line is added last without sorting, so the script is in tick order only when `quit`
    // lies after the other lines' ticks.
    script += std::to_string(quit) + " quit\n";
    return script;
}
