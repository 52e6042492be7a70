// Network games of separate headless game programs on the real clock, against one program that plays
// alone at the same speed (the baseline, measured in the same run): two and four programs at the default
// game speed (4: 15 frames a second) and at the fastest (0: no wait between frames). Every pace is the
// host's frames a second from its first game frame on (the start-up, the setup dialogs and the
// scenario's loading do not count). The counter `ratio` is the network game's pace over the lone
// program's; `of_timer` (speed 4) the network game's over the frames the timer allows, with the goal
// at least 0.95; at the fastest speed four programs also play a game of two just before and one just
// after in the same run, and `of_two` is the four's pace over the mean of the two's (goal at least
// 0.5), so that a load on the machine that rises or falls during the run weighs on both sides alike.
// Beside it, `bare_of_two` is the same ratio for bare processes that do nothing but what the lockstep
// does on the network at that speed (every round a datagram to each other one, then a wait until each
// other one is at most one round behind), measured right after: what this machine allows at that
// moment, whatever the game computes. From the host's check log, as its
// game ended: `resends` (packets sent again), `failures` (connection failures), `lost` (players
// dropped after their silence), all with the goal 0 on loopback, and `lead` (the frame lead, goal 2);
// `host_cpu` is the host's processor time over the time it ran (a host held back by its peers waits).
// A benchmark whose game did not run (no game frame logged) fails. A program idling in the join dialog
// reports its share of one processor (`cpu_share`, start-up excluded; the goal is below 0.05).
// KORVALD_NET_BENCH_SECONDS sets the seconds of play (default 20).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/interface/game_pace.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/link_relay.h"

namespace {

// The build folder: the benchmark program's own.
std::string BuildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

int PlaySeconds() {
    const char* seconds = std::getenv("KORVALD_NET_BENCH_SECONDS");
    return seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 20;
}

constexpr int kStart = 2000;  // ticks: every joiner has joined by then (a joiner tries twice)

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

// The pace of a lone program from its first frame, playing for the given ticks.
GamePace LonePace(int ticks, int speed) {
    GamePrograms programs(BuildFolder());
    // Five steps up reach a new campaign; the side's choice follows.
    const int quit = 90 + ticks + static_cast<int>(kLogoTicks);
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n" +
        std::to_string(90 + ticks) + " quit\n");
    programs.Start({"KORVALD_CLOCK=real"}, script, speed);
    const GamePace pace = WatchGamePace(programs.Log(0), WatchEnd(quit));
    programs.WaitAll(ticks / 60 + 60);
    return pace;
}

struct NetworkRun {
    GamePace pace;
    NetworkNumbers numbers;
    double host_cpu = 0;  // the host's processor seconds over the seconds it ran
};

// A network game of `count` programs at `speed`, played for the given ticks after the host's start.
NetworkRun PlayNetworkGame(int count, int speed, int ticks) {
    const char* const joiners[] = {"two", "tri", "for"};
    GamePrograms programs(BuildFolder());
    const int port = FreeUdpPorts(1).front();
    const int quit = kStart + ticks;
    const auto end = WatchEnd(quit);
    for (int i = 0; i < count; ++i) {
        std::string peers;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            if (!peers.empty()) peers += ",";
            peers += "127.0.0." + std::to_string(j + 2);
        }
        const std::string script = i == 0 ? NetworkGameScript(nullptr, kStart, quit)
                                          : NetworkGameScript(joiners[i - 1], 0, quit, kStart);
        programs.Start(GamePrograms::NetworkSettings("127.0.0." + std::to_string(i + 2), peers, port, "real"),
                       script, speed);
    }
    NetworkRun run;
    run.pace = WatchGamePace(programs.Log(0), end);
    programs.WaitAll(quit / 60 + 60);
    run.host_cpu = programs.CpuSeconds(0) / (quit / 60.0);
    run.numbers = ReadNetworkLine(programs.Log(0));
    return run;
}

// The lines of a player who keeps giving orders from `from` until `until`: every two seconds a band over
// the view selects its forces and a click sends them to a corner of the view, the two corners in turn.
std::string MovingOrders(int from, int until) {
    std::string lines;
    bool far_corner = false;
    for (int t = from; t + 30 < until; t += 120, far_corner = !far_corner) {
        const std::string at = std::to_string(t);
        lines += at + " press left 4 12\n" + std::to_string(t + 5) + " move 120 100\n" +
                 std::to_string(t + 10) + " move 236 196\n" + std::to_string(t + 15) +
                 " release left 236 196\n" + std::to_string(t + 25) +
                 (far_corner ? " click left 220 180\n" : " click left 24 20\n");
    }
    return lines;
}

// A network game of `count` programs at the default speed with every player giving orders all along
// (select and move), every line between two of them through a relay (on real time) that carries it as
// `conditions` say, played for the given ticks after the host's start.
NetworkRun PlayRelayedGame(int count, const LineConditions& conditions, int ticks) {
    const char* const joiners[] = {"two", "tri", "for"};
    GamePrograms programs(BuildFolder());
    const int port = FreeUdpPorts(1).front();
    const int quit = kStart + ticks;
    const auto end = WatchEnd(quit);
    std::vector<std::string> addresses, faces;
    for (int i = 0; i < count; ++i) {
        addresses.push_back("127.0.0." + std::to_string(i + 2));
        faces.push_back("127.0.1." + std::to_string(i + 2));
    }
    LinkRelay relay(addresses, faces, port, "", conditions, 1);
    for (int i = 0; i < count; ++i) {
        const std::string peers = RelayPeersOf(faces, static_cast<size_t>(i));
        const std::string script =
            MultiplayerMenuScript() +
            NetworkSetupScript(i == 0 ? nullptr : joiners[i - 1], 201, kStart, kStart) +
            MovingOrders(kStart + 200, quit) + std::to_string(quit) + " quit\n";
        programs.Start(GamePrograms::NetworkSettings(addresses[static_cast<size_t>(i)], peers, port, "real"),
                       script, 4);
    }
    NetworkRun run;
    run.pace = WatchGamePace(programs.Log(0), end);
    programs.WaitAll(quit / 60 + 60);
    run.host_cpu = programs.CpuSeconds(0) / (quit / 60.0);
    run.numbers = ReadNetworkLine(programs.Log(0));
    return run;
}

// One of `count` bare lockstep processes on the given loopback ports, from `start` to `end`: each round
// it sends its round number to every other one and waits (asleep on its socket) until every other one
// has reached at least the round before; a wait that hears nothing for 10 ms sends its round again.
// Returns the rounds played.
int BareLockstepMember(int index, const std::vector<uint16_t>& ports,
                       std::chrono::steady_clock::time_point start,
                       std::chrono::steady_clock::time_point end) {
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(ports.size());
    const auto address = [](uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    };
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const sockaddr_in own = address(ports[static_cast<size_t>(index)]);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) return 0;
    std::vector<int> heard(static_cast<size_t>(count), -1);
    const auto send_round = [&](int round) {
        for (int peer = 0; peer < count; ++peer) {
            if (peer == index) continue;
            const sockaddr_in to = address(ports[static_cast<size_t>(peer)]);
            ::sendto(fd, &round, sizeof round, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    };
    const auto behind = [&](int round) {
        for (int peer = 0; peer < count; ++peer) {
            if (peer != index && heard[static_cast<size_t>(peer)] < round - 1) return true;
        }
        return false;
    };
    std::this_thread::sleep_until(start);
    int round = 0;
    while (Clock::now() < end) {
        send_round(round);
        for (;;) {
            int got = 0;
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            while (::recvfrom(fd, &got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &from_size) ==
                   sizeof got) {
                const auto peer = std::find(ports.begin(), ports.end(), ntohs(from.sin_port));
                if (peer != ports.end()) {
                    int& last = heard[static_cast<size_t>(peer - ports.begin())];
                    last = std::max(last, got);
                }
                from_size = sizeof from;
            }
            if (!behind(round) || Clock::now() >= end) break;
            pollfd watch{fd, POLLIN, 0};
            if (::poll(&watch, 1, 10) == 0) send_round(round);
        }
        ++round;
    }
    ::close(fd);
    return round;
}

// The rounds a second of `count` bare lockstep processes (above) over the given seconds, or 0 when
// one could not run.
double BareLockstepPace(int count, double seconds) {
    using Clock = std::chrono::steady_clock;
    const std::vector<uint16_t> ports = FreeUdpPorts(count);
    // Every member has bound its port by the start.
    const auto start = Clock::now() + std::chrono::milliseconds(300);
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::pair<pid_t, int>> members;
    for (int i = 0; i < count; ++i) {
        int result[2];
        if (::pipe(result) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(result[0]);
            const int rounds = BareLockstepMember(i, ports, start, end);
            const bool written = ::write(result[1], &rounds, sizeof rounds) == sizeof rounds;
            ::_exit(written ? 0 : 1);
        }
        ::close(result[1]);
        members.emplace_back(pid, result[0]);
    }
    int fewest = static_cast<int>(members.size()) == count ? -1 : 0;
    for (const auto& [pid, result] : members) {
        int rounds = 0;
        if (pid < 0 || ::read(result, &rounds, sizeof rounds) != sizeof rounds) rounds = 0;
        ::close(result);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        fewest = fewest < 0 ? rounds : std::min(fewest, rounds);
    }
    return fewest > 0 ? fewest / seconds : 0;
}

void NetworkGame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int speed = static_cast<int>(state.range(1));
    const int ticks = PlaySeconds() * 60;
    const bool against_two = speed == 0 && count > 2;
    GamePace lone;
    NetworkRun run, two_before, two_after;
    double bare_two = 0, bare_more = 0;
    for (auto _ : state) {
        lone = LonePace(ticks, speed);
        if (against_two) two_before = PlayNetworkGame(2, speed, ticks);
        run = PlayNetworkGame(count, speed, ticks);
        if (against_two) {
            two_after = PlayNetworkGame(2, speed, ticks);
            constexpr double kBareSeconds = 3;
            bare_two = BareLockstepPace(2, kBareSeconds);
            bare_more = BareLockstepPace(count, kBareSeconds);
        }
    }
    if (lone.FramesPerSecond() == 0 || run.pace.FramesPerSecond() == 0 ||
        (against_two && (two_before.pace.FramesPerSecond() == 0 || two_after.pace.FramesPerSecond() == 0))) {
        state.SkipWithError("a game did not run: no game frames were logged");
        return;
    }
    if (against_two && (bare_two == 0 || bare_more == 0)) {
        state.SkipWithError("a bare lockstep did not run");
        return;
    }
    state.counters["frames"] = static_cast<double>(run.pace.frames - run.pace.first_frames);
    state.counters["frames_per_second"] = run.pace.FramesPerSecond();
    state.counters["lone_per_second"] = lone.FramesPerSecond();
    state.counters["ratio"] = run.pace.FramesPerSecond() / lone.FramesPerSecond();
    if (speed > 0) state.counters["of_timer"] = run.pace.OfTimer(speed);
    if (against_two) {
        const double two = (two_before.pace.FramesPerSecond() + two_after.pace.FramesPerSecond()) / 2;
        state.counters["two_per_second"] = two;
        state.counters["of_two"] = run.pace.FramesPerSecond() / two;
        state.counters["bare_per_second"] = bare_more;
        state.counters["bare_two_per_second"] = bare_two;
        state.counters["bare_of_two"] = bare_more / bare_two;
    }
    state.counters["host_cpu"] = run.host_cpu;
    state.counters["resends"] = run.numbers.resends;
    state.counters["failures"] = run.numbers.failures;
    state.counters["lost"] = run.numbers.lost;
    state.counters["lead"] = run.numbers.lead;
}
BENCHMARK(NetworkGame)
    ->ArgNames({"programs", "speed"})
    ->Args({2, 4})
    ->Args({4, 4})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Network games over far links with orders flowing, against the same game over a clean link (the relay
// passing every datagram at once) in the same run: two and four programs over (b) 100 ms there and
// back, give or take 10 ms, losing 2 %, and (c) 250 ms, give or take 25 ms, losing 5 %. `of_timer` is
// the far game's frames over the frames the timer allows (goal at least 0.95 for b), `clean_of_timer`
// the clean game's, `ratio` the far game's pace over the clean one's, `lead` the far game's frame lead
// as it ended (the host's, from the round trip it measured with the orders' packets).
// The argument `link` is 2 for (b) and 3 for (c).
void NetworkGameOverFarLink(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool far = state.range(1) == 3;
    const LineConditions link = far ? LineConditions{125, 12, 5, 0, 0} : LineConditions{50, 5, 2, 0, 0};
    const int ticks = PlaySeconds() * 60;
    NetworkRun clean, relayed;
    for (auto _ : state) {
        clean = PlayRelayedGame(count, LineConditions{}, ticks);
        relayed = PlayRelayedGame(count, link, ticks);
    }
    if (clean.pace.FramesPerSecond() == 0 || relayed.pace.FramesPerSecond() == 0) {
        state.SkipWithError("a game did not run: no game frames were logged");
        return;
    }
    state.counters["frames"] = static_cast<double>(relayed.pace.frames - relayed.pace.first_frames);
    state.counters["of_timer"] = relayed.pace.OfTimer(4);
    state.counters["clean_of_timer"] = clean.pace.OfTimer(4);
    state.counters["ratio"] = relayed.pace.FramesPerSecond() / clean.pace.FramesPerSecond();
    state.counters["lead"] = relayed.numbers.lead;
    state.counters["clean_lead"] = clean.numbers.lead;
    state.counters["resends"] = relayed.numbers.resends;
    state.counters["lost"] = relayed.numbers.lost;
}
BENCHMARK(NetworkGameOverFarLink)
    ->ArgNames({"programs", "link"})
    ->Args({2, 2})
    ->Args({4, 2})
    ->Args({2, 3})
    ->Args({4, 3})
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
