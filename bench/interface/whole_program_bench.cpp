// The whole game program as a player starts it, each run a process of its own in a folder of its own
// (the demo data set of the build folder), measured against a baseline run of the same program in
// the same benchmark:
//   BM_WholeProgramFirstMission  headless on the virtual clock (no waiting): the first mission's
//       first 5,000 frames with drawing; "fps" its frames a second (the goal is 1,000: "goal_ratio"
//       is fps / 1,000), "ratio" the run's time against the start-up run's, "peak_mib" the memory
//       at its peak (the goal is under 64 MiB: "memory_goal_ratio" is 64 / peak_mib) against the
//       parameter help's ("memory_ratio").
//   BM_WholeProgramStartUp  from the start to the main menu on the screen, then out: "seconds" (the
//       goal is under 0.5: "goal_ratio" is 0.5 / seconds) and "ratio" against the parameter help's
//       run, which starts and ends the same program at once.
//   BM_WholeProgramWindowMenuCpuShare  the main menu left alone in a window under Xvfb on the real
//       clock: "cpu_share" the share of one core the game takes there over ten seconds (the goal is at
//       most 3 %: "goal_ratio" is 0.03 / cpu_share) and "ratio" against the same program at the same
//       menu headless on the real clock, which waits the same way and shows nothing.
//   BM_WholeProgramWindowCpuShare  the same in the first mission's battle at game speed 4, from its
//       first frame on (the goal is at most 10 %: "goal_ratio" is 0.1 / cpu_share); "frames" the
//       battle's frames in the ten seconds, which must be there.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "flow/program_loop.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/x_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kFrames = 5000;

// The main menu's new campaign, as a player reaches it by the keys, and the first side; the first
// mission's first frame follows some 210 ticks after the title, and its movies' ticks after that
// (`AfterLogo` moves it past the logo).
constexpr const char* kCampaign =
    "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n90 click left 80 100\n";

struct RunFigures {
    int code = -1;
    double seconds = 0;      // from the start to the end, by the wall clock
    double cpu_seconds = 0;  // user and system
    double peak_mib = 0;     // the largest resident size
    int frames = 0;          // lines of the check log
};

// A scratch folder that goes when the object does.
struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/korvald_whole_XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
    std::string dir;
};

// The game of a fresh folder run with the script and the settings ("NAME=value").
RunFigures RunGame(const std::string& dir, const std::string& name, const std::string& script,
                   std::vector<std::string> settings,
                   const std::vector<std::string>& arguments = {"-CDDATA"}) {
    const std::string game = MakeGameFolder(kBuild, dir, name);
    const std::string folder = dir + "/" + name;
    std::ofstream(folder + "/input.txt") << script;
    const std::string log = folder + "/check.txt";
    settings.push_back("KORVALD_INPUT=" + folder + "/input.txt");
    settings.push_back("KORVALD_CHECK_LOG=" + log);
    RunFigures figures;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (std::string& setting : settings) putenv(setting.data());
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        std::vector<std::string> words = {game};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(game.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return figures;
    int status = 0;
    rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid) return figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto time = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    figures.cpu_seconds = time(usage.ru_utime) + time(usage.ru_stime);
    figures.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    figures.frames = static_cast<int>(FileLines(log).size());
    return figures;
}

const std::vector<std::string> kHeadless = {"KORVALD_VIDEO=headless", "KORVALD_CLOCK=virtual"};

bool Ready(benchmark::State& state) {
    if (fs::exists(kBuild + "/GAME.122") && fs::exists(kBuild + "/KORVALD.INI")) return true;
    state.SkipWithError("the game program and the demo data set are not in the build folder");
    return false;
}

void BM_WholeProgramFirstMission(benchmark::State& state) {
    if (!Ready(state)) return;
    // 5,000 frames at four ticks a frame, after the mission's start.
    const std::string mission =
        AfterLogo(std::string(kCampaign) + std::to_string(210 + kFirstFactionMoviesTicks + 4 * kFrames + 20) +
                  " quit\n");
    double mission_seconds = 0, startup_seconds = 0, peak = 0, help_peak = 0;
    int frames = 0;
    for (auto _ : state) {
        Scratch scratch;
        const RunFigures run = RunGame(scratch.dir, "mission", mission, kHeadless);
        const RunFigures startup = RunGame(scratch.dir, "startup", "20 quit\n", kHeadless);
        const RunFigures help = RunGame(scratch.dir, "help", "", kHeadless, {"-h"});
        if (run.code != 0 || startup.code != 0) {
            state.SkipWithError("a run of the game program failed");
            return;
        }
        mission_seconds += run.seconds;
        startup_seconds += startup.seconds;
        peak = std::max(peak, run.peak_mib);
        help_peak = std::max(help_peak, help.peak_mib);
        frames += run.frames;
        state.SetIterationTime(run.seconds);
    }
    const double playing = mission_seconds - startup_seconds;
    const double fps = playing > 0 ? frames / playing : 0;
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["fps"] = fps;
    state.counters["goal_ratio"] = fps / 1000.0;
    state.counters["ratio"] = startup_seconds > 0 ? mission_seconds / startup_seconds : 0;
    state.counters["peak_mib"] = peak;
    state.counters["memory_ratio"] = help_peak > 0 ? peak / help_peak : 0;
    state.counters["memory_goal_ratio"] = peak > 0 ? 64.0 / peak : 0;
}
BENCHMARK(BM_WholeProgramFirstMission)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WholeProgramStartUp(benchmark::State& state) {
    if (!Ready(state)) return;
    double seconds = 0, help_seconds = 0;
    for (auto _ : state) {
        Scratch scratch;
        // The main menu is on the screen from tick 15; the script leaves it at once.
        const RunFigures menu = RunGame(scratch.dir, "menu", "16 quit\n", kHeadless);
        const RunFigures help = RunGame(scratch.dir, "help", "", kHeadless, {"-h"});
        if (menu.code != 0) {
            state.SkipWithError("the game program failed");
            return;
        }
        seconds += menu.seconds;
        help_seconds += help.seconds;
        state.SetIterationTime(menu.seconds);
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["seconds"] = each;
    state.counters["goal_ratio"] = each > 0 ? 0.5 / each : 0;
    state.counters["ratio"] = help_seconds > 0 ? seconds / help_seconds : 0;
}
BENCHMARK(BM_WholeProgramStartUp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A game of a fresh folder started with the script and the settings, left running: its process id
// (-1 when it could not start) and its check log.
struct Started {
    pid_t pid = -1;
    std::string log;
};
using ScriptFor = std::function<std::string(const std::string& folder)>;
Started StartGame(const std::string& dir, const std::string& name, const ScriptFor& script,
                  std::vector<std::string> settings) {
    const std::string game = MakeGameFolder(kBuild, dir, name);
    const std::string folder = dir + "/" + name;
    std::ofstream(folder + "/input.txt") << script(folder);
    Started started;
    started.log = folder + "/check.txt";
    settings.push_back("KORVALD_INPUT=" + folder + "/input.txt");
    settings.push_back("KORVALD_CHECK_LOG=" + started.log);
    started.pid = fork();
    if (started.pid == 0) {
        for (std::string& setting : settings) putenv(setting.data());
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execl(game.c_str(), game.c_str(), "-CDDATA", static_cast<char*>(nullptr));
        _exit(127);
    }
    return started;
}

// The processor time every thread of the process has had so far, in seconds (the scheduler's count,
// finer than the clock ticks of the process's status); negative once the process has gone.
double ProcessorSeconds(pid_t pid) {
    std::error_code error;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double seconds = 0;
    bool any = false;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long nanoseconds = 0;
        if (stat >> nanoseconds) {
            seconds += static_cast<double>(nanoseconds) / 1e9;
            any = true;
        }
    }
    return error || !any ? -1 : seconds;
}

// Waits until `ready` holds or `seconds` have passed; whether it held.
template <typename Ready>
bool WaitUntil(Ready ready, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct ShareFigures {
    bool ok = false;
    std::string fault;
    double share = 0;  // of one core over the measured time
    int frames = 0;    // check-log lines written in the measured time
};

// Starts the game, waits until `at_screen` says it stands at the screen to measure, then takes its
// share of a core over ten seconds of the wall clock, and ends it as the host's end signal does.
template <typename AtScreen>
ShareFigures MeasureShare(const std::string& dir, const std::string& name, const ScriptFor& script,
                          const std::vector<std::string>& settings, AtScreen at_screen) {
    constexpr double kMeasuredSeconds = 10;
    ShareFigures figures;
    const Started game = StartGame(dir, name, script, settings);
    if (game.pid < 0) {
        figures.fault = "the game could not start";
        return figures;
    }
    const auto running = [&] { return waitpid(game.pid, nullptr, WNOHANG) == 0; };
    if (!WaitUntil([&] { return !running() || at_screen(game); }, 90) || !running()) {
        figures.fault = "the game did not reach the screen to measure";
    } else {
        const double before = ProcessorSeconds(game.pid);
        const int lines_before = static_cast<int>(FileLines(game.log).size());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kMeasuredSeconds));
        const double after = ProcessorSeconds(game.pid);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        figures.frames = static_cast<int>(FileLines(game.log).size()) - lines_before;
        if (before < 0 || after < 0 || !running()) {
            figures.fault = "the game ended while it was measured";
        } else {
            figures.share = (after - before) / wall;
            figures.ok = true;
        }
    }
    kill(game.pid, SIGTERM);
    waitpid(game.pid, nullptr, 0);
    return figures;
}

const std::vector<std::string> kRealHeadless = {"KORVALD_VIDEO=headless", "KORVALD_CLOCK=real",
                                                "KORVALD_SOUND=null"};

// Both runs of one screen, the window's and the headless baseline's, measured side by side in time
// (one after the other), into the benchmark's counters.
template <typename AtScreen>
void WindowShareBenchmark(benchmark::State& state, const ScriptFor& script, double goal, bool battle,
                          AtScreen at_screen) {
    if (!Ready(state)) return;
    XServer server;
    if (server.Display().empty()) {
        state.SkipWithError("Xvfb cannot run here");
        return;
    }
    const std::vector<std::string> window = {"DISPLAY=" + server.Display(), "KORVALD_CLOCK=real",
                                             "KORVALD_SOUND=null"};
    double window_share = 0, headless_share = 0;
    int frames = 0;
    for (auto _ : state) {
        Scratch scratch;
        const ShareFigures shown = MeasureShare(scratch.dir, "window", script, window, at_screen);
        const ShareFigures baseline = MeasureShare(scratch.dir, "headless", script, kRealHeadless, at_screen);
        for (const ShareFigures* run : {&shown, &baseline}) {
            if (!run->ok) {
                state.SkipWithError(run->fault.c_str());
                return;
            }
            // Ten seconds of the battle at game speed 4 are some 150 frames: a run short of them
            // measured something else.
            if (battle && run->frames < 100) {
                state.SkipWithError("the battle did not run while it was measured");
                return;
            }
        }
        window_share += shown.share;
        headless_share += baseline.share;
        frames += shown.frames;
        state.SetIterationTime(10);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double share = window_share / iterations;
    state.counters["cpu_share"] = share;
    state.counters["baseline_share"] = headless_share / iterations;
    state.counters["goal_ratio"] = share > 0 ? goal / share : 0;
    state.counters["ratio"] = headless_share > 0 ? window_share / headless_share : 0;
    if (battle) state.counters["frames"] = frames / iterations;
}

// On the real clock the logo plays at the rate of the display's retrace, longer than on the virtual
// clock: the menu's keys wait until it has surely gone (four seconds more).
constexpr long kRealClockLogoTicks = kLogoTicks + 240;

void BM_WholeProgramWindowMenuCpuShare(benchmark::State& state) {
    // The script captures the menu's picture once the menu is up: from then on it is measured.
    const std::string marker = "menu.png";
    const auto script = [&](const std::string& folder) {
        return std::to_string(kRealClockLogoTicks) + " capture " + folder + "/" + marker + "\n";
    };
    WindowShareBenchmark(state, script, 0.03, false, [&](const Started& game) {
        return fs::exists(fs::path(game.log).parent_path() / marker);
    });
}
BENCHMARK(BM_WholeProgramWindowMenuCpuShare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeProgramWindowCpuShare(benchmark::State& state) {
    const std::string campaign = ShiftScript(kCampaign, kRealClockLogoTicks);
    const auto script = [&](const std::string&) { return campaign; };
    WindowShareBenchmark(state, script, 0.10, true, [](const Started& game) {
        return FileLines(game.log).size() >= 15;  // a second of the battle has gone by
    });
}
BENCHMARK(BM_WholeProgramWindowCpuShare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
