// Serial games of separate headless game programs on the real clock. `SerialCableGame`: two programs
// on a cable of pseudo-terminals at the default game speed (4: 15 frames a second), against one program
// that plays alone (the baseline, measured in the same run). Every pace is frames a second from the
// first game frame on (the start-up, the handshake, the setup dialogs and the scenario's loading do not
// count), of the slower of the two; `ratio` is the serial game's pace over the lone program's,
// `of_timer` over the frames the timer allows (the goal is at least 0.95), and `lead` the frame lead
// the game ended with (from the check log). A game that did not run (no game frame logged) fails.
// KORVALD_SERIAL_BENCH_SECONDS sets the seconds of play (default 60). `ModemCall`: one call between two
// emulated modems on the virtual clock (init, dial, answer, data, hang-up) against a copy of the same
// bytes; the goal is a call well under a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/interface/game_pace.h"
#include "net/serial_link.h"
#include "platform/hayes_modem.h"
#include "platform/serial_port.h"
#include "platform/settings.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/pty_cable.h"
#include "tests/support/tick_clock.h"

namespace {

std::string BuildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

int PlaySeconds() {
    const char* seconds = std::getenv("KORVALD_SERIAL_BENCH_SECONDS");
    return seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 60;
}

constexpr int kStart = 900;  // ticks: the handshake and the joiner's options are through by then
constexpr const char* kSerialSettings = "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n";

GamePace LonePace(int ticks) {
    GamePrograms programs(BuildFolder());
    const int quit = 90 + ticks + static_cast<int>(kLogoTicks);
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n" +
        std::to_string(90 + ticks) + " quit\n");
    programs.Start({"KORVALD_CLOCK=real"}, script);
    const GamePace pace = WatchGamePace(programs.Log(0), WatchEnd(quit));
    programs.WaitAll(ticks / 60 + 60);
    return pace;
}

// The frame lead of the serial line a check log ends with ("serial lead L ..."), -1 without one.
int SerialLead(const std::string& log) {
    int lead = -1;
    for (const std::string& line : FileLines(log)) {
        if (line.rfind("serial lead ", 0) == 0) lead = std::atoi(line.c_str() + 12);
    }
    return lead;
}

void SerialCableGame(benchmark::State& state) {
    const int ticks = PlaySeconds() * 60;
    GamePace lone, slower;
    int lead = -1;
    for (auto _ : state) {
        lone = LonePace(ticks);
        char pattern[] = "/tmp/korvald_cable_bench_XXXXXX";
        const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
        PtyCable cable(dir + "/line0", dir + "/line1");
        GamePrograms programs(BuildFolder());
        // From the main menu to Null Modem; the second machine chooses it a little after the first,
        // inside the first one's listening time, and joins; the host starts the game.
        const auto script = [](int late) {
            return "101 key up\n103 key up\n105 key up\n107 key enter\n201 click left 160 54\n" +
                   std::to_string(301 + late) + " click left 160 68\n" + std::to_string(kStart) +
                   " click left 103 135\n" + std::to_string(kStart + 30) + " key enter\n" +
                   std::to_string(kStart + PlaySeconds() * 60) + " quit\n";
        };
        const auto end = WatchEnd(kStart + ticks);
        for (int i = 0; i < 2; ++i)
            programs.Start({"KORVALD_CLOCK=real", "KORVALD_COM2=pty:" + dir + "/line" + std::to_string(i)},
                           script(i == 0 ? 0 : 40), "GAME.122", {}, kSerialSettings);
        GamePace paces[2];
        std::thread other([&] { paces[1] = WatchGamePace(programs.Log(1), end); });
        paces[0] = WatchGamePace(programs.Log(0), end);
        other.join();
        programs.WaitAll((kStart + ticks) / 60 + 60);
        slower = paces[0].FramesPerSecond() < paces[1].FramesPerSecond() ? paces[0] : paces[1];
        lead = SerialLead(programs.Log(0));
        std::filesystem::remove_all(dir);
    }
    if (lone.FramesPerSecond() == 0 || slower.FramesPerSecond() == 0) {
        state.SkipWithError("a game did not run: no game frames were logged");
        return;
    }
    state.counters["frames"] = static_cast<double>(slower.frames - slower.first_frames);
    state.counters["frames_per_second"] = slower.FramesPerSecond();
    state.counters["lone_per_second"] = lone.FramesPerSecond();
    state.counters["ratio"] = slower.FramesPerSecond() / lone.FramesPerSecond();
    state.counters["of_timer"] = slower.OfTimer(4);
    state.counters["lead"] = lead;
}
BENCHMARK(SerialCableGame)->Iterations(1)->Unit(benchmark::kSecond);

// Answers by hand when the answering modem rings.
class HandAnswer : public ModemWaitBox {
  public:
    explicit HandAnswer(platform::SerialPort* port) : port_(port) {}
    void Show(int, bool, bool) override {}
    uint16_t Poll() override {
        char chunk[256];
        const int32_t got = port_->Read(chunk, sizeof chunk);
        heard_.append(chunk, static_cast<size_t>(got));
        if (!answered_ && heard_.find("RING") != std::string::npos) {
            port_->Write("ATA\r", 4);
            answered_ = true;
        }
        return 0;
    }
    void Remove() override {}

  private:
    platform::SerialPort* port_;
    std::string heard_;
    bool answered_ = false;
};

void ModemCall(benchmark::State& state) {
    VirtualTicks ticks;
    double call_seconds = 0;
    const std::string bytes(4096, 'x');
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        platform::SetSetting("COM1", "modem");
        platform::SetSetting("COM2", "modem:0");
        SerialLink caller(16, 16, 202, 0x1234), answerer(16, 16, 202, 0x1234);
        caller.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1);
        answerer.SerialLinkOpen(0x2F8, 3, 9600, 'N', 8, 1);
        caller.ModemInit("ATZ", false);
        answerer.ModemInit("ATZ", false);
        HandAnswer hand(answerer.Port());
        caller.SetModemWaitBox(&hand);
        const std::string number = "127.0.0.1:" + std::to_string(answerer.Port()->Modem()->ListenPort());
        benchmark::DoNotOptimize(caller.ModemDial(number.c_str(), 0, false));
        caller.ModemHangUp();
        caller.SetModemWaitBox(nullptr);
        caller.SerialLinkClose();
        answerer.SerialLinkClose();
        call_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    platform::SetSetting("COM1", "");
    platform::SetSetting("COM2", "");
    // The baseline: the same time spent copying the bytes a call would carry.
    const auto begin = std::chrono::steady_clock::now();
    std::string copy;
    for (int i = 0; i < 1000; ++i) {
        copy = bytes;
        benchmark::DoNotOptimize(copy.data());
    }
    const double copy_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["call_seconds"] = call_seconds;
    state.counters["ratio"] = copy_seconds > 0 ? call_seconds / copy_seconds : 0;
}
BENCHMARK(ModemCall)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
