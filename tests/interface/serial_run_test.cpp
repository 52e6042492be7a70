#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/base_building_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/pty_cable.h"
#include "tests/support/sanitized_build.h"

// Serial and modem games between separate game programs: each machine is a GAME.122 of its own,
// headless, driven by its input script through the main menu, the game-type dialog, the serial menu and
// the setup dialogs. Over the null-modem cable each program's COM2 is a pseudo-terminal of its own and
// the test is the cable between the two; over modems each COM2 is an emulated modem and one calls the
// other. The programs of a test (and its cable) share one clock (platform/shared_clock.h), so that
// their times move together however busy the machine running the test is: no side's time-outs run out
// while the other is not scheduled, and no test waits on the real clock but for its limits.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
// How many ticks after the first machine the second chooses Null Modem.
constexpr int kLate = 40;
constexpr const char* kSerialSettings = "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n";
// A game starts some 3,100 ticks in (should the first handshake hear nobody, 4,000 ticks later). The
// optimised build plays some 6,000 frames after it; under the sanitizers, where a frame costs many
// times more, the same game is cut to its first 2,700 or so (the handshake, the play, the drop and the
// reconnection, the sign-off all come within them), and the frames the checks ask for with it.
constexpr int kQuit = kSanitizedBuild ? 14000 : 28000;
constexpr size_t kFrames = kSanitizedBuild ? 1500 : 5000;

// The host dialog's start, tried three times from `first` (should the other side not have been heard
// yet, Enter closes the refusal's box); in the join dialog or in the game the clicks and keys do no
// harm, and both machines play any order they give.
void AddStarts(std::vector<std::pair<int, std::string>>& lines, int first) {
    for (int start = first; start <= first + 8000; start += 4000) {
        lines.push_back({start, "click left 103 135"});
        lines.push_back({start + 30, "key enter"});
    }
}

// A null-modem machine: either may host, so both click the start button. On their shared clock two
// programs that chose Null Modem at one tick would send their first words at one tick with the same
// tie-break (their random numbers are the same too), as two players never do: the second machine
// chooses it `late` ticks after the first, inside the first one's listening time, and joins. Should a
// handshake still hear nobody in its minute, it ends in the serial menu, and Null Modem is chosen again.
std::string CableScript(int quit, int late) {
    std::vector<std::pair<int, std::string>> lines = {
        {101, "key up"}, {103, "key up"}, {105, "key up"}, {107, "key enter"}, {201, "click left 160 54"}};
    for (int attempt = 301; attempt <= 8500; attempt += 4100)
        lines.push_back({attempt + late, "click left 160 68"});
    AddStarts(lines, 2000);
    lines.push_back({quit, "quit"});
    return OrderedScript(lines);
}

class SerialRunTest : public testing::Test {
  protected:
    SerialRunTest() : programs_(kBuild) {
        char pattern[] = "/tmp/korvald_cable_XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    }
    ~SerialRunTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Line(int i) const { return dir_ + "/line" + std::to_string(i); }
    // The clock of the test's programs, for `members` members (the programs and the cable): made before
    // the first program starts. The path of its file, for the cable.
    std::string ShareClock(int members) {
        clock_ = programs_.SharedClock(members);
        return clock_.rfind("shared:", 0) == 0 ? clock_.substr(clock_.find(':') + 1) : "";
    }
    int StartProgram(const std::string& com2, const std::string& script,
                     const std::string& settings = kSerialSettings) {
        return programs_.Start({"KORVALD_COM2=" + com2, "KORVALD_CLOCK=" + clock_}, script, "GAME.122", {},
                               settings);
    }
    void StartCable(int i, const std::string& script, const std::string& settings = kSerialSettings) {
        const int program = StartProgram("pty:" + Line(i), script, settings);
        traces_.push_back(
            std::make_unique<testing::ScopedTrace>(__FILE__, __LINE__, programs_.Folder(program)));
    }
    std::vector<std::string> Log(int i) const {
        std::vector<std::string> lines = FileLines(programs_.Log(i));
        std::erase_if(lines, [](const std::string& line) {
            return line.rfind("player ", 0) == 0 || line.rfind("serial ", 0) == 0;
        });
        return lines;
    }
    // What each program has done so far, for a failure's message: its folder, whether it ended, the
    // end of its output and of its check log (with the "serial " and "player " notes that Log leaves
    // out), and how many frame lines the log has.
    std::string Report() const {
        const auto tail = [](const std::vector<std::string>& lines, size_t count) {
            std::string text;
            const size_t first = lines.size() > count ? lines.size() - count : 0;
            if (first > 0) text += "    ... (" + std::to_string(first) + " lines before)\n";
            for (size_t i = first; i < lines.size(); ++i) text += "    " + lines[i] + "\n";
            return text;
        };
        std::string report;
        for (int i = 0; i < programs_.Count(); ++i) {
            const int code = programs_.Code(i);
            report += "program " + std::to_string(i) + " (" + programs_.Folder(i) + "), ";
            report += code < 0 ? std::string("not ended (or killed)") : "exit code " + std::to_string(code);
            report += ", " + std::to_string(Log(i).size()) + " frame lines\n";
            report += "  output:\n" + tail(FileLines(programs_.Folder(i) + "/output.txt"), 12);
            report += "  log:\n" + tail(FileLines(programs_.Log(i)), 6);
        }
        return report;
    }
    bool WaitForFrames(int i, size_t frames, int seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Log(i).size() < frames) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The lines both logs have, identical: at least `frames` of them.
    void ExpectSameFrames(const std::vector<std::string>& a, const std::vector<std::string>& b,
                          size_t frames) const {
        const size_t common = std::min(a.size(), b.size());
        EXPECT_GE(common, frames) << Report();
        for (size_t i = 0; i < common; ++i)
            ASSERT_EQ(a[i], b[i]) << "the logs differ at line " << i + 1 << "\n" << Report();
    }

    GamePrograms programs_;
    std::string dir_;
    std::string clock_ = "virtual";
    std::vector<std::unique_ptr<testing::ScopedTrace>> traces_;
};

TEST_F(SerialRunTest, TwoProgramsOnACablePlayTheSameFrames) {
    PtyCable cable(Line(0), Line(1), ShareClock(3));
    StartCable(0, CableScript(kQuit, 0));
    StartCable(1, CableScript(kQuit, kLate));
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), kFrames);
}

TEST_F(SerialRunTest, ADroppedLineReconnectsAndPlayGoesOnInStep) {
    // The line drops once this many frames have been played; that many and more are played after.
    constexpr size_t kDropAfter = kSanitizedBuild ? 500 : 1500;
    PtyCable cable(Line(0), Line(1), ShareClock(3));
    StartCable(0, CableScript(kQuit, 0));
    StartCable(1, CableScript(kQuit, kLate));
    ASSERT_TRUE(WaitForFrames(0, kDropAfter, 60)) << Report();
    const size_t dropped_at = Log(0).size();
    cable.Drop();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cable.Dropped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cable.Restorations(), 1) << Report();
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), dropped_at + (kSanitizedBuild ? 1000 : 2000));
}

// The second machine chats while the game waits for the line: the cable holds every byte back for
// 100 ticks of the battle (well after the scripts' last try at the start, whose Enter would send the
// line), so that both programs stand in the lockstep's wait for the other, and the
// second presses F1 and types "seri" in that wait, "al ok" and Enter once the game goes on. Each key
// goes to the chat line, none to the battle (the space would open the options menu): the first
// machine shows the whole "serial ok", and both play on in step to their quit.
TEST_F(SerialRunTest, KeysTypedWhileTheGameWaitsForTheLineGoToTheChatLine) {
    constexpr int kHold = 6300, kHoldTicks = 100, kQuitHere = 8000;
    constexpr int64_t kTick = 1'000'000'000 / 60;
    PtyCable cable(Line(0), Line(1), ShareClock(3));
    cable.HoldBetween(kHold * kTick, (kHold + kHoldTicks) * kTick);
    std::vector<std::pair<int, std::string>> first = LinesOfScript(CableScript(kQuitHere, 0));
    first.emplace_back(kHold + 400, "capture chat.png");
    std::vector<std::pair<int, std::string>> second = LinesOfScript(CableScript(kQuitHere, kLate));
    const auto type = [&second](int at, const std::string& text) {
        for (size_t k = 0; k < text.size(); ++k)
            second.emplace_back(at + 4 * static_cast<int>(k),
                                text[k] == ' ' ? "key space" : std::string("key ") + text[k]);
    };
    second.emplace_back(kHold + 20, "key f1");
    type(kHold + 24, "seri");
    type(kHold + kHoldTicks + 60, "al ok");
    second.emplace_back(kHold + kHoldTicks + 100, "key enter");
    StartCable(0, OrderedScript(first));
    StartCable(1, OrderedScript(second));
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    const std::vector<std::string> a = Log(0), b = Log(1);
    ExpectSameFrames(a, b, 1000);
    EXPECT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), 3) << Report();
    platform::IndexedImage shown;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(0) + "/chat.png", shown, &error)) << error;
    ExpectGoldenRectangle(shown, 0, 9, 120, 8, "serial_chat_typed_while_waiting");
}

TEST_F(SerialRunTest, OneSideSigningOffLeavesTheOtherPlayingAlone) {
    // Each side's quit, and how many more frames than the one who left the other must play alone
    // (of the 5,500 or 2,500 it can).
    constexpr int kLeaves = kSanitizedBuild ? 10000 : 14000;
    constexpr int kStays = kSanitizedBuild ? 20000 : 36000;
    constexpr size_t kAlone = kSanitizedBuild ? 1500 : 3000;
    PtyCable cable(Line(0), Line(1), ShareClock(3));
    StartCable(0, CableScript(kLeaves, 0));
    StartCable(1, CableScript(kStays, kLate));
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    const std::vector<std::string> left = Log(0), stayed = Log(1);
    ExpectSameFrames(left, stayed, 1000);
    // The other side heard the sign-off and played on alone, without waiting for the one who left,
    // until its own quit.
    EXPECT_GT(stayed.size(), left.size() + kAlone);
}

// The value of `key` in `section` of the settings file of the program in `folder` ("" when there is
// none).
std::string SettingsValue(const std::string& folder, const std::string& section, const std::string& key) {
    bool in_section = false;
    for (std::string line : FileLines(folder + "/KORVALD.INI")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind('[', 0) == 0) in_section = line == "[" + section + "]";
        if (in_section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// The players of a null-modem game edit their setup fields as they are shown: the host ("Noname")
// erases four letters of its name and types "ra", and all four digits of the credits ("3000"), which
// then shows 0 as the field is written back, and types "3500" over that 0; the one who joins erases
// four letters and types "mad". Each name is kept in its player's
// settings file, and both games start with the host's 3500 credits. They play on: each deploys its
// base carrier, builds a base from the sidebar and trains a soldier; then the one who joined gives up,
// and both machines show the same score table, the host's win.
TEST_F(SerialRunTest, ThePlayersEditTheirNamesAndTheHostTheCreditsThenBuildAndEndAtTheScoreTable) {
    constexpr int kEdits = 1200, kStart = 2000;
    PtyCable cable(Line(0), Line(1), ShareClock(3));
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines = {{101, "key up"},
                                                          {103, "key up"},
                                                          {105, "key up"},
                                                          {107, "key enter"},
                                                          {201, "click left 160 54"}};
        lines.push_back({301 + (i == 0 ? 0 : kLate), "click left 160 68"});
        if (i == 0) {
            AddEdit(lines, kEdits, 140, 33, 4, "ra");
            // The credits field cleared, which shows 0; then 3500 typed over the 0.
            AddEdit(lines, kEdits + 100, 130, 44, 4, "");
            lines.push_back({kEdits + 120, "move 200 190"});
            lines.push_back({kEdits + 130, "capture cleared.png"});
            AddEdit(lines, kEdits + 140, 130, 44, 1, "3500");
        } else {
            AddEdit(lines, kEdits, 180, 29, 4, "mad");
        }
        lines.push_back({kEdits + 300, "capture setup.png"});
        // Both click the host dialog's start: the joiner's dialog has no such button.
        lines.push_back({kStart, "click left 103 135"});
        const int built = AddBaseBuilding(lines, kStart + 200);
        // R asks whether to give up, Enter answers yes.
        if (i == 1) {
            lines.push_back({built + 100, "key r"});
            lines.push_back({built + 130, "key enter"});
        }
        lines.push_back({built + 1500, "capture table.png"});
        lines.push_back({built + 1520, "key space"});
        lines.push_back({built + 1800, "quit"});
        StartCable(i, OrderedScript(lines));
    }
    ASSERT_TRUE(programs_.WaitAll(kSanitizedBuild ? 900 : 120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    EXPECT_EQ(SettingsValue(programs_.Folder(0), "MultiPlayer", "Handle"), "Nora");
    EXPECT_EQ(SettingsValue(programs_.Folder(1), "MultiPlayer", "Handle"), "Nomad");
    const std::vector<std::string> host = Log(0), joiner = Log(1);
    ExpectSameFrames(host, joiner, 4000);
    EXPECT_EQ(host.size(), joiner.size());
    for (int i = 0; i < 2; ++i) ExpectBaseInCensus(ReadTextFile(programs_.Log(i)), 3500, i == 1);
    platform::IndexedImage tables[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i) + "/table.png", tables[i], &error)) << error;
    }
    EXPECT_EQ(tables[1].pixels, tables[0].pixels);
    // The cleared credits field shows a 0 before the cursor: text on several rows of the field, not
    // the cursor's one row alone.
    {
        platform::IndexedImage cleared;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(0) + "/cleared.png", cleared, &error)) << error;
        const uint8_t inside = cleared.pixels[41 * 320 + 124];
        int rows_with_text = 0;
        for (int y = 41; y <= 47; ++y) {
            bool text = false;
            for (int x = 124; x <= 148; ++x) text = text || cleared.pixels[y * 320 + x] != inside;
            rows_with_text += text ? 1 : 0;
        }
        EXPECT_GE(rows_with_text, 3) << "the cleared credits field shows no 0";
    }
    // Two rows, the host's first, each with its wins at x 118 and the round's kills at 225, on rows 12
    // apart from y 41; nothing under them. The joiner's wins are its kills, 0, the same figure; the
    // host's 1 is not.
    const platform::IndexedImage& table = tables[0];
    const auto figure = [&](int x, int y) {
        std::vector<uint8_t> block;
        for (int row = y; row < y + 10; ++row)
            for (int column = x; column < x + 8; ++column) block.push_back(table.pixels[row * 320 + column]);
        return block;
    };
    const std::vector<uint8_t> empty = figure(118, 41 + 24);
    EXPECT_NE(figure(118, 41), empty);
    EXPECT_NE(figure(118, 41), figure(225, 41));
    EXPECT_NE(figure(118, 53), empty);
    EXPECT_EQ(figure(118, 53), figure(225, 53));
}

// In the serial settings dialog, opened on COM2 with the custom IRQ 7 at 9600 baud, the player erases
// the IRQ, types 10 and Enter, erases the baud rate, types 2400 and confirms: both numbers are what the
// settings file keeps.
TEST_F(SerialRunTest, TheSettingsDialogTakesTheIrqAndBaudTyped) {
    ShareClock(1);
    std::vector<std::pair<int, std::string>> lines = {{101, "key up"},
                                                      {103, "key up"},
                                                      {105, "key up"},
                                                      {107, "key enter"},
                                                      {201, "click left 160 54"},
                                                      {301, "click left 160 79"}};  // Settings
    AddEdit(lines, 401, 151, 31, 1, "10");
    lines.push_back({410, "key enter"});
    AddEdit(lines, 451, 269, 31, 4, "2400");
    lines.push_back({480, "capture typed.png"});
    lines.push_back({501, "click left 109 188"});  // OK
    lines.push_back({601, "quit"});
    StartProgram("tcp:" + std::to_string(FreeTcpPorts(1).front()), OrderedScript(lines),
                 "\n[SerialDefaults]\nPort=2f8\nIRQ=7\nBaud=9600\n");
    SCOPED_TRACE(programs_.Folder(0));
    ASSERT_TRUE(programs_.WaitAll(60)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(SettingsValue(programs_.Folder(0), "SerialDefaults", "IRQ"), "10");
    EXPECT_EQ(SettingsValue(programs_.Folder(0), "SerialDefaults", "Baud"), "2400");
}

// A player whose settings name no serial port yet chooses Null Modem and is refused ("The serial port
// cannot be used. Set it up in Settings and Save.": the refusal says where the port is set), saves the
// settings dialog as it stands (COM2, IRQ 3, 9600 baud) and chooses Null
// Modem again, while the other machine waits on the cable already: that try connects the two, and they
// play the same frames. The cable is a TCP stream (each COM2 is tcp:PORT: the first to open it listens,
// the second connects), where checking a port by opening it would take part in the connection.
TEST_F(SerialRunTest, ANullModemGameConnectsAfterARefusedFirstTry) {
    ShareClock(2);
    const std::string cable = "tcp:" + std::to_string(FreeTcpPorts(1).front());
    constexpr int kChosen = 701;  // the second Null Modem of the first machine
    StartProgram(cable,
                 OrderedScript({{101, "key up"},
                                {103, "key up"},
                                {105, "key up"},
                                {107, "key enter"},
                                {201, "click left 160 54"},
                                {301, "click left 160 68"},  // Null Modem: refused
                                {330, "capture refused.png"},
                                {351, "key enter"},
                                {401, "click left 160 79"},   // Settings
                                {501, "click left 109 188"},  // OK: saved
                                {kChosen, "click left 160 68"},
                                {kChosen + 1500, "click left 103 135"},
                                {kChosen + 1530, "key enter"},
                                {kQuit, "quit"}}),
                 "");
    // The other machine has waited on the cable since tick 451, and tries again should it give up.
    std::vector<std::pair<int, std::string>> second = {
        {101, "key up"}, {103, "key up"}, {105, "key up"}, {107, "key enter"}, {201, "click left 160 54"}};
    for (int attempt = 451; attempt <= 8500; attempt += 4100)
        second.push_back({attempt, "click left 160 68"});
    AddStarts(second, kChosen + 1500);
    second.push_back({kQuit, "quit"});
    StartProgram(cable, OrderedScript(second));
    SCOPED_TRACE(programs_.Folder(0));
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    platform::IndexedImage refused;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(0) + "/refused.png", refused, &error)) << error;
    ExpectGoldenPicture(refused, "serial_port_refused");
    // Connected on that try: the game started on both at once and went on to the quit.
    ExpectSameFrames(Log(0), Log(1), kFrames);
    EXPECT_NEAR(static_cast<double>(Log(0).size()), static_cast<double>(Log(1).size()), 3);
}

// The keys that type `number` into a field from `tick` on, a tick apart ("." and ":" as the keyboard
// gives them), then Enter.
void AddNumberTyped(std::vector<std::pair<int, std::string>>& lines, int tick, const std::string& number) {
    for (const char c : number) {
        if (c == '.') {
            lines.push_back({tick++, "key period"});
        } else if (c == ':') {
            lines.push_back({tick++, "down lshift"});
            lines.push_back({tick++, "key semicolon"});
            lines.push_back({tick++, "up lshift"});
        } else {
            lines.push_back({tick++, std::string("key ") + c});
        }
    }
    lines.push_back({tick, "key enter"});
}

// The lines of a player in the phone list who clicks the number field, erases what it holds (the
// number of the last call, which the list keeps) and types `number` ("." and ":" as the keyboard gives
// them), then Enter: the call.
void AddDial(std::vector<std::pair<int, std::string>>& lines, int tick, const std::string& number) {
    lines.push_back({tick++, "click left 160 164"});
    for (int i = 0; i < 24; ++i) lines.push_back({tick++, "key backspace"});
    AddNumberTyped(lines, tick, number);
}

// The answering machine's modem takes calls on a port of loopback; the calling one types the number
// "127.0.0.1:PORT" into the phone book from tick `dial` on and calls.
std::string AnswerScript(int quit) { return SerialMenuScript(57) + std::to_string(quit) + " quit\n"; }
std::string CallScript(int port, int dial, int start, int quit,
                       std::vector<std::pair<int, std::string>> lines = {}) {
    lines.insert(lines.end(), {{101, "key up"},
                               {103, "key up"},
                               {105, "key up"},
                               {107, "key enter"},
                               {201, "click left 160 54"},
                               {301, "click left 160 46"}});
    AddNumberTyped(lines, dial, "127.0.0.1:" + std::to_string(port));
    AddStarts(lines, start);
    lines.push_back({quit, "quit"});
    return OrderedScript(lines);
}

TEST_F(SerialRunTest, TwoProgramsOverModemsPlayTheSameFrames) {
    const int port = FreeTcpPorts(1).front();
    // The answering side waits for the call from tick 301 on; the calling side dials some 700 ticks of
    // their shared clock later, and both leave at the same tick.
    ShareClock(2);
    StartProgram("modem:" + std::to_string(port), AnswerScript(kQuit + 2000));
    StartProgram("modem", CallScript(port, 1001, 3000, kQuit + 2000));
    SCOPED_TRACE(programs_.Folder(0));
    ASSERT_TRUE(programs_.WaitAll(120)) << Report();
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), kFrames);
}

// A socket listening on the port of loopback, which takes calls and never says a word; -1 when the
// port cannot be had.
int Listener(int port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener >= 0 &&
        (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
         ::listen(listener, 4) != 0)) {
        ::close(listener);
        return -1;
    }
    return listener;
}

// A call that nobody answers: the number dialled takes the call on loopback, but no modem answers it
// there. The carrier wait runs out and the player is told so ("No carrier."), in the phone list again.
TEST_F(SerialRunTest, AModemCallThatNobodyAnswersEndsWithAMessage) {
    const int port = FreeTcpPorts(1).front();
    const int listener = Listener(port);
    ASSERT_GE(listener, 0);
    // The carrier wait is some 3,000 ticks of the dial.
    constexpr int kLook = 5000;
    StartProgram("modem",
                 CallScript(port, 1001, kLook + 1000, kLook + 100, {{kLook, "capture unanswered.png"}}));
    SCOPED_TRACE(programs_.Folder(0));
    ASSERT_TRUE(programs_.WaitAll(60)) << Report();
    ::close(listener);
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    platform::IndexedImage screen;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(0) + "/unanswered.png", screen, &error)) << error;
    // The message box, without the number typed (its port is the test's own).
    constexpr int kLeft = 96, kTop = 64, kWidth = 128, kHeight = 72;
    platform::IndexedImage box = screen;
    box.width = kWidth;
    box.height = kHeight;
    box.pixels.clear();
    for (int y = kTop; y < kTop + kHeight; ++y) {
        const auto row = screen.pixels.begin() + y * screen.width + kLeft;
        box.pixels.insert(box.pixels.end(), row, row + kWidth);
    }
    ExpectGoldenPicture(box, "modem_call_unanswered");
}

// The four waits nobody answers: a lone Null Modem, and calls to a number nobody has, to a port of
// loopback where nobody listens and to one whose listener takes the call and never answers. Each ends
// with its message in its time (the handshake's minute, the modem's carrier wait of 50 s, the busy
// line at once), Enter brings the serial menu back, and a second try then connects to a program that
// answers: the two play the same frames. The four pairs play side by side, each on a clock of its own.
TEST_F(SerialRunTest, AnUnansweredWaitEndsWithItsMessageAndASecondTryConnects) {
    const std::vector<int> ports = [] {
        std::vector<int> taken;
        for (const uint16_t port : FreeTcpPorts(6)) taken.push_back(port);
        return taken;
    }();
    const int refusing = ports[4], silent = ports[5];
    const int listener = Listener(silent);
    ASSERT_GE(listener, 0);

    constexpr int kEnter = 4150;  // the message has shown by then
    constexpr int kAgain = 4250;  // the second try
    constexpr int kStart = 6500;  // the host's start, tried three times
    constexpr int kEnd = kStart + 6000;
    struct Case {
        const char* name;
        const char* message;
        std::string number;  // dialled first; empty: Null Modem
    };
    const std::vector<Case> cases = {
        {"null modem", "The other machine does not answer.", ""},
        {"no such number", "No carrier.", "5551234"},
        {"nobody listens", "The line is busy.", "127.0.0.1:" + std::to_string(refusing)},
        {"nobody answers", "No carrier.", "127.0.0.1:" + std::to_string(silent)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& one = cases[c];
        clock_ = programs_.SharedClock(2);
        const std::string folder = programs_.NextFolder();
        std::vector<std::pair<int, std::string>> first = {
            {101, "key up"},
            {103, "key up"},
            {105, "key up"},
            {107, "key enter"},
            {201, "click left 160 54"},
            {250, "capture " + folder + "/menu.png"},
            {kEnter, "key enter"},
            {kEnter + 50, "capture " + folder + "/menu_again.png"}};
        std::vector<std::pair<int, std::string>> second = {{101, "key up"},
                                                           {103, "key up"},
                                                           {105, "key up"},
                                                           {107, "key enter"},
                                                           {201, "click left 160 54"}};
        std::string first_port, second_port;
        if (one.number.empty()) {
            // The other machine chooses Null Modem only once the first has given up and tried again.
            first_port = second_port = "tcp:" + std::to_string(ports[c]);
            first.push_back({301, "click left 160 68"});
            first.push_back({kAgain, "click left 160 68"});
            second.push_back({kAgain + kLate, "click left 160 68"});
        } else {
            first_port = "modem";
            second_port = "modem:" + std::to_string(ports[c]);
            first.push_back({301, "click left 160 46"});
            AddDial(first, 1001, one.number);
            first.push_back({kAgain, "click left 160 46"});
            AddDial(first, kAgain + 100, "127.0.0.1:" + std::to_string(ports[c]));
            second.push_back({301, "click left 160 57"});  // answers, and waits for the call
        }
        AddStarts(first, kStart);
        AddStarts(second, kStart);
        first.push_back({kEnd, "quit"});
        second.push_back({kEnd, "quit"});
        StartProgram(first_port, OrderedScript(first));
        StartProgram(second_port, OrderedScript(second));
    }
    const bool ended = programs_.WaitAll(240);
    ::close(listener);
    ASSERT_TRUE(ended) << Report();
    for (size_t c = 0; c < cases.size(); ++c) {
        const int first = static_cast<int>(2 * c), second = first + 1;
        SCOPED_TRACE(cases[c].name);
        EXPECT_EQ(programs_.Code(first), 0) << programs_.Output(first);
        EXPECT_EQ(programs_.Code(second), 0) << programs_.Output(second);
        // The message of the first try, and no other box before the game.
        EXPECT_EQ(programs_.Output(first).rfind(std::string(cases[c].message) + " [OK]", 0), 0)
            << programs_.Output(first);
        // The serial menu again: its caption as it first showed (the pointer and the lit button aside).
        platform::IndexedImage menu, again;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(first) + "/menu.png", menu, &error)) << error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(first) + "/menu_again.png", again, &error))
            << error;
        const auto caption = [](const platform::IndexedImage& image) {
            std::vector<uint8_t> part;
            for (int y = 21; y < 36; ++y) {
                const auto row = image.pixels.begin() + y * image.width;
                part.insert(part.end(), row + 80, row + 240);
            }
            return part;
        };
        EXPECT_EQ(caption(again), caption(menu));
        // Connected on the second try: both played the same game.
        ExpectSameFrames(Log(first), Log(second), kSanitizedBuild ? 200 : 1000);
    }
}

}  // namespace
