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
//   BM_WholeProgramWindowCpuShare  the first mission in a window under Xvfb at game speed 4 on the
//       real clock, waiting between its frames: "cpu_share" the share of one core it used (the goal
//       is under 10 %: "goal_ratio" is 0.1 / cpu_share) and "ratio" against the share of the same
//       run headless.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

void BM_WholeProgramWindowCpuShare(benchmark::State& state) {
    if (!Ready(state)) return;
    XServer server;
    if (server.Display().empty()) {
        state.SkipWithError("Xvfb cannot run here");
        return;
    }
    // Ten seconds of the first mission on the real clock, at the standard game speed 4.
    const std::string play =
        AfterLogo(std::string(kCampaign) + std::to_string(810 + kFirstFactionMoviesTicks) + " quit\n");
    double window_share = 0, headless_share = 0;
    for (auto _ : state) {
        Scratch scratch;
        const RunFigures window =
            RunGame(scratch.dir, "window", play,
                    {"DISPLAY=" + server.Display(), "KORVALD_CLOCK=real", "KORVALD_SOUND=null"});
        const RunFigures headless =
            RunGame(scratch.dir, "headless", play, {"KORVALD_VIDEO=headless", "KORVALD_CLOCK=real"});
        if (window.code != 0 || headless.code != 0 || window.seconds <= 0 || headless.seconds <= 0) {
            state.SkipWithError("a run of the game program failed");
            return;
        }
        window_share += window.cpu_seconds / window.seconds;
        headless_share += headless.cpu_seconds / headless.seconds;
        state.SetIterationTime(window.seconds);
    }
    const double share = window_share / static_cast<double>(state.iterations());
    state.counters["cpu_share"] = share;
    state.counters["goal_ratio"] = share > 0 ? 0.1 / share : 0;
    state.counters["ratio"] = headless_share > 0 ? window_share / headless_share : 0;
}
BENCHMARK(BM_WholeProgramWindowCpuShare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
