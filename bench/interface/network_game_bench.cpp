// Network games of separate headless game programs on the real clock, against the frames one program
// plays alone in the same time at the same speed (the baseline, measured in the same run): two and four
// programs at the default game speed (4: 15 frames a second) and at the fastest (0: no wait between
// frames). The counter `ratio` is the network game's frames over the lone program's, `of_timer` (speed
// 4) over the frames the timer allows (both count the scenario's loading after the start); the goal is
// at least 0.95. From the host's check log, as its game ended: `resends` (packets sent again),
// `failures` (connection failures), `lost` (players dropped after their silence), all with the goal 0
// on loopback, and `lead` (the frame lead, goal 2). A program idling in the join dialog reports its
// share of one processor (`cpu_share`, start-up excluded; the goal is below 0.05).
// KORVALD_NET_BENCH_SECONDS sets the seconds of play (default 20).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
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

// The numbers of the host's network line ("network lead L resends R failures F lost P").
struct NetworkNumbers {
    int lead = -1, resends = -1, failures = -1, lost = -1;
};
NetworkNumbers ReadNetworkLine(const std::string& log) {
    NetworkNumbers n;
    for (const std::string& line : FileLines(log)) {
        if (line.rfind("network ", 0) == 0)
            std::sscanf(line.c_str(), "network lead %d resends %d failures %d lost %d", &n.lead, &n.resends,
                        &n.failures, &n.lost);
    }
    return n;
}

// Frames a lone program plays from its start of play for the given ticks.
size_t LoneFrames(int ticks, int speed) {
    GamePrograms programs(BuildFolder());
    // Five steps up reach a new campaign; the side's choice follows.
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n" +
        std::to_string(90 + ticks) + " quit\n");
    programs.Start({"KORVALD_CLOCK=real"}, script, speed);
    programs.WaitAll(ticks / 60 + 60);
    return FrameLines(programs.Log(0)).size();
}

void NetworkGame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int speed = static_cast<int>(state.range(1));
    NetworkNumbers numbers;
    const int ticks = PlaySeconds() * 60;
    const char* const joiners[] = {"two", "tri", "for"};
    size_t frames = 0, lone = 0;
    for (auto _ : state) {
        lone = LoneFrames(ticks, speed);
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
                script, speed);
        }
        programs.WaitAll((kStart + ticks) / 60 + 60);
        frames = FrameLines(programs.Log(0)).size();
        numbers = ReadNetworkLine(programs.Log(0));
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["lone_frames"] = static_cast<double>(lone);
    state.counters["ratio"] = lone != 0 ? static_cast<double>(frames) / static_cast<double>(lone) : 0;
    // The frames the timer allows at the game speed in the same time.
    if (speed > 0)
        state.counters["of_timer"] = static_cast<double>(frames) / (ticks / static_cast<double>(speed));
    state.counters["resends"] = numbers.resends;
    state.counters["failures"] = numbers.failures;
    state.counters["lost"] = numbers.lost;
    state.counters["lead"] = numbers.lead;
}
BENCHMARK(NetworkGame)
    ->ArgNames({"programs", "speed"})
    ->Args({2, 4})
    ->Args({4, 4})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The processor time of a program that opens the join dialog and idles there for `ticks`, less that of
// one that leaves at the game-type dialog (its start-up), over the seconds in the dialog.
void IdleJoinDialog(benchmark::State& state) {
    const int ticks = PlaySeconds() * 60;
    constexpr int kDialogOpen = 201;
    double share = 0;
    for (auto _ : state) {
        GamePrograms programs(BuildFolder());
        const int port = FreeUdpPorts(1).front();
        const auto settings = GamePrograms::NetworkSettings("127.0.0.2", "127.0.0.3", port, "real");
        // Into the join dialog (the network game of the game-type dialog), where the program waits for
        // games that never come; then a program that only starts.
        programs.Start(settings, MultiplayerMenuScript() + std::to_string(kDialogOpen) +
                                     " click left 160 65\n" + std::to_string(kDialogOpen + ticks) +
                                     " quit\n");
        programs.WaitAll(ticks / 60 + 60);
        programs.Start(settings, MultiplayerMenuScript() + std::to_string(kDialogOpen) + " quit\n");
        programs.WaitAll(60);
        share = (programs.CpuSeconds(0) - programs.CpuSeconds(1)) / (ticks / 60.0);
    }
    state.counters["cpu_share"] = share;
}
BENCHMARK(IdleJoinDialog)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
