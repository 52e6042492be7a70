// Network games of separate headless game programs on the real clock, against the frames one program
// plays alone in the same time (the baseline, measured in the same run): two and four programs at the
// default game speed (4: 15 frames a second). The counter `ratio` is the network game's frames over the
// lone program's, `of_timer` over the frames the timer allows (both count the
// scenario's loading after the start); the goal is at least 0.95. A program idling in the join dialog reports
// its share of one processor (`cpu_share`; the goal is below 0.05). KORVALD_NET_BENCH_SECONDS sets the
// seconds of play (default 20).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/interface/campaign_script.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"

namespace {

// The build folder: the benchmark program's own.
std::string BuildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

int PlaySeconds() {
    const char* seconds = std::getenv("KORVALD_NET_BENCH_SECONDS");
    return seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 20;
}

constexpr int kStart = 1200;  // ticks: every joiner has joined by then

// Frames a lone program plays from its start of play for the given ticks.
size_t LoneFrames(int ticks) {
    GamePrograms programs(BuildFolder());
    // Five steps up reach a new campaign; the side's choice follows.
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n" +
        std::to_string(90 + ticks) + " quit\n");
    programs.Start({"KORVALD_CLOCK=real"}, script);
    programs.WaitAll(ticks / 60 + 60);
    return FileLines(programs.Log(0)).size();
}

void NetworkGame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int ticks = PlaySeconds() * 60;
    const char* const joiners[] = {"two", "tri", "for"};
    size_t frames = 0, lone = 0;
    for (auto _ : state) {
        lone = LoneFrames(ticks);
        GamePrograms programs(BuildFolder());
        const int port = FreeUdpPorts(1).front();
        for (int i = 0; i < count; ++i) {
            std::string peers;
            for (int j = 0; j < count; ++j) {
                if (j == i) continue;
                if (!peers.empty()) peers += ",";
                peers += "127.0.0." + std::to_string(j + 2);
            }
            const std::string script = i == 0 ? NetworkGameScript(nullptr, kStart, kStart + ticks)
                                              : NetworkGameScript(joiners[i - 1], 0, kStart + ticks, kStart);
            programs.Start(
                GamePrograms::NetworkSettings("127.0.0." + std::to_string(i + 2), peers, port, "real"),
                script);
        }
        programs.WaitAll((kStart + ticks) / 60 + 60);
        frames = FileLines(programs.Log(0)).size();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["lone_frames"] = static_cast<double>(lone);
    state.counters["ratio"] = lone != 0 ? static_cast<double>(frames) / static_cast<double>(lone) : 0;
    // The frames the timer allows at game speed 4 in the same time.
    state.counters["of_timer"] = static_cast<double>(frames) / (ticks / 4.0);
}
BENCHMARK(NetworkGame)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

void IdleJoinDialog(benchmark::State& state) {
    const int ticks = PlaySeconds() * 60;
    double share = 0;
    for (auto _ : state) {
        GamePrograms programs(BuildFolder());
        const int port = FreeUdpPorts(1).front();
        // Into the join dialog, where the program waits for games that never come.
        const std::string script =
            "101 click left 160 75\n201 click left 160 65\n" + std::to_string(201 + ticks) + " quit\n";
        programs.Start(GamePrograms::NetworkSettings("127.0.0.2", "127.0.0.3", port, "real"), script);
        programs.WaitAll(ticks / 60 + 60);
        share = programs.CpuSeconds(0) / ((201.0 + ticks) / 60.0);
    }
    state.counters["cpu_share"] = share;
}
BENCHMARK(IdleJoinDialog)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
