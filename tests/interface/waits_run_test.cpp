#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/sanitized_build.h"

// The screens that wait, for time, a sound, a movie, a key or the other machine, as a player meets
// them: headless on the virtual clock, each program comes to the screen that follows the wait at its
// tick, and one sent SIGTERM during the wait ends at once with exit code 0, as from any other screen.
// The programs stand still at held captures of their scripts (GamePrograms::held_captures): there the
// test takes the picture shown and sends the signal.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr const char* kSerialSettings = "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n";

// A new campaign from the title (ticks from the program's start, its logo included): up from the
// first button wraps to the last, five steps up reach "Start New Game"; then the first side.
constexpr const char* kFirstMission =
    "66 key up\n68 key up\n70 key up\n72 key up\n74 key up\n76 key enter\n126 click left 80 100\n";

struct Area {
    int x, y, width, height;
};

// The colour numbers of a picture's area (a palette's fade or cycle leaves them as they are).
std::vector<uint8_t> AreaOf(const std::string& png, const Area& area) {
    platform::IndexedImage image;
    std::vector<uint8_t> pixels;
    if (!platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image)) return pixels;
    for (int y = area.y; y < area.y + area.height && y < image.height; ++y) {
        const auto row = image.pixels.begin() + static_cast<long>(y) * image.width;
        pixels.insert(pixels.end(), row + area.x, row + std::min(area.x + area.width, image.width));
    }
    return pixels;
}

struct WaitingScreen {
    const char* name;
    std::string script;  // to the wait and on, without captures and the quit
    bool sound;          // the settings file's digital sound on
    int game_speed;      // -1 as the settings file has it
    std::vector<std::string> settings;
    std::string settings_file_tail;
    int during;  // a tick in the wait
    int before;  // the last moments of the wait, and the first of the screen after it
    int after;
    int steady;  // the screen after the wait, as it stays a while
    Area area;   // where the screen after the wait shows
    // The other machine, when the wait is for one: its script (to the quit), and its settings. The two
    // share a clock. In the settings "@PORT" stands for a TCP port and "@UDP" for a UDP port of the
    // run's own, "@CLOCK" for the run's clock.
    std::string partner_script = "";
    std::vector<std::string> partner_settings = {};
};

struct Outcome {
    bool held_before = false, held_after = false, held_during = false;
    std::string before, after, steady;
    int code = -1, code_signalled = -1;
    double seconds = -1;  // from the release of the signalled program to its end
    std::string output, output_signalled;
};

// The script's lines with `more`, in the order of their ticks, and the quit.
std::string WithQuit(const std::string& script, const std::vector<std::pair<int, std::string>>& more,
                     int quit) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            lines.push_back({std::stoi(line.substr(0, space)), line.substr(space + 1)});
    }
    lines.insert(lines.end(), more.begin(), more.end());
    lines.push_back({quit, "quit"});
    return OrderedScript(lines);
}

// Two programs of the screen: the first is held at the last moments of the wait and at the first of
// the screen after it, the second is held in the wait, sent SIGTERM there and let go on.
Outcome Play(const WaitingScreen& screen) {
    Outcome outcome;
    GamePrograms programs(kBuild);
    programs.with_sound = screen.sound;
    const int quit = screen.steady + 50;
    // Each run ports and a clock of its own: two programs given one TCP port would be each other's
    // cable, and the two runs of a network game would hear each other.
    const std::vector<uint16_t> tcp = FreeTcpPorts(2), udp = FreeUdpPorts(2);
    const bool partnered = !screen.partner_script.empty();
    const std::string clocks[2] = {partnered ? programs.SharedClock(2) : "virtual",
                                   partnered ? programs.SharedClock(2) : "virtual"};
    const auto settings = [&](int i, std::vector<std::string> given) {
        const auto run = static_cast<size_t>(i);
        for (std::string& setting : given) {
            for (const auto& [name, value] :
                 {std::pair<std::string, std::string>{"@PORT", std::to_string(tcp[run])},
                  {"@UDP", std::to_string(udp[run])},
                  {"@CLOCK", clocks[run]}}) {
                const size_t at = setting.find(name);
                if (at != std::string::npos) setting.replace(at, name.size(), value);
            }
        }
        return given;
    };
    const auto start_partner = [&](int i) {
        if (partnered)
            programs.Start(settings(i, screen.partner_settings), WithQuit(screen.partner_script, {}, quit),
                           "GAME.122", {}, screen.settings_file_tail, screen.game_speed);
    };
    // A program being copied into its folder cannot be started while another thread starts one (the
    // child would hold the copy open): the screens' threads start theirs one after the other.
    static std::mutex starting;
    std::unique_lock start_lock(starting);
    const std::string first_folder = programs.NextFolder();
    const std::string before = first_folder + "/before.png", after = first_folder + "/after.png",
                      steady = first_folder + "/steady.png";
    programs.held_captures = {before, after};
    const int first = programs.Start(settings(0, screen.settings),
                                     WithQuit(screen.script,
                                              {{screen.before, "capture " + before},
                                               {screen.after, "capture " + after},
                                               {screen.steady, "capture " + steady}},
                                              quit),
                                     "GAME.122", {}, screen.settings_file_tail, screen.game_speed);
    programs.held_captures.clear();
    start_partner(0);
    const std::string during = programs.NextFolder() + "/during.png";
    programs.held_captures = {during};
    const int second = programs.Start(settings(1, screen.settings),
                                      WithQuit(screen.script, {{screen.during, "capture " + during}}, quit),
                                      "GAME.122", {}, screen.settings_file_tail, screen.game_speed);
    programs.held_captures.clear();
    start_partner(1);
    start_lock.unlock();

    constexpr double kHoldSeconds = 120;
    outcome.held_before = programs.WaitUntilHeld(first, before, kHoldSeconds);
    if (outcome.held_before) outcome.before = programs.Release(first, before);
    outcome.held_after = outcome.held_before && programs.WaitUntilHeld(first, after, kHoldSeconds);
    if (outcome.held_after) outcome.after = programs.Release(first, after);

    outcome.held_during = programs.WaitUntilHeld(second, during, kHoldSeconds);
    if (outcome.held_during) {
        programs.Signal(second, SIGTERM);
        // The signal is heard while the program stands at its capture; it acts once the wait goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto released = std::chrono::steady_clock::now();
        programs.Release(second, during);
        if (programs.WaitFor(second, 30))
            outcome.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
    }
    programs.WaitAll(120);
    outcome.code = programs.Code(first);
    outcome.code_signalled = programs.Code(second);
    outcome.steady = ReadTextFile(steady);
    outcome.output = programs.Output(first);
    outcome.output_signalled = programs.Output(second);
    return outcome;
}

// The keys of `digits` a tick apart from `tick`, then Enter.
std::string Digits(int tick, const std::string& digits) {
    std::string lines;
    for (const char c : digits) lines += std::to_string(tick++) + " key " + c + "\n";
    return lines + std::to_string(tick) + " key enter\n";
}

TEST(WaitsRunTest, EveryWaitComesToTheNextScreenAtItsTickAndEndsAtOnceOnSigterm) {
    const std::vector<WaitingScreen> screens = {
        // Options, Abort, "To Menu": the music fades and the exit speech is said (with sound on), some
        // 80 ticks from the click at 1376; the main menu follows once it has ended.
        {"exit speech",
         std::string(kFirstMission) + "1236 key escape\n1296 click left 160 118\n1376 click left 103 124\n",
         true,
         -1,
         {},
         "",
         1420,
         1450,
         1520,
         1700,
         {100, 40, 120, 90}},
        // The first mission's movies end at tick 376, when the battle's screen fades in.
        {"movie", kFirstMission, false, -1, {}, "", 300, 366, 384, 450, {0, 0, 80, 8}},
        // The mission won at its frame 60 (game speed 1): the score screen counts, its credits last, to
        // tick 1910.
        {"score count",
         kFirstMission,
         false,
         1,
         {"KORVALD_MISSION_RESULT=win 60"},
         "",
         1400,
         1890,
         1920,
         2300,
         {180, 165, 130, 30}},
        // "There are no saved missions." until Enter at tick 200, then the main menu.
        {"message box",
         "100 click left 160 69\n200 key enter\n",
         false,
         -1,
         {},
         "",
         150,
         198,
         206,
         300,
         {60, 60, 200, 80}},
        // A lone Null Modem from tick 301: the handshake listens 80 ticks, sends and listens 80 more and
        // waits 3600 for an answer: "The other machine does not answer." at tick 4064.
        {"null-modem handshake",
         SerialMenuScript(68),
         false,
         -1,
         {"KORVALD_COM2=tcp:@PORT"},
         kSerialSettings,
         2000,
         4040,
         4080,
         4150,
         {96, 64, 128, 72}},
        // A call to a number nobody has, dialled at tick 1008: the modem's carrier wait of 50 s runs out
        // with "No carrier." at tick 4080.
        {"modem call",
         SerialMenuScript(46) + Digits(1001, "5551234"),
         false,
         -1,
         {"KORVALD_COM2=modem"},
         kSerialSettings,
         2500,
         4060,
         4100,
         4200,
         {96, 64, 128, 72}},
        // A joiner accepted into the host's game waits in the join dialog for the host's start, given at
        // tick 2000: the dialog closes after the start's settling time, and the battle shows at tick 2095.
        {"network join",
         MultiplayerMenuScript() + NetworkSetupScript("two", 201, 0, 1000),
         false,
         -1,
         {"KORVALD_CLOCK=@CLOCK", "KORVALD_IPX_ADDRESS=127.0.0.3", "KORVALD_IPX_PEERS=127.0.0.2",
          "KORVALD_IPX_PORTS=@UDP"},
         "",
         1500,
         2060,
         2110,
         2200,
         {0, 0, 80, 8},
         MultiplayerMenuScript() + NetworkSetupScript(nullptr, 201, 2000, 0),
         {"KORVALD_CLOCK=@CLOCK", "KORVALD_IPX_ADDRESS=127.0.0.2", "KORVALD_IPX_PEERS=127.0.0.3",
          "KORVALD_IPX_PORTS=@UDP"}},
    };
    std::vector<Outcome> outcomes(screens.size());
    std::vector<std::thread> plays;
    std::counting_semaphore<2> at_once(2);  // two screens, four programs, at once
    for (size_t i = 0; i < screens.size(); ++i) {
        plays.emplace_back([&, i] {
            at_once.acquire();
            outcomes[i] = Play(screens[i]);
            at_once.release();
        });
    }
    for (std::thread& play : plays) play.join();

    for (size_t i = 0; i < screens.size(); ++i) {
        const WaitingScreen& screen = screens[i];
        const Outcome& outcome = outcomes[i];
        SCOPED_TRACE(screen.name);
        EXPECT_TRUE(outcome.held_before) << "the program did not come to tick " << screen.before << "\n"
                                         << outcome.output;
        EXPECT_TRUE(outcome.held_after) << "the program did not come to tick " << screen.after << "\n"
                                        << outcome.output;
        EXPECT_EQ(outcome.code, 0) << outcome.output;
        const std::vector<uint8_t> next = AreaOf(outcome.steady, screen.area);
        EXPECT_FALSE(next.empty());
        EXPECT_NE(AreaOf(outcome.before, screen.area), next)
            << "the wait ended before tick " << screen.before;
        EXPECT_EQ(AreaOf(outcome.after, screen.area), next)
            << "the wait had not ended by tick " << screen.after;

        EXPECT_TRUE(outcome.held_during) << "the program did not come to tick " << screen.during << "\n"
                                         << outcome.output_signalled;
        if (!outcome.held_during) continue;
        std::printf("%-22s ended %.3f s after SIGTERM\n", screen.name, outcome.seconds);
        EXPECT_GE(outcome.seconds, 0) << "SIGTERM did not end the program";
        // Under the sanitizers the end takes longer (their leak check alone takes seconds).
        EXPECT_LT(outcome.seconds, kSanitizedBuild ? 10.0 : 0.5);
        EXPECT_EQ(outcome.code_signalled, 0) << outcome.output_signalled;
    }
}

}  // namespace
