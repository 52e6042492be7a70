#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"

// Serial and modem games between separate game programs: each machine is a GAME.122 of its own,
// headless on its own virtual clock, driven by its input script through the main menu, the game-type
// dialog, the serial menu and the setup dialogs. Over the null-modem cable each program's COM2 is a
// pseudo-terminal of its own and the test is the cable between the two; over modems each COM2 is an
// emulated modem and one calls the other.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr const char* kSerialSettings = "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n";

// The cable: carries the bytes between the slave sides of the two programs' pseudo-terminals (found
// by their links, opened again whenever a program makes its terminal anew). Dropped, it loses every
// byte until both sides are heard asking to reconnect (a CONNECT frame), and then carries again.
class PtyCable {
  public:
    PtyCable(std::string a, std::string b) : paths_{std::move(a), std::move(b)} {
        thread_ = std::thread([this] { Run(); });
    }
    ~PtyCable() {
        stop_ = true;
        thread_.join();
        for (int& fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    void Drop() {
        heard_connect_[0] = heard_connect_[1] = false;
        dropped_ = true;
    }
    bool Dropped() const { return dropped_; }
    int Restorations() const { return restorations_; }

  private:
    static int OpenRaw(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return -1;
        termios settings{};
        tcgetattr(fd, &settings);
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
        return fd;
    }
    // A frame whose packet's first data byte is CONNECT's (100).
    static bool HoldsConnect(const uint8_t* bytes, ssize_t count) {
        for (ssize_t i = 0; i + 13 < count; ++i) {
            if (bytes[i] == 0xBD && bytes[i + 1] == 0xDA && bytes[i + 4] == 0xAF && bytes[i + 5] == 0xDE &&
                bytes[i + 13] == 100)
                return true;
        }
        return false;
    }
    void Reopen(int side) {
        std::error_code ignored;
        const fs::path target = fs::read_symlink(paths_[side], ignored);
        if (ignored) return;
        if (fds_[side] >= 0 && target == targets_[side]) return;
        if (fds_[side] >= 0) ::close(fds_[side]);
        fds_[side] = OpenRaw(paths_[side]);
        targets_[side] = target;
    }
    void Run() {
        while (!stop_) {
            for (int side = 0; side < 2; ++side) Reopen(side);
            pollfd watched[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
            ::poll(watched, 2, 2);
            for (int side = 0; side < 2; ++side) {
                if (fds_[side] < 0) continue;
                uint8_t chunk[4096];
                const ssize_t got = ::read(fds_[side], chunk, sizeof chunk);
                if (got < 0 && errno == EIO) {
                    ::close(fds_[side]);
                    fds_[side] = -1;
                    targets_[side].clear();
                    continue;
                }
                if (got <= 0) continue;
                if (dropped_) {
                    if (HoldsConnect(chunk, got)) heard_connect_[side] = true;
                    if (heard_connect_[0] && heard_connect_[1]) {
                        dropped_ = false;
                        ++restorations_;
                    }
                    continue;
                }
                const int other = fds_[1 - side];
                for (ssize_t sent = 0; other >= 0 && sent < got;) {
                    const ssize_t put = ::write(other, chunk + sent, static_cast<size_t>(got - sent));
                    if (put > 0) {
                        sent += put;
                    } else if (errno != EAGAIN) {
                        break;
                    }
                }
            }
        }
    }

    std::string paths_[2];
    fs::path targets_[2];
    int fds_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::atomic<int> restorations_{0};
    bool heard_connect_[2] = {false, false};
    std::thread thread_;
};

// The main menu's multiplayer button, the serial game of the game-type dialog, then the serial
// menu's button at `menu_y`.
std::string SerialMenuScript(int menu_y) {
    return "101 key up\n103 key up\n105 key up\n107 key enter\n"
           "201 click left 160 54\n"
           "301 click left 160 " +
           std::to_string(menu_y) + "\n";
}

// A null-modem machine: either may host, so both click the host dialog's start button (nothing is
// there in the join dialog), and leave at `quit`.
std::string CableScript(int start, int quit) {
    return SerialMenuScript(68) + std::to_string(start) + " click left 103 135\n" + std::to_string(quit) +
           " quit\n";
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
    void StartCable(int i, const std::string& script) {
        programs_.Start({"KORVALD_COM2=pty:" + Line(i)}, script, kSerialSettings);
    }
    std::vector<std::string> Log(int i) const {
        std::vector<std::string> lines = FileLines(programs_.Log(i));
        std::erase_if(lines, [](const std::string& line) { return line.rfind("player ", 0) == 0; });
        return lines;
    }
    bool WaitForFrames(int i, size_t frames, int seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Log(i).size() < frames) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    GamePrograms programs_;
    std::string dir_;
};

// The lines both logs have, identical: at least `frames` of them.
void ExpectSameFrames(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t frames) {
    const size_t common = std::min(a.size(), b.size());
    EXPECT_GE(common, frames);
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "the logs differ at line " << i + 1;
}

TEST_F(SerialRunTest, TwoProgramsOnACablePlayTheSameFrames) {
    PtyCable cable(Line(0), Line(1));
    StartCable(0, CableScript(1500, 24000));
    StartCable(1, CableScript(1500, 24000));
    ASSERT_TRUE(programs_.WaitAll(120));
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), 5000);
}

TEST_F(SerialRunTest, ADroppedLineReconnectsAndPlayGoesOnInStep) {
    PtyCable cable(Line(0), Line(1));
    StartCable(0, CableScript(1500, 24000));
    StartCable(1, CableScript(1500, 24000));
    ASSERT_TRUE(WaitForFrames(0, 1500, 60));
    const size_t dropped_at = Log(0).size();
    cable.Drop();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cable.Dropped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cable.Restorations(), 1);
    ASSERT_TRUE(programs_.WaitAll(120));
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), dropped_at + 2000);
}

TEST_F(SerialRunTest, OneSideSigningOffLeavesTheOtherPlayingAlone) {
    PtyCable cable(Line(0), Line(1));
    StartCable(0, CableScript(1500, 8000));
    StartCable(1, CableScript(1500, 30000));
    ASSERT_TRUE(programs_.WaitAll(120));
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    const std::vector<std::string> left = Log(0), stayed = Log(1);
    ExpectSameFrames(left, stayed, 1000);
    // The other side heard the sign-off and played on alone, without waiting for the one who left,
    // until its own quit.
    EXPECT_GT(stayed.size(), left.size() + 3000);
}

// The answering machine's modem takes calls on a port of loopback; the calling one types the number
// "127.0.0.1:PORT" into the phone book and calls.
std::string AnswerScript(int quit) { return SerialMenuScript(57) + std::to_string(quit) + " quit\n"; }
std::string CallScript(int port, int start, int quit) {
    std::string script = SerialMenuScript(46);
    int tick = 401;
    const auto key = [&](const std::string& name) {
        script += std::to_string(tick++) + " key " + name + "\n";
    };
    for (const char c : "127.0.0.1:" + std::to_string(port)) {
        if (c == '.') {
            key("period");
        } else if (c == ':') {
            script += std::to_string(tick++) + " down lshift\n";
            key("semicolon");
            script += std::to_string(tick++) + " up lshift\n";
        } else {
            key(std::string(1, c));
        }
    }
    key("enter");
    return script + std::to_string(start) + " click left 103 135\n" + std::to_string(quit) + " quit\n";
}

// Whether a socket listens on the TCP port of loopback now (from the kernel's table of sockets).
bool ListeningOn(int port) {
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    for (const std::string& line : FileLines("/proc/net/tcp")) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0 && state == "0A") return true;
    }
    return false;
}

// Waits until the modem's port has been seen listening twice in a row, 20 ms apart (the serial
// menu's port check opens and closes it once before), at most `seconds`.
bool WaitForListening(int port, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int seen = 0;
    while (seen < 2) {
        if (std::chrono::steady_clock::now() > until) return false;
        seen = ListeningOn(port) ? seen + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(SerialRunTest, TwoProgramsOverModemsPlayTheSameFrames) {
    const int port = FreeTcpPorts(1).front();
    // The answering side leaves much later on its own clock: the two clocks run apart while one
    // waits for a call and the other dials.
    programs_.Start({"KORVALD_COM2=modem:" + std::to_string(port)}, AnswerScript(50000), kSerialSettings);
    ASSERT_TRUE(WaitForListening(port, 30));
    programs_.Start({"KORVALD_COM2=modem"}, CallScript(port, 3000, 26000), kSerialSettings);
    SCOPED_TRACE(programs_.Folder(0));
    ASSERT_TRUE(programs_.WaitAll(120));
    EXPECT_EQ(programs_.Code(0), 0) << programs_.Output(0);
    EXPECT_EQ(programs_.Code(1), 0) << programs_.Output(1);
    ExpectSameFrames(Log(0), Log(1), 5000);
}

}  // namespace
