#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Network games between separate game programs: each machine is a GAME.122 of its own, headless on
// its own virtual clock, on a loopback address of its own (127.0.0.2, 127.0.0.3, ...) that stands for
// a host of a real network, driven by its own input script through the main menu, the game-type
// dialog and the join or host dialog. Every machine writes its check log, one line per frame.

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
// The host starts the game well after every joiner has had its chance; everybody leaves some 1,700
// frames later.
constexpr int kStart = 5000;
constexpr int kQuit = 12000;

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(ReadText(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// The script of one machine. Every machine opens the multiplayer menu and the network game; the host
// starts a new game and, at `start`, the game; a joiner types its name and joins the first game it
// sees (trying again while it sees none). Everybody leaves at `quit`.
std::string Script(const char* joiner_name, int start, int quit) {
    std::string script =
        "101 click left 160 75\n"   // the main menu's multiplayer button
        "201 click left 160 65\n";  // the network game
    if (joiner_name == nullptr) {
        script += "400 click left 255 139\n";                       // new game
        script += std::to_string(start) + " click left 107 125\n";  // start
    } else {
        for (int i = 0; i < 6; ++i) script += std::to_string(300 + i) + " key backspace\n";
        int tick = 310;
        for (const char* c = joiner_name; *c; ++c) script += std::to_string(tick++) + " key " + *c + "\n";
        // Join; should the game not be listed yet, Enter closes the refusal's box and the player
        // tries again.
        for (int tick = 600; tick < 3000; tick += 800)
            script +=
                std::to_string(tick) + " click left 63 139\n" + std::to_string(tick + 400) + " key enter\n";
    }
    script += std::to_string(quit) + " quit\n";
    return script;
}

class NetworkRunTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvald_net_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const Machine& m : machines_) {
            if (m.pid > 0) {
                kill(m.pid, SIGKILL);
                waitpid(m.pid, nullptr, 0);
            }
        }
        if (std::getenv("KORVALD_SHOW_COMMANDS") != nullptr) return;  // kept to look at
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    struct Machine {
        std::string folder, log;
        pid_t pid = -1;
        int code = -1;
    };

    // Machine i (0 the host) of `count`, with its folder (the program, its settings file, the data
    // linked), its script and its address; started at once.
    void Start(int i, int count, const std::string& script) {
        std::string peers;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            if (!peers.empty()) peers += ",";
            peers += Address(j);
        }
        Start(i, Address(i), peers, script);
    }
    void Start(int i, const std::string& address, const std::string& peers, const std::string& script) {
        Machine m;
        m.folder = dir_ + "/run" + std::to_string(++runs_) + "-m" + std::to_string(i);
        fs::create_directory(m.folder);
        fs::copy_file(kBuild + "/GAME.122", m.folder + "/GAME.122");
        fs::copy_file(kBuild + "/KORVALD.INI", m.folder + "/KORVALD.INI");
        fs::create_symlink(kBuild + "/LOCAL.MIX", m.folder + "/LOCAL.MIX");
        fs::create_directory_symlink(kBuild + "/DATA", m.folder + "/DATA");
        std::ofstream(m.folder + "/input.txt") << script;
        m.log = m.folder + "/check.txt";
        std::vector<std::string> settings = {"KORVALD_VIDEO=headless",
                                             "KORVALD_CLOCK=virtual",
                                             "KORVALD_INPUT=" + m.folder + "/input.txt",
                                             "KORVALD_CHECK_LOG=" + m.log,
                                             "KORVALD_IPX_ADDRESS=" + address,
                                             "KORVALD_IPX_PEERS=" + peers,
                                             "KORVALD_IPX_PORTS=" + std::to_string(Port())};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("KORVALD_", 0) != 0) settings.push_back(*e);
        }
        const std::string output = m.folder + "/output.txt";
        m.pid = fork();
        if (m.pid == 0) {
            if (chdir(m.folder.c_str()) != 0) _exit(126);
            std::vector<char*> env;
            for (std::string& s : settings) env.push_back(s.data());
            env.push_back(nullptr);
            std::FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(126);
            char program[] = "./GAME.122";
            char cd[] = "-CDDATA";
            char* argv[] = {program, cd, nullptr};
            execve(program, argv, env.data());
            _exit(127);
        }
        machines_.push_back(m);
    }

    // Waits for every machine's end (at most `seconds`); false when one had to be stopped.
    bool WaitAll(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool all = true;
        for (Machine& m : machines_) {
            while (m.pid > 0) {
                int status = 0;
                const pid_t done = waitpid(m.pid, &status, WNOHANG);
                if (done == m.pid) {
                    m.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    m.pid = -1;
                    break;
                }
                if (std::chrono::steady_clock::now() > until) {
                    kill(m.pid, SIGKILL);
                    waitpid(m.pid, nullptr, 0);
                    m.pid = -1;
                    all = false;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return all;
    }

    static std::string Address(int i) { return "127.0.0." + std::to_string(i + 2); }
    // One UDP port for every machine of the test, its own for each test program run.
    static int Port() { return 36000 + static_cast<int>(getpid() % 2000); }

    std::string dir_;
    int runs_ = 0;
    std::vector<Machine> machines_;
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
    for (const int count : {2, 4}) {
        machines_.clear();
        Start(0, count, Script(nullptr, kStart, kQuit));
        for (int i = 1; i < count; ++i) Start(i, count, Script(joiners[i - 1], 0, kQuit));
        ASSERT_TRUE(WaitAll(90)) << count << " machines";
        std::vector<std::vector<std::string>> logs;
        for (const Machine& m : machines_) {
            EXPECT_EQ(m.code, 0) << ReadText(m.folder + "/output.txt");
            logs.push_back(Lines(m.log));
        }
        ExpectSameFrames(logs, 1000);
    }
}

TEST_F(NetworkRunTest, AKilledJoinerIsDroppedAndTheOthersPlayOn) {
    Start(0, 3, Script(nullptr, kStart, kQuit));
    Start(1, 3, Script("two", 0, kQuit));
    Start(2, 3, Script("tri", 0, kQuit));
    // Joiner 2 is killed once it has played 300 frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Lines(machines_[2].log).size() < 300 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(machines_[2].pid, SIGKILL);
    waitpid(machines_[2].pid, nullptr, 0);
    machines_[2].pid = -1;
    const size_t killed_at = Lines(machines_[2].log).size();
    ASSERT_GE(killed_at, 300u);
    ASSERT_TRUE(WaitAll(40));
    const std::vector<std::vector<std::string>> survivors = {Lines(machines_[0].log),
                                                             Lines(machines_[1].log)};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(machines_[i].code, 0) << ReadText(machines_[i].folder + "/output.txt");
    // The two play on well past the frame their peer was lost at, in step.
    ExpectSameFrames(survivors, killed_at + 500);
}

TEST_F(NetworkRunTest, DroppedDuplicatedAndReorderedDatagramsLeaveTheGameInStep) {
    // The host at 127.0.0.2 sees the joiner as 127.0.0.13, the joiner at 127.0.0.3 the host as
    // 127.0.0.12.
    Relay relay("127.0.0.2", "127.0.0.3", "127.0.0.13", "127.0.0.12", Port());
    Start(0, "127.0.0.2", "127.0.0.13", Script(nullptr, kStart, kQuit));
    Start(1, "127.0.0.3", "127.0.0.12", Script("two", 0, kQuit));
    ASSERT_TRUE(WaitAll(60));
    for (const Machine& m : machines_) EXPECT_EQ(m.code, 0) << ReadText(m.folder + "/output.txt");
    EXPECT_GT(relay.Dropped(), 20);
    ExpectSameFrames({Lines(machines_[0].log), Lines(machines_[1].log)}, 1000);
}

}  // namespace
