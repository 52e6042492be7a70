#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"

// Network games between separate game programs: each machine is a GAME.122 of its own, headless on
// its own virtual clock, on a loopback address of its own (127.0.0.2, 127.0.0.3, ...) that stands for
// a host of a real network, driven by its own input script through the main menu, the game-type
// dialog and the join or host dialog. Every machine writes its check log, one line per frame.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
// The host starts the game well after every joiner has had its chance; everybody leaves some 1,700
// frames later.
constexpr int kStart = 5000;
constexpr int kQuit = 12000;

// Machine i of a test stands at 127.0.0.(i + 2); all use one UDP port, free when the test began.
std::string Address(int i) { return "127.0.0." + std::to_string(i + 2); }

class NetworkRunTest : public testing::Test {
  protected:
    NetworkRunTest() : programs_(kBuild), port_(FreeUdpPorts(1).front()) {}

    // Machine i of `count`, naming all the others as its peers.
    void Start(int i, int count, const std::string& script) {
        std::string peers;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            if (!peers.empty()) peers += ",";
            peers += Address(j);
        }
        Start(Address(i), peers, script);
    }
    void Start(const std::string& address, const std::string& peers, const std::string& script) {
        programs_.Start(GamePrograms::NetworkSettings(address, peers, port_), script);
    }
    // The frame lines of a machine's check log (its closing census line is not a frame).
    std::vector<std::string> Log(int i) const {
        std::vector<std::string> lines = FileLines(programs_.Log(i));
        std::erase_if(lines, [](const std::string& line) { return line.rfind("player ", 0) == 0; });
        return lines;
    }
    void ExpectCleanEnds(int from, int count) const {
        for (int i = from; i < from + count; ++i) EXPECT_EQ(programs_.Code(i), 0) << programs_.Output(i);
    }

    GamePrograms programs_;
    int port_;
};

// A lossy line between two machines: each sees the other at an address of the relay's (machine a's
// datagrams arrive at `a_face` and leave for b from `b_face`, and the other way round). Of every
// hundred datagrams the relay drops five, sends two twice and holds three back behind the next one.
class Relay {
  public:
    Relay(const std::string& a, const std::string& b, const std::string& a_face, const std::string& b_face,
          int port)
        : a_(Endpoint(a, port)), b_(Endpoint(b, port)) {
        from_a_ = Bind(a_face, port);
        from_b_ = Bind(b_face, port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Relay() {
        stop_ = true;
        thread_.join();
        close(from_a_);
        close(from_b_);
    }
    int Dropped() const { return dropped_; }

  private:
    static sockaddr_in Endpoint(const std::string& address, int port) {
        sockaddr_in e = {};
        e.sin_family = AF_INET;
        e.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &e.sin_addr);
        return e;
    }
    static int Bind(const std::string& address, int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in e = Endpoint(address, port);
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&e), sizeof e), 0) << address;
        return fd;
    }
    void Forward(int fd, const sockaddr_in& to, std::vector<uint8_t>& held) {
        uint8_t datagram[2048];
        const ssize_t got = recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
        if (got <= 0) return;
        // The other socket sends on: its address is the one the receiver knows the sender by.
        const int out = fd == from_a_ ? from_b_ : from_a_;
        const auto send = [&](const uint8_t* data, size_t length) {
            sendto(out, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        };
        const uint32_t roll = (seed_ = seed_ * 1103515245u + 12345u) >> 16;
        const uint32_t percent = roll % 100;
        if (percent < 5) {
            ++dropped_;
            return;
        }
        if (percent < 8 && held.empty()) {
            held.assign(datagram, datagram + got);
            return;
        }
        send(datagram, static_cast<size_t>(got));
        if (percent < 10) send(datagram, static_cast<size_t>(got));
        if (!held.empty()) {
            send(held.data(), held.size());
            held.clear();
        }
    }
    void Run() {
        std::vector<uint8_t> held_a, held_b;
        while (!stop_) {
            pollfd fds[2] = {{from_a_, POLLIN, 0}, {from_b_, POLLIN, 0}};
            if (poll(fds, 2, 5) <= 0) continue;
            if (fds[0].revents & POLLIN) Forward(from_a_, b_, held_a);
            if (fds[1].revents & POLLIN) Forward(from_b_, a_, held_b);
        }
    }

    sockaddr_in a_, b_;
    int from_a_ = -1, from_b_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    uint32_t seed_ = 1;
    std::thread thread_;
};

// The lines every machine's log has, identical on all: at least `frames` of them.
void ExpectSameFrames(const std::vector<std::vector<std::string>>& logs, size_t frames) {
    size_t common = logs[0].size();
    for (const auto& log : logs) common = std::min(common, log.size());
    EXPECT_GE(common, frames);
    for (size_t m = 1; m < logs.size(); ++m) {
        for (size_t i = 0; i < common; ++i) {
            ASSERT_EQ(logs[0][i], logs[m][i]) << "machine " << m << " differs at line " << i + 1;
        }
    }
}

TEST_F(NetworkRunTest, HostAndJoinersPlayTheSameFrames) {
    const char* const joiners[] = {"two", "tri", "for"};
    int first = 0;
    for (const int count : {2, 4}) {
        Start(0, count, NetworkGameScript(nullptr, kStart, kQuit));
        for (int i = 1; i < count; ++i) Start(i, count, NetworkGameScript(joiners[i - 1], 0, kQuit));
        ASSERT_TRUE(programs_.WaitAll(90)) << count << " machines";
        ExpectCleanEnds(first, count);
        std::vector<std::vector<std::string>> logs;
        for (int i = first; i < first + count; ++i) logs.push_back(Log(i));
        ExpectSameFrames(logs, 1000);
        first += count;
    }
}

TEST_F(NetworkRunTest, AKilledJoinerIsDroppedAndTheOthersPlayOn) {
    Start(0, 3, NetworkGameScript(nullptr, kStart, kQuit));
    Start(1, 3, NetworkGameScript("two", 0, kQuit));
    Start(2, 3, NetworkGameScript("tri", 0, kQuit));
    // Joiner 2 is killed once it has played 300 frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Log(2).size() < 300 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    programs_.Kill(2);
    const size_t killed_at = Log(2).size();
    ASSERT_GE(killed_at, 300u);
    ASSERT_TRUE(programs_.WaitAll(60));
    ExpectCleanEnds(0, 2);
    // The two play on well past the frame their peer was lost at, in step.
    ExpectSameFrames({Log(0), Log(1)}, killed_at + 500);
}

TEST_F(NetworkRunTest, DroppedDuplicatedAndReorderedDatagramsLeaveTheGameInStep) {
    // The host at 127.0.0.2 sees the joiner as 127.0.0.13, the joiner at 127.0.0.3 the host as
    // 127.0.0.12.
    Relay relay("127.0.0.2", "127.0.0.3", "127.0.0.13", "127.0.0.12", port_);
    Start("127.0.0.2", "127.0.0.13", NetworkGameScript(nullptr, kStart, kQuit));
    Start("127.0.0.3", "127.0.0.12", NetworkGameScript("two", 0, kQuit));
    ASSERT_TRUE(programs_.WaitAll(60));
    ExpectCleanEnds(0, 2);
    EXPECT_GT(relay.Dropped(), 20);
    ExpectSameFrames({Log(0), Log(1)}, 1000);
}

}  // namespace
