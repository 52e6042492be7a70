// Serial games of separate headless game programs on the real clock. `SerialCableGame`: two programs
// on a cable of pseudo-terminals at the default game speed (4: 15 frames a second), against the frames
// one program plays alone in the same time (the baseline, measured in the same run); `ratio` is the
// serial game's frames over the lone program's, `of_timer` over the frames the timer allows (both
// count the scenario's loading after the start); the goal is at least 0.95. KORVALD_SERIAL_BENCH_SECONDS
// sets the seconds of play (default 60). `ModemCall`: one call between two emulated modems on the
// virtual clock (init, dial, answer, data, hang-up) against a copy of the same bytes; the goal is a
// call well under a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

size_t LoneFrames(int ticks) {
    GamePrograms programs(BuildFolder());
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
        "90 click left 80 100\n" +
        std::to_string(90 + ticks) + " quit\n");
    programs.Start({"KORVALD_CLOCK=real"}, script);
    programs.WaitAll(ticks / 60 + 60);
    return FileLines(programs.Log(0)).size();
}

void SerialCableGame(benchmark::State& state) {
    const int ticks = PlaySeconds() * 60;
    size_t frames = 0, lone = 0;
    for (auto _ : state) {
        lone = LoneFrames(ticks);
        char pattern[] = "/tmp/korvald_cable_bench_XXXXXX";
        const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
        PtyCable cable(dir + "/line0", dir + "/line1");
        GamePrograms programs(BuildFolder());
        const std::string script =
            "101 key up\n103 key up\n105 key up\n107 key enter\n201 click left 160 54\n"
            "301 click left 160 68\n" +
            std::to_string(kStart) + " click left 103 135\n" + std::to_string(kStart + ticks) + " quit\n";
        for (int i = 0; i < 2; ++i)
            programs.Start({"KORVALD_CLOCK=real", "KORVALD_COM2=pty:" + dir + "/line" + std::to_string(i)},
                           script, "GAME.122", {}, kSerialSettings);
        programs.WaitAll((kStart + ticks) / 60 + 60);
        frames = std::min(FileLines(programs.Log(0)).size(), FileLines(programs.Log(1)).size());
        std::filesystem::remove_all(dir);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["lone_frames"] = static_cast<double>(lone);
    state.counters["ratio"] = lone != 0 ? static_cast<double>(frames) / static_cast<double>(lone) : 0;
    state.counters["of_timer"] = static_cast<double>(frames) / (ticks / 4.0);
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
