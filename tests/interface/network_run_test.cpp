#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "multiplayer/global_packet.h"
#include "net/ipx_connection.h"
#include "net/ipx_manager.h"
#include "platform/ipx_driver.h"
#include "platform/png_file.h"
#include "platform/shared_clock.h"
#include "tests/interface/base_building_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/link_relay.h"
#include "tests/support/sanitized_build.h"
#include "world/game_event.h"

// Network games between separate game programs: each machine is a GAME.122 of its own, headless, on a
// loopback address of its own (127.0.0.2, 127.0.0.3, ...) that stands for a host of a real network,
// driven by its own input script through the main menu, the game-type dialog and the join or host
// dialog. The programs of a test share one clock (platform/shared_clock.h), so that their times move
// together however busy the machine running the test is. Every machine writes its check log, one line
// per frame.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
// The host starts the game well after every joiner has had its chance; everybody leaves some 1,700
// frames later.
constexpr int kStart = 5000;
constexpr int kQuit = 12000;
constexpr int64_t kTick = 1'000'000'000 / 60;  // of the shared clock

// Machine i of a test's first game stands at 127.0.0.(i + 2), of its second at 127.0.0.(i + 12); the
// machines of a game use one UDP port, free when the test began.
std::string Address(int i, int game = 0) { return "127.0.0." + std::to_string(i + 2 + 10 * game); }

class NetworkRunTest : public testing::Test {
  protected:
    NetworkRunTest() : programs_(kBuild), ports_(FreeUdpPorts(2)), port_(ports_.front()) {}

    // The clock of the test's programs, for `members` members (the programs and the relays): made
    // before the first program starts.
    void ShareClock(int members) {
        clock_ = programs_.SharedClock(members);
        clock_path_ = clock_.substr(clock_.find(':') + 1);
    }

    // Machine i of `count` of the test's game `game`, naming all the others as its peers.
    void Start(int i, int count, const std::string& script, int game = 0) {
        std::string peers;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            if (!peers.empty()) peers += ",";
            peers += Address(j, game);
        }
        Start(Address(i, game), peers, script);
    }
    void Start(const std::string& address, const std::string& peers, const std::string& script) {
        programs_.Start(GamePrograms::NetworkSettings(address, peers, port_, clock_.c_str()), script);
    }
    // A game of a host and `count - 1` joiners for each of `counts`, played side by side until `quit`,
    // each on a clock, a port and addresses of its own (a game's programs mostly wait for each other
    // on their clock, so two games take little more time than one): for each, the index of its first
    // machine and the frame lines of its machines' logs, once every program has ended cleanly (within
    // `seconds`).
    struct Game {
        int first = 0;
        std::vector<std::vector<std::string>> logs;
    };
    std::vector<Game> PlayGames(std::initializer_list<int> counts, int quit, int seconds) {
        const char* const joiners[] = {"two", "tri", "for", "fiv", "six"};
        std::vector<Game> games;
        for (const int count : counts) {
            const int game = static_cast<int>(games.size());
            games.push_back({programs_.Count(), {}});
            ShareClock(count);
            port_ = ports_[static_cast<size_t>(game)];
            for (int i = 0; i < count; ++i)
                Start(i, count, NetworkGameScript(i == 0 ? nullptr : joiners[i - 1], kStart, quit), game);
        }
        port_ = ports_.front();
        EXPECT_TRUE(programs_.WaitAll(seconds));
        for (size_t g = 0; g < games.size(); ++g) {
            const int count = counts.begin()[g];
            ExpectCleanEnds(games[g].first, count);
            for (int i = games[g].first; i < games[g].first + count; ++i) games[g].logs.push_back(Log(i));
        }
        return games;
    }

    // The frame lines of a machine's check log (its closing census and network lines are no frames).
    std::vector<std::string> Log(int i) const { return FrameLines(programs_.Log(i)); }
    // The network line a machine wrote as its last game ended.
    std::string NetworkLine(int i) const {
        std::string last;
        for (const std::string& line : FileLines(programs_.Log(i))) {
            if (line.rfind("network ", 0) == 0) last = line;
        }
        return last;
    }
    void ExpectCleanEnds(int from, int count) const {
        for (int i = from; i < from + count; ++i) EXPECT_EQ(programs_.Code(i), 0) << programs_.Output(i);
    }

    GamePrograms programs_;
    std::vector<uint16_t> ports_;
    int port_;  // the port of the programs started next
    std::string clock_ = "virtual";
    std::string clock_path_;
};

// Lossy lines between machines: machine i stands at `addresses[i]` and every other machine knows it
// by its face, `faces[i]`, an address of the hub's: a datagram that machine i sends to face j arrives
// at machine j from face i. Of every hundred datagrams on a line the hub drops five, sends two twice
// and holds three back behind the next one, from a moment of the machines' shared clock on. It passes
// on what has come before each move of the time, and looks again at every move.
class Hub;

// What a hostile hub does besides passing datagrams on between two machines (the first, a, and the
// second, b): it sees each one that passes, and at every move of the time it may send its own.
class Forger {
  public:
    virtual ~Forger() = default;
    virtual void Saw(bool from_a, const uint8_t* datagram, size_t length) = 0;
    virtual void Tick(int64_t now, Hub& hub) = 0;
};

class Hub {
  public:
    Hub(std::vector<std::string> addresses, const std::vector<std::string>& faces, int port,
        std::string clock, int64_t lossy_from, Forger* forger = nullptr)
        : clock_(std::move(clock)), lossy_from_(lossy_from), forger_(forger) {
        for (size_t i = 0; i < addresses.size(); ++i) {
            machines_.push_back(Endpoint(addresses[i], port));
            faces_.push_back(Bind(faces[i], port));
        }
        held_.resize(addresses.size() * addresses.size());
        thread_ = std::thread([this] { Run(); });
    }
    // A datagram to machine a or b, from the face it knows the other by.
    void SendTo(bool to_a, const std::vector<uint8_t>& datagram) {
        const size_t to = to_a ? 0 : 1;
        sendto(faces_[1 - to], datagram.data(), datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&machines_[to]), sizeof machines_[to]);
    }
    const sockaddr_in& EndpointOf(bool a) const { return machines_[a ? 0 : 1]; }
    ~Hub() {
        stop_ = true;
        thread_.join();
        for (const int fd : faces_) close(fd);
    }
    int Dropped() const { return dropped_; }
    // From `from` until `until` (times of the shared clock) the hub holds every datagram back, and
    // sends what it held, in order, at its first look after `until`: a while in which no machine hears
    // another, as on a stalled network, with nothing lost. Called before the machines start.
    void HoldBetween(int64_t from, int64_t until) {
        hold_from_ = from;
        hold_until_ = until;
    }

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
    // A datagram for machine `to` at its face; false when nothing was waiting.
    bool Forward(size_t to) {
        uint8_t datagram[2048];
        sockaddr_in source = {};
        socklen_t source_size = sizeof source;
        const ssize_t got = recvfrom(faces_[to], datagram, sizeof datagram, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&source), &source_size);
        if (got <= 0) return false;
        size_t from = 0;
        while (from < machines_.size() && machines_[from].sin_addr.s_addr != source.sin_addr.s_addr) ++from;
        if (from == machines_.size() || from == to) return true;
        // Sent on from the sender's face: the address the receiver knows the sender by.
        const auto send = [&](const uint8_t* data, size_t length) {
            sendto(faces_[from], data, length, 0, reinterpret_cast<const sockaddr*>(&machines_[to]),
                   sizeof machines_[to]);
        };
        if (Holding()) {
            stalled_.push_back({from, to, std::vector<uint8_t>(datagram, datagram + got)});
            return true;
        }
        std::vector<uint8_t>& held = held_[from * machines_.size() + to];
        if (forger_) forger_->Saw(from == 0, datagram, static_cast<size_t>(got));
        const uint32_t roll = (seed_ = seed_ * 1103515245u + 12345u) >> 16;
        // Faithful while the machines set their game up, lossy once it plays.
        const uint32_t percent = now_ < lossy_from_ ? 99 : roll % 100;
        if (percent < 5) {
            ++dropped_;
            return true;
        }
        if (percent < 8 && held.empty()) {
            held.assign(datagram, datagram + got);
            return true;
        }
        send(datagram, static_cast<size_t>(got));
        if (percent < 10) send(datagram, static_cast<size_t>(got));
        if (!held.empty()) {
            send(held.data(), held.size());
            held.clear();
        }
        return true;
    }
    bool Holding() const { return hold_from_ <= now_ && now_ < hold_until_; }
    // What was held back, once the hold is over.
    void SendStalled() {
        if (Holding()) return;
        for (const Stalled& datagram : stalled_)
            sendto(faces_[datagram.from], datagram.bytes.data(), datagram.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&machines_[datagram.to]), sizeof machines_[datagram.to]);
        stalled_.clear();
    }
    bool ForwardAny() {
        SendStalled();
        bool any = false;
        for (size_t to = 0; to < faces_.size(); ++to) any = Forward(to) || any;
        return any;
    }
    void Run() {
        // The clock's membership belongs to this thread.
        platform::SharedClockMember clock(clock_);
        std::vector<pollfd> fds;
        for (const int fd : faces_) fds.push_back({fd, POLLIN, 0});
        while (!stop_) {
            while (ForwardAny()) {
            }
            now_ = clock.Time();
            if (forger_) forger_->Tick(now_, *this);
            // Nobody moves the time (the machines have not joined, or have ended): look again soon.
            if (!clock.WaitToLook()) poll(fds.data(), fds.size(), 2);
        }
    }

    std::vector<sockaddr_in> machines_;
    std::vector<int> faces_;
    std::vector<std::vector<uint8_t>> held_;  // one datagram held back on each line (from, to)
    struct Stalled {
        size_t from, to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Stalled> stalled_;  // what came during the hold, in order
    std::atomic<int64_t> hold_from_{0}, hold_until_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    uint32_t seed_ = 1;
    std::string clock_;
    int64_t lossy_from_;  // the shared clock's time from which the lines lose datagrams
    Forger* forger_;
    int64_t now_ = 0;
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

// Machines that leave at one moment of their shared clock have played the same frames, give or take
// the frames one may run ahead of another.
void ExpectEndsTogether(const std::vector<std::vector<std::string>>& logs) {
    for (const auto& log : logs) EXPECT_NEAR(static_cast<double>(log.size()), logs[0].size(), 3);
}

// The games a log holds: each begins at frame 1.
int GamesIn(const std::vector<std::string>& log) {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [](const std::string& line) { return line.rfind("1 ", 0) == 0; }));
}

TEST_F(NetworkRunTest, HostAndJoinersPlayTheSameFrames) {
    for (const Game& game : PlayGames({2, 4}, kQuit, 180)) {
        SCOPED_TRACE(std::to_string(game.logs.size()) + " machines");
        // On one clock every machine plays to the end: the same frames, all of them.
        ExpectEndsTogether(game.logs);
        ExpectSameFrames(game.logs, 1000);
    }
}

// A long game: 10,000 frames (some 11 minutes of play at the default speed), between two machines and
// between four; under the sanitizers, the same game of 2,500 frames.
TEST_F(NetworkRunTest, MachinesPlayTenThousandFramesInStep) {
    constexpr int kFrames = kSanitizedBuild ? 2500 : 10000;
    for (const Game& game : PlayGames({2, 4}, kStart + 4 * kFrames + 400, 240)) {
        const int count = static_cast<int>(game.logs.size());
        SCOPED_TRACE(std::to_string(count) + " machines");
        ExpectEndsTogether(game.logs);
        ExpectSameFrames(game.logs, kFrames);
        // On loopback nothing is lost: no packet sent twice, no connection failed, nobody dropped.
        for (int i = game.first; i < game.first + count; ++i)
            EXPECT_EQ(NetworkLine(i), "network lead 2 resends 0 failures 0 lost 0 refused 0")
                << "machine " << i - game.first;
    }
}

TEST_F(NetworkRunTest, AKilledJoinerIsDroppedAndTheOthersPlayOn) {
    ShareClock(3);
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

// A machine that stops for a while, as one whose processors are busy with other work, holds the time
// of the game for everybody: nobody counts it silent, and the game goes on with every player.
TEST_F(NetworkRunTest, AMachineStoppedForAWhileIsWaitedForAndNotDropped) {
    ShareClock(3);
    Start(0, 3, NetworkGameScript(nullptr, kStart, kQuit));
    Start(1, 3, NetworkGameScript("two", 0, kQuit));
    Start(2, 3, NetworkGameScript("tri", 0, kQuit));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Log(2).size() < 200 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Two seconds of the real clock: on a clock of its own every other machine would count far more
    // than the 900 ticks of silence after which a player is dropped.
    programs_.Pause(2, true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    programs_.Pause(2, false);
    ASSERT_TRUE(programs_.WaitAll(90));
    ExpectCleanEnds(0, 3);
    const std::vector<std::vector<std::string>> logs = {Log(0), Log(1), Log(2)};
    ExpectEndsTogether(logs);
    ExpectSameFrames(logs, (kQuit - kStart) / 4 - 200);
}

TEST_F(NetworkRunTest, DroppedDuplicatedAndReorderedDatagramsLeaveTheGameInStep) {
    ShareClock(3);
    // The host at 127.0.0.2 sees the joiner as 127.0.0.13, the joiner at 127.0.0.3 the host as
    // 127.0.0.12.
    // The line turns lossy once the game plays (the machines' clocks start with the shared one).
    Hub hub({"127.0.0.2", "127.0.0.3"}, {"127.0.0.12", "127.0.0.13"}, port_, clock_path_,
            (kStart + 300) * kTick);
    Start("127.0.0.2", "127.0.0.13", NetworkGameScript(nullptr, kStart, kQuit));
    Start("127.0.0.3", "127.0.0.12", NetworkGameScript("two", 0, kQuit));
    ASSERT_TRUE(programs_.WaitAll(60));
    ExpectCleanEnds(0, 2);
    EXPECT_GT(hub.Dropped(), 20);
    ExpectSameFrames({Log(0), Log(1)}, 1000);
}

// The joiner chats while the game waits for the network: the hub holds every datagram back for 100
// ticks of the battle, so that both machines stand in the lockstep's wait for the other, and the
// joiner presses F1 and types "hi" in that wait, " there" and Enter once the game goes on. Each key
// goes to the chat line, none to the battle (the space would open the options menu, the r ask to
// surrender and the Enter say yes): the host shows the joiner's whole line, and both play on in step
// to their quit.
TEST_F(NetworkRunTest, KeysTypedWhileTheGameWaitsForTheNetworkGoToTheChatLine) {
    constexpr int kHold = 6000, kHoldTicks = 100, kQuitHere = 7000;
    ShareClock(3);
    Hub hub({"127.0.0.2", "127.0.0.3"}, {"127.0.0.12", "127.0.0.13"}, port_, clock_path_,
            std::numeric_limits<int64_t>::max());
    hub.HoldBetween(kHold * kTick, (kHold + kHoldTicks) * kTick);
    std::vector<std::pair<int, std::string>> host =
        LinesOfScript(NetworkGameScript(nullptr, kStart, kQuitHere));
    host.emplace_back(kHold + 400, "capture chat.png");
    std::vector<std::pair<int, std::string>> joiner = LinesOfScript(NetworkGameScript("two", 0, kQuitHere));
    joiner.emplace_back(kHold + 20, "key f1");
    joiner.emplace_back(kHold + 24, "key h");
    joiner.emplace_back(kHold + 28, "key i");
    const std::string rest = " there";
    for (size_t k = 0; k < rest.size(); ++k)
        joiner.emplace_back(kHold + kHoldTicks + 60 + 4 * static_cast<int>(k),
                            rest[k] == ' ' ? "key space" : std::string("key ") + rest[k]);
    joiner.emplace_back(kHold + kHoldTicks + 100, "key enter");
    joiner.emplace_back(kHold + 400, "capture chat.png");
    Start("127.0.0.2", "127.0.0.13", OrderedScript(host));
    Start("127.0.0.3", "127.0.0.12", OrderedScript(joiner));
    ASSERT_TRUE(programs_.WaitAll(60));
    ExpectCleanEnds(0, 2);
    const std::vector<std::vector<std::string>> logs = {Log(0), Log(1)};
    ExpectEndsTogether(logs);
    ExpectSameFrames(logs, (kQuitHere - kStart) / 4 - 200);
    platform::IndexedImage shown, typed;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(0) + "/chat.png", shown, &error)) << error;
    ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(1) + "/chat.png", typed, &error)) << error;
    // "two: hi there" on the host's message line; on the joiner's the line closed once sent.
    ExpectGoldenRectangle(shown, 0, 9, 120, 8, "network_chat_typed_while_waiting");
    ExpectGoldenRectangle(typed, 0, 9, 120, 8, "network_chat_sent_while_waiting");
}

// In the battle each player shows the sidebar (Tab), which holds the list of the players in the radar's
// place while there is no radar: both machines list both players, the host ("Noname", the first colour
// on the first side) and the joiner ("two"), each in its colour with its kills.
TEST_F(NetworkRunTest, TheRadarsPlayerListNamesEveryPlayerOnEveryMachine) {
    constexpr int kLook = 6000, kQuitHere = 6400;
    ShareClock(2);
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines =
            LinesOfScript(NetworkGameScript(i == 0 ? nullptr : "two", kStart, kQuitHere));
        lines.emplace_back(kLook, "key tab");
        lines.emplace_back(kLook + 60, "capture names.png");
        Start(i, 2, OrderedScript(lines));
    }
    ASSERT_TRUE(programs_.WaitAll(60));
    ExpectCleanEnds(0, 2);
    platform::IndexedImage names[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i) + "/names.png", names[i], &error)) << error;
    }
    ExpectGoldenRectangle(names[0], 240, 7, 80, 70, "network_player_list_host");
    ExpectGoldenRectangle(names[1], 240, 7, 80, 70, "network_player_list_joiner");
}

// Four machines, each line between two of them lossy once the game plays, at the default game speed
// and at the fastest: every machine plays the same frames. In the game at the default speed the last
// joiner is killed mid-game: the others drop it and play on in step. The two games run one after the
// other, each on a clock, a port and addresses of its own (machine i at 127.0.0.(2 + 10g + i), known
// to the others as 127.0.1.(2 + 10g + i)).
TEST_F(NetworkRunTest, FourMachinesOnLossyLinesPlayInStepAtEachSpeedAndDropAKilledOne) {
    const char* const names[] = {nullptr, "two", "tri", "for"};
    for (const int speed : {4, 0}) {
        SCOPED_TRACE("game speed " + std::to_string(speed));
        const int game = speed == 4 ? 0 : 1;
        const int first = programs_.Count();
        port_ = ports_[static_cast<size_t>(game)];
        ShareClock(5);
        std::vector<std::string> addresses, faces;
        for (int i = 0; i < 4; ++i) {
            addresses.push_back(Address(i, game));
            faces.push_back("127.0.1." + std::to_string(i + 2 + 10 * game));
        }
        Hub hub(addresses, faces, port_, clock_path_, (kStart + 300) * kTick);
        for (int i = 0; i < 4; ++i) {
            std::string peers;
            for (int j = 0; j < 4; ++j) {
                if (j == i) continue;
                if (!peers.empty()) peers += ",";
                peers += faces[static_cast<size_t>(j)];
            }
            programs_.Start(GamePrograms::NetworkSettings(addresses[static_cast<size_t>(i)], peers, port_,
                                                          clock_.c_str()),
                            NetworkGameScript(names[i], kStart, kQuit), speed);
        }
        size_t killed_at = 0;
        if (speed == 4) {
            // The last joiner is killed once it has played 300 frames.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Log(first + 3).size() < 300 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            programs_.Kill(first + 3);
            killed_at = Log(first + 3).size();
            ASSERT_GE(killed_at, 300u);
        }
        ASSERT_TRUE(programs_.WaitAll(120));
        const int playing = speed == 4 ? 3 : 4;
        ExpectCleanEnds(first, playing);
        EXPECT_GT(hub.Dropped(), 20);
        std::vector<std::vector<std::string>> logs;
        for (int i = first; i < first + playing; ++i) logs.push_back(Log(i));
        ExpectEndsTogether(logs);
        ExpectSameFrames(logs, speed == 4 ? killed_at + 500 : 1000);
        for (int i = first; i < first + playing; ++i) {
            int lead = 0, resends = 0, failures = 0, lost = -1;
            EXPECT_EQ(std::sscanf(NetworkLine(i).c_str(), "network lead %d resends %d failures %d lost %d",
                                  &lead, &resends, &failures, &lost),
                      4)
                << NetworkLine(i);
            // The killed machine, and nobody else, was dropped.
            EXPECT_EQ(lost, speed == 4 ? 1 : 0) << "machine " << i - first;
        }
    }
    port_ = ports_.front();
}

// A round played to its end: both joiners give up, one after the other; every machine shows the same
// score table (the host's win, nobody's kills), a key leaves it, and the three set up and start the
// next round, again in step.
TEST_F(NetworkRunTest, ARoundEndsWithTheSameScoreTableOnEveryMachineAndTheNextRoundStarts) {
    constexpr int kFirstStart = 2200;
    constexpr int kTable = 5000;      // every machine shows the table by then
    constexpr int kNextRound = 5300;  // the join dialog is up again, without the game-type dialog
    constexpr int kSecondStart = kNextRound + 2000;
    constexpr int kEnd = kSecondStart + 1600;
    const char* const names[] = {nullptr, "two", "tri"};
    ShareClock(3);
    for (int i = 0; i < 3; ++i) {
        std::string script = MultiplayerMenuScript() + NetworkSetupScript(names[i], 201, kFirstStart, 2000);
        // The joiners give up: R asks, Enter answers yes.
        if (i > 0) {
            const int at = 2700 + 300 * i;
            script += std::to_string(at) + " key r\n" + std::to_string(at + 30) + " key enter\n";
        }
        script += std::to_string(kTable) + " capture table.png\n";
        script += std::to_string(kTable + 20) + " key space\n";
        script += NetworkDialogScript(names[i], kNextRound, kSecondStart, kSecondStart - 200);
        script += std::to_string(kEnd) + " quit\n";
        Start(i, 3, script);
    }
    ASSERT_TRUE(programs_.WaitAll(90));
    ExpectCleanEnds(0, 3);

    std::vector<platform::IndexedImage> tables(3);
    for (int i = 0; i < 3; ++i) {
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i) + "/table.png", tables[i], &error)) << error;
        // The palette turns its shimmering colours as the table waits: the pictures are compared.
        EXPECT_EQ(tables[i].pixels, tables[0].pixels) << "machine " << i;
    }
    // Three rows of names, and nothing under them: the name column against its empty background.
    const std::vector<uint8_t>& table = tables[0].pixels;
    const uint8_t background = table[150 * 320 + 20];
    const auto inked = [&](int y) {
        int count = 0;
        for (int x = 15; x < 100; ++x) count += table[static_cast<size_t>(y * 320 + x)] != background;
        return count;
    };
    for (const int y : {44, 56, 68}) EXPECT_GT(inked(y), 0) << y;
    EXPECT_EQ(inked(80), 0);

    const std::vector<std::vector<std::string>> logs = {Log(0), Log(1), Log(2)};
    for (const auto& log : logs) {
        EXPECT_EQ(GamesIn(log), 2);
    }
    ExpectEndsTogether(logs);
    ExpectSameFrames(logs, 300);
}

// A hostile player's relay, between the host (a) and the joiner (b), and a stranger at a third
// address that both machines can reach. While the game is set up it sends, as a player would not: a
// "Join?" in the joiner's name from the stranger, one under a new name from the joiner's address, a
// "Player!" of the game in the host's name from the stranger and one under a new name from the
// host's address, and chat lines in the other player's name. Once the game plays it sends, behind a
// true FRAMEINFO of the player it stands for, the records that player may not send.
class HostileForger : public Forger {
  public:
    static constexpr int64_t kTick = 1'000'000'000 / 60;
    HostileForger(const std::string& stranger, int port) : stranger_address_(stranger) {
        stranger_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in e = {};
        e.sin_family = AF_INET;
        e.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, stranger.c_str(), &e.sin_addr);
        EXPECT_EQ(bind(stranger_, reinterpret_cast<const sockaddr*>(&e), sizeof e), 0);
    }
    ~HostileForger() override { close(stranger_); }

    void Saw(bool from_a, const uint8_t* datagram, size_t length) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint8_t* data = datagram + platform::kIpxHeaderSize;
        if (length < platform::kIpxHeaderSize + 7) return;
        // The header names the socket the datagram goes to: the forgeries take it over.
        std::memcpy(ipx_header_, datagram, sizeof ipx_header_);
        const size_t data_length = length - platform::kIpxHeaderSize;
        const uint16_t magic = static_cast<uint16_t>(data[0] | data[1] << 8);
        if (magic == kIpxProductId && data_length >= 7 + kEventSize) {
            GameEvent head;
            std::memcpy(head.bytes, data + 7, kEventSize);
            if (head.Type() == EventType::FrameInfo) (from_a ? host_head_ : joiner_head_) = head;
        } else if (magic == kGlobalMagic && data_length > static_cast<size_t>(kGlobalHeaderSize) && from_a) {
            GlobalPacket packet;
            if (DecodeGlobalPacket(data + kGlobalHeaderSize,
                                   static_cast<int32_t>(data_length) - kGlobalHeaderSize, &packet) &&
                packet.command == GlobalCommand::GameAnswer)
                game_name_ = packet.name;
        }
    }

    void Tick(int64_t now, Hub& hub) override {
        AcknowledgeStrangersMail();
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t tick = now / kTick;
        while (next_ < std::size(kActions) && tick >= kActions[next_].tick) Act(kActions[next_++].what, hub);
    }
    size_t Done() const { return next_; }

  private:
    enum What {
        kJoinAsJoinerFromStranger,
        kJoinUnderNewNameFromJoiner,
        kPlayerAsHostFromStranger,
        kPlayerUnderNewNameFromHost,
        kChatAsHostFromStranger,
        kChatAsJoinerFromStranger,
        kChatAsHostFromJoiner,
        kAnimation,
        kSpecial,
        kResponseTime,
        kPastFrame,
        kFarFrame,
        kLead200,
    };
    struct Action {
        int64_t tick;
        What what;
    };
    // The joiner has joined by tick 3,400 (its last try is at 3,000); the host starts at 5,000.
    static constexpr Action kActions[] = {
        {3600, kJoinAsJoinerFromStranger},
        {3650, kJoinUnderNewNameFromJoiner},
        {3700, kPlayerAsHostFromStranger},
        {3750, kPlayerUnderNewNameFromHost},
        {3800, kChatAsHostFromStranger},
        {3850, kChatAsJoinerFromStranger},
        {3900, kChatAsHostFromJoiner},
        {6000, kAnimation},
        {6050, kSpecial},
        {6100, kResponseTime},
        {6150, kPastFrame},
        {6200, kFarFrame},
        {6250, kLead200},
    };

    std::vector<uint8_t> Global(const GlobalPacket& packet) const {
        std::vector<uint8_t> datagram(platform::kIpxHeaderSize + kGlobalHeaderSize + kGlobalPacketSize, 0);
        std::memcpy(datagram.data(), ipx_header_, sizeof ipx_header_);
        uint8_t* data = datagram.data() + platform::kIpxHeaderSize;
        data[0] = kGlobalMagic & 0xFF;
        data[1] = kGlobalMagic >> 8;
        data[2] = kPacketNoAck;
        data[3] = 0x77;
        EncodeGlobalPacket(packet, data + kGlobalHeaderSize);
        data[17] = kIpxProductId & 0xFF;
        data[18] = kIpxProductId >> 8;
        return datagram;
    }
    std::vector<uint8_t> Private(const GameEvent& head, const GameEvent& event) const {
        std::vector<uint8_t> datagram(platform::kIpxHeaderSize + 7, 0);
        std::memcpy(datagram.data(), ipx_header_, sizeof ipx_header_);
        uint8_t* data = datagram.data() + platform::kIpxHeaderSize;
        data[0] = kIpxProductId & 0xFF;
        data[1] = kIpxProductId >> 8;
        data[2] = kPacketNoAck;
        data[3] = 0x55;
        datagram.insert(datagram.end(), head.bytes, head.bytes + kEventSize);
        datagram.insert(datagram.end(), event.bytes, event.bytes + kEventSize);
        return datagram;
    }
    // An event of the head's player, for the head's frame.
    static GameEvent EventOf(const GameEvent& head, EventType type, int frame_offset = 0) {
        GameEvent event;
        MakeEvent(event, type);
        event.SetFrameAndHouse(static_cast<uint32_t>(static_cast<int64_t>(head.Frame()) + frame_offset),
                               static_cast<uint8_t>(head.HouseIndex()));
        event.SetSender(head.Sender());
        return event;
    }
    void FromStranger(const std::vector<uint8_t>& datagram, bool to_host, Hub& hub) {
        const sockaddr_in& to = hub.EndpointOf(to_host);
        sendto(stranger_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    GlobalPacket Chat(const char* name) const {
        GlobalPacket chat = MakeGlobalPacket(GlobalCommand::Message, name);
        std::snprintf(chat.text, sizeof chat.text, "forged");
        chat.game_crc = StringCrc(game_name_.c_str());
        return chat;
    }
    // Both machines, and the records for each: those either may not send, and from the joiner the
    // host's own.
    void Forge(Hub& hub, const std::function<GameEvent(const GameEvent&, bool& send)>& make, bool host_too) {
        for (const bool to_host : {true, false}) {
            if (!to_host && !host_too) continue;
            const GameEvent& head = to_host ? joiner_head_ : host_head_;
            bool send = true;
            const GameEvent event = make(head, send);
            if (send) hub.SendTo(to_host, Private(head, event));
        }
    }
    void Act(What what, Hub& hub) {
        switch (what) {
            case kJoinAsJoinerFromStranger: {
                GlobalPacket join = MakeGlobalPacket(GlobalCommand::JoinQuery, "two");
                join.color = 4;
                FromStranger(Global(join), true, hub);
                break;
            }
            case kJoinUnderNewNameFromJoiner: {
                GlobalPacket join = MakeGlobalPacket(GlobalCommand::JoinQuery, "zed");
                join.color = 5;
                hub.SendTo(true, Global(join));
                break;
            }
            case kPlayerAsHostFromStranger:
            case kPlayerUnderNewNameFromHost: {
                const bool stranger = what == kPlayerAsHostFromStranger;
                GlobalPacket player =
                    MakeGlobalPacket(GlobalCommand::PlayerAnswer, stranger ? game_name_.c_str() : "ghost");
                player.color = 4;
                player.game_crc = StringCrc(game_name_.c_str());
                if (stranger) {
                    FromStranger(Global(player), false, hub);
                } else {
                    hub.SendTo(false, Global(player));
                }
                break;
            }
            case kChatAsHostFromStranger: FromStranger(Global(Chat(game_name_.c_str())), false, hub); break;
            case kChatAsJoinerFromStranger: FromStranger(Global(Chat("two")), true, hub); break;
            case kChatAsHostFromJoiner: hub.SendTo(true, Global(Chat(game_name_.c_str()))); break;
            case kAnimation:
                Forge(
                    hub,
                    [](const GameEvent& head, bool&) {
                        GameEvent event = EventOf(head, EventType::Animation);
                        event.PutU8(event_field::kAnimType, 0);
                        event.PutU8(event_field::kAnimHouse, 255);
                        event.PutU32(event_field::kAnimCoord, 0x10001000);
                        return event;
                    },
                    true);
                break;
            case kSpecial:
                Forge(
                    hub,
                    [](const GameEvent& head, bool&) {
                        GameEvent event = EventOf(head, EventType::Special);
                        event.PutU32(kEventData, 0xFFFFFFFF);
                        return event;
                    },
                    false);
                break;
            case kResponseTime:
                Forge(
                    hub,
                    [](const GameEvent& head, bool&) {
                        GameEvent event = EventOf(head, EventType::ResponseTime);
                        event.PutU8(event_field::kLead, 20);
                        return event;
                    },
                    false);
                break;
            case kPastFrame:
                Forge(
                    hub, [](const GameEvent& head, bool&) { return EventOf(head, EventType::Destruct, -20); },
                    true);
                break;
            case kFarFrame:
                Forge(
                    hub,
                    [](const GameEvent& head, bool&) { return EventOf(head, EventType::Destruct, 1000); },
                    true);
                break;
            case kLead200:
                for (const bool to_host : {true, false}) {
                    GameEvent head = to_host ? joiner_head_ : host_head_;
                    const GameEvent event = EventOf(head, EventType::Destruct);
                    head.SetFrameAndHouse(static_cast<uint32_t>(SenderFrame(head) + 200),
                                          static_cast<uint8_t>(head.HouseIndex()));
                    head.PutU8(event_field::kLead, 200);
                    hub.SendTo(to_host, Private(head, event));
                }
                break;
        }
    }
    // The stranger acknowledges what is sent to it, as a machine would, so that nobody's channel
    // waits for it.
    void AcknowledgeStrangersMail() {
        uint8_t datagram[2048];
        sockaddr_in from = {};
        socklen_t size = sizeof from;
        ssize_t got;
        while ((got = recvfrom(stranger_, datagram, sizeof datagram, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &size)) > 0) {
            const uint8_t* data = datagram + platform::kIpxHeaderSize;
            if (got < platform::kIpxHeaderSize + kGlobalHeaderSize || data[2] != kPacketAckWanted) continue;
            std::vector<uint8_t> ack(datagram, datagram + platform::kIpxHeaderSize + kGlobalHeaderSize);
            ack[platform::kIpxHeaderSize + 2] = kPacketAck;
            sendto(stranger_, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
            size = sizeof from;
        }
    }

    std::string stranger_address_;
    int stranger_ = -1;
    std::mutex mutex_;
    uint8_t ipx_header_[platform::kIpxHeaderSize] = {};
    GameEvent host_head_, joiner_head_;
    std::string game_name_;
    size_t next_ = 0;
};

// The host's settings file holds a zero byte, the joiner's is read-only; both are larger than any
// buffer of the game. A relay forges what a hostile player would: the two machines refuse all of it,
// play to the end in step with the forces of a game without it, and leave the files as they were.
TEST_F(NetworkRunTest, AHostilePlayersForgeriesAreRefusedAndTheGameAndTheFilesStayWhole) {
    std::string tail = "\r\n[Notes]\r\n";
    while (tail.size() < 3 * (1u << 19)) tail += "Line" + std::to_string(tail.size()) + "=kept\r\n";
    const std::string zero_tail = tail + std::string(1, '\0') + "[Options]\r\nGameSpeed=1\r\n";

    // Each machine shows its set-up dialog once the forged set-up messages have come.
    const auto script = [](const char* joiner) {
        std::string lines = MultiplayerMenuScript() + NetworkSetupScript(joiner, 201, kStart, 3000);
        const std::string capture = "3990 capture setup.png\n";
        const size_t start = lines.find(std::to_string(kStart) + " ");
        lines.insert(start == std::string::npos ? lines.size() : start, capture);
        return lines + std::to_string(kQuit) + " quit\n";
    };
    // The clean game first, on a clock and a port of its own, beside the forged one.
    ShareClock(2);
    port_ = ports_[1];
    Start(0, 2, script(nullptr), 1);
    Start(1, 2, script("two"), 1);
    port_ = ports_[0];

    ShareClock(3);
    HostileForger forger("127.0.0.14", port_);
    Hub hub({"127.0.0.2", "127.0.0.3"}, {"127.0.0.12", "127.0.0.13"}, port_, clock_path_,
            std::numeric_limits<int64_t>::max(), &forger);
    programs_.Start(
        GamePrograms::NetworkSettings("127.0.0.2", "127.0.0.13,127.0.0.14", port_, clock_.c_str()),
        script(nullptr), "GAME.122", {}, zero_tail);
    programs_.read_only_settings = true;
    programs_.Start(
        GamePrograms::NetworkSettings("127.0.0.3", "127.0.0.12,127.0.0.14", port_, clock_.c_str()),
        script("two"), "GAME.122", {}, tail);
    programs_.read_only_settings = false;
    ASSERT_TRUE(programs_.WaitAll(120));
    ExpectCleanEnds(0, 4);
    EXPECT_EQ(forger.Done(), 13u);

    const std::vector<std::vector<std::string>> forged = {Log(2), Log(3)};
    ExpectEndsTogether(forged);
    ExpectSameFrames(forged, (kQuit - kStart) / 4 - 200);
    // Nothing forged took effect: every player ends with the forces of the clean game (each game
    // draws its own random seed, so their frames differ).
    const auto census = [&](int i) {
        for (const std::string& line : FileLines(programs_.Log(i)))
            if (line.rfind("player ", 0) == 0) return line;
        return std::string();
    };
    EXPECT_EQ(census(2), census(0));
    EXPECT_EQ(census(3), census(1));
    EXPECT_NE(census(2), "");
    // The host refused the joiner's seven, the joiner the host's five (of a lead of 200 the head and
    // the record behind it).
    EXPECT_EQ(NetworkLine(2), "network lead 2 resends 0 failures 0 lost 0 refused 7");
    EXPECT_EQ(NetworkLine(3), "network lead 2 resends 0 failures 0 lost 0 refused 5");

    // No forged chat line, and no phantom player, is on either set-up dialog: each shows what the
    // clean game's shows.
    for (int i : {2, 3}) {
        platform::IndexedImage clean_dialog, forged_dialog;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i - 2) + "/setup.png", clean_dialog, &error))
            << error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i) + "/setup.png", forged_dialog, &error))
            << error;
        EXPECT_EQ(forged_dialog.pixels, clean_dialog.pixels) << "machine " << i - 2;
    }

    const std::string ini = SilentSettings(kBuild);
    EXPECT_TRUE(ReadTextFile(programs_.Folder(2) + "/KORVALD.INI") == ini + zero_tail);
    EXPECT_TRUE(ReadTextFile(programs_.Folder(3) + "/KORVALD.INI") == ini + tail);
    const std::string said = programs_.Output(2);
    size_t count = 0;
    for (size_t at = said.find("zero byte"); at != std::string::npos; at = said.find("zero byte", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << said;
}

// The host of game g of a relay test: it opens the host dialog and, g % 20 times, leaves it and opens
// it again before the joiners come, so that the games draw different seeds (on the virtual clock the
// generator is not seeded from the time of day, and each opening of the dialog takes its next draw).
std::string RelayHostScript(int game, int start, int quit) {
    std::string script = MultiplayerMenuScript() + "201 click left 160 65\n400 click left 255 139\n";
    for (int again = 0; again < game % 20; ++again) {
        const int at = 440 + 30 * again;
        script +=
            std::to_string(at) + " click left 211 125\n" + std::to_string(at + 20) + " click left 255 139\n";
    }
    return script + std::to_string(start) + " click left 107 125\n" + std::to_string(quit) + " quit\n";
}

// Games over far links: each of `counts` a game of a host and joiners, every line between two of its
// machines through a relay with `conditions` from the first datagram on (game g's relay seeded with
// `seed` + g), all played side by side until `quit`, each on a clock, a port and addresses of its own
// (machine i of game g at 127.0.0.(2 + 10g + i), known to the others as 127.0.1.(2 + 10g + i)). The
// host starts at `start`. For each game the index of its first machine and its machines' frame lines.
struct RelayGame {
    int first = 0;
    std::vector<std::vector<std::string>> logs;
    int lost = 0, doubled = 0, reordered = 0;
    // Private acknowledgements from machine i to machine j at i * count + j.
    std::vector<int> private_acks;
};
std::vector<RelayGame> PlayRelayGames(
    GamePrograms& programs, const std::vector<int>& counts, const LineConditions& conditions, uint32_t seed,
    int start, int quit, int seconds,
    const std::function<std::string(int game, int machine)>& script = nullptr) {
    const char* const joiners[] = {"two", "tri", "for", "fiv", "six"};
    const std::vector<uint16_t> ports = FreeUdpPorts(static_cast<int>(counts.size()));
    std::vector<RelayGame> games;
    std::vector<std::unique_ptr<LinkRelay>> relays;
    for (size_t g = 0; g < counts.size(); ++g) {
        const int count = counts[g];
        games.emplace_back();
        games.back().first = programs.Count();
        const std::string clock = programs.SharedClock(count + 1);
        std::vector<std::string> addresses, faces;
        for (int i = 0; i < count; ++i) {
            addresses.push_back(Address(i, static_cast<int>(g)));
            faces.push_back("127.0.1." + std::to_string(i + 2 + 10 * static_cast<int>(g)));
        }
        relays.push_back(std::make_unique<LinkRelay>(addresses, faces, ports[g],
                                                     clock.substr(clock.find(':') + 1), conditions,
                                                     seed + static_cast<uint32_t>(g)));
        for (int i = 0; i < count; ++i) {
            const std::string peers = RelayPeersOf(faces, static_cast<size_t>(i));
            const std::string lines = script   ? script(static_cast<int>(g), i)
                                      : i == 0 ? RelayHostScript(static_cast<int>(g), start, quit)
                                               : NetworkGameScript(joiners[i - 1], start, quit, start - 400);
            programs.Start(GamePrograms::NetworkSettings(addresses[static_cast<size_t>(i)], peers, ports[g],
                                                         clock.c_str()),
                           lines);
        }
    }
    EXPECT_TRUE(programs.WaitAll(seconds));
    for (size_t g = 0; g < games.size(); ++g) {
        for (int i = games[g].first; i < games[g].first + counts[g]; ++i) {
            EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);
            games[g].logs.push_back(FrameLines(programs.Log(i)));
        }
        games[g].lost = relays[g]->Lost();
        games[g].doubled = relays[g]->Doubled();
        games[g].reordered = relays[g]->Reordered();
        for (size_t i = 0; i < static_cast<size_t>(counts[g]); ++i)
            for (size_t j = 0; j < static_cast<size_t>(counts[g]); ++j)
                games[g].private_acks.push_back(relays[g]->PrivateAcknowledgements(i, j));
    }
    return games;
}

// The games a relay test plays side by side: a few in the test's own run; KORVALD_RELAY_GAMES=20,5
// plays that many of two and of four machines.
std::vector<int> RelayGameCounts(int twos, int fours) {
    if (const char* wanted = std::getenv("KORVALD_RELAY_GAMES")) std::sscanf(wanted, "%d,%d", &twos, &fours);
    std::vector<int> counts(static_cast<size_t>(twos), 2);
    counts.insert(counts.end(), static_cast<size_t>(fours), 4);
    return counts;
}

// Over links of 100 ms there and back, give or take 10 ms, that lose 2 % of the datagrams from the
// first one on (and, in the second table row, send 5 % twice and hold 5 % back behind later ones),
// every game of two and of four machines sets up, starts and plays in step: the joiners play the
// host's game, frame for frame.
TEST_F(NetworkRunTest, GamesOverFarLossyLinksSetUpStartAndPlayInStep) {
    struct Case {
        const char* name;
        LineConditions conditions;
        uint32_t seed;
    };
    const Case cases[] = {
        {"lossy", {50, 5, 2, 0, 0}, 100},
        {"lossy, doubled and reordered", {50, 5, 2, 5, 5}, 200},
    };
    constexpr int kRelayStart = 2600, kRelayQuit = kRelayStart + 4 * 700;
    // Under the sanitizers, where a frame costs many times more, one game of each.
    const std::vector<int> counts = RelayGameCounts(kSanitizedBuild ? 1 : 3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RelayGame> games = PlayRelayGames(
            programs_, counts, c.conditions, c.seed, kRelayStart, kRelayQuit, kSanitizedBuild ? 900 : 300);
        int played = 0;
        for (size_t g = 0; g < games.size(); ++g) {
            SCOPED_TRACE("game " + std::to_string(g) + " of " + std::to_string(games[g].logs.size()));
            ExpectEndsTogether(games[g].logs);
            ExpectSameFrames(games[g].logs, 500);
            bool same = true;
            for (const auto& log : games[g].logs)
                same = same && log.size() >= 500 && log[499] == games[g].logs[0][499];
            played += same;
            EXPECT_GT(games[g].lost, 0);
            if (c.conditions.duplicate_percent > 0) {
                EXPECT_GT(games[g].doubled, 0);
                EXPECT_GT(games[g].reordered, 0);
            }
        }
        std::printf("%s: %d of %zu games in step\n", c.name, played, games.size());
        std::fflush(stdout);
    }
}

// Both players give orders, each its own (the base building of a player: select, move, build), over
// links of 250 ms there and back, give or take 25 ms, that lose 5 % of the datagrams: the two play the
// same frames, and the lead they end with is the one the host sets
// from the round trip it measured with the orders' packets (an eighth of some 15 to 20 ticks, held at
// the least lead of 2).
TEST_F(NetworkRunTest, BothPlayersOrdersOverAFarLossyLinkPlayTheSameFrames) {
    constexpr int kOrdersStart = 2600;
    const char* const names[] = {nullptr, "two"};
    std::string scripts[2];
    int quit = 0;
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines;
        quit = AddBaseBuilding(lines, kOrdersStart + 200) + 90;
        scripts[i] = MultiplayerMenuScript() +
                     NetworkSetupScript(names[i], 201, kOrdersStart, kOrdersStart - 400) +
                     OrderedScript(lines) + std::to_string(quit) + " quit\n";
    }
    const std::vector<RelayGame> games =
        PlayRelayGames(programs_, {2}, {125, 12, 5, 0, 0}, 7, kOrdersStart, quit, kSanitizedBuild ? 900 : 300,
                       [&](int, int machine) { return scripts[machine]; });
    const RelayGame& game = games[0];
    ExpectEndsTogether(game.logs);
    ExpectSameFrames(game.logs, 4000);
    EXPECT_GT(game.lost, 100);
    // Each machine's orders went in packets that wanted an acknowledgement (a packet without orders
    // wants none), and the other machine acknowledged them. (Where the orders land is the lockstep's:
    // both play the same frames. The base itself is not awaited: the far link plays some 0.9 of the
    // timer's frames, and the script's clicks are timed for a clean one.)
    EXPECT_GT(game.private_acks[0 * 2 + 1], 0) << "the host's acknowledgements of the joiner's orders";
    EXPECT_GT(game.private_acks[1 * 2 + 0], 0) << "the joiner's acknowledgements of the host's orders";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("machine " + std::to_string(i));
        int lead = 0, resends = 0, failures = 0, lost = -1;
        ASSERT_EQ(
            std::sscanf(NetworkLine(game.first + i).c_str(), "network lead %d resends %d failures %d lost %d",
                        &lead, &resends, &failures, &lost),
            4)
            << NetworkLine(game.first + i);
        EXPECT_EQ(lead, 2);
        EXPECT_EQ(lost, 0);
    }
}

// A program that is no game program, on the machine of two game programs (both at one address, each
// at a port of the game's list) but at a port outside the list: all through the set-up it asks to join
// as "Ghost", answers the players' queries as a player of the game, and chats to both, as a
// datagram of the game would.
class Stranger {
  public:
    Stranger(const std::string& address, uint16_t own_port, std::vector<uint16_t> game_ports)
        : address_(address), game_ports_(std::move(game_ports)) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in e = At(own_port);
        EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&e), sizeof e), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~Stranger() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int Sent() const { return sent_; }

  private:
    sockaddr_in At(uint16_t port) const {
        sockaddr_in e = {};
        e.sin_family = AF_INET;
        e.sin_port = htons(port);
        inet_pton(AF_INET, address_.c_str(), &e.sin_addr);
        return e;
    }
    std::vector<uint8_t> Global(const GlobalPacket& packet, uint32_t id) const {
        std::vector<uint8_t> datagram(platform::kIpxHeaderSize + kGlobalHeaderSize + kGlobalPacketSize, 0);
        datagram[0] = datagram[1] = 0xFF;
        datagram[5] = platform::kIpxPacketType;
        datagram[16] = kIpxGameSocket >> 8;
        datagram[17] = kIpxGameSocket & 0xFF;
        uint8_t* data = datagram.data() + platform::kIpxHeaderSize;
        data[0] = kGlobalMagic & 0xFF;
        data[1] = kGlobalMagic >> 8;
        data[2] = kPacketAckWanted;
        std::memcpy(data + 3, &id, 4);
        data[17] = kIpxProductId & 0xFF;
        data[18] = kIpxProductId >> 8;
        EncodeGlobalPacket(packet, data + kGlobalHeaderSize);
        return datagram;
    }
    void Run() {
        // The game is named after its host, whose name is the settings file's.
        const uint32_t game_crc = StringCrc("Noname");
        GlobalPacket join = MakeGlobalPacket(GlobalCommand::JoinQuery, "Ghost");
        join.color = 5;
        GlobalPacket player = MakeGlobalPacket(GlobalCommand::PlayerAnswer, "Ghost");
        player.color = 5;
        player.game_crc = game_crc;
        GlobalPacket game = MakeGlobalPacket(GlobalCommand::GameAnswer, "Ghosts");
        game.version = 2;
        game.flags = kGameOpenFlag;
        GlobalPacket chat = MakeGlobalPacket(GlobalCommand::Message, "Ghost");
        std::snprintf(chat.text, sizeof chat.text, "boo");
        chat.game_crc = game_crc;
        uint32_t id = 0;
        while (!stop_) {
            for (const GlobalPacket& packet : {join, player, game, chat}) {
                for (const uint16_t port : game_ports_) {
                    const std::vector<uint8_t> datagram = Global(packet, id++);
                    const sockaddr_in to = At(port);
                    sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to);
                    ++sent_;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string address_;
    std::vector<uint16_t> game_ports_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

// Two game programs on one machine, each at a port of the game's list, set a game up and play it, once
// alone and once with a stranger beside them: neither hears it. Each shows the set-up dialog it shows
// without the stranger, and both play the frames of the game without it.
TEST_F(NetworkRunTest, AStrangerOutsideTheGamesPortsChangesNothingEitherProgramShowsOrPlays) {
    constexpr int kSetupCapture = 3990;
    const auto script = [](const char* joiner) {
        std::string lines = MultiplayerMenuScript() + NetworkSetupScript(joiner, 201, kStart, 3000);
        const size_t start = lines.find(std::to_string(kStart) + " ");
        lines.insert(start == std::string::npos ? lines.size() : start,
                     std::to_string(kSetupCapture) + " capture setup.png\n");
        return lines + std::to_string(kQuit) + " quit\n";
    };
    const std::vector<uint16_t> ports = FreeUdpPorts(5);
    // Game g's programs stand at 127.0.0.(2 + g), at ports 2g and 2g + 1 of the list; the stranger at
    // port 4.
    const auto settings = [&](int g) {
        return std::vector<std::string>{
            std::string("KORVALD_CLOCK=") + clock_, "KORVALD_IPX_ADDRESS=" + Address(g),
            "KORVALD_IPX_PEERS=", "KORVALD_IPX_PORTS=" + PortList({ports[2 * g], ports[2 * g + 1]})};
    };
    for (int g = 0; g < 2; ++g) {
        ShareClock(2);
        programs_.Start(settings(g), script(nullptr));
        programs_.Start(settings(g), script("two"));
    }
    // The stranger goes to the second game's programs.
    Stranger stranger(Address(1), ports[4], {ports[2], ports[3]});
    ASSERT_TRUE(programs_.WaitAll(120));
    ExpectCleanEnds(0, 4);
    EXPECT_GT(stranger.Sent(), 100);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "host" : "joiner");
        platform::IndexedImage clean, visited;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(i) + "/setup.png", clean, &error)) << error;
        ASSERT_TRUE(platform::ReadPngFile(programs_.Folder(2 + i) + "/setup.png", visited, &error)) << error;
        EXPECT_EQ(visited.pixels, clean.pixels);
        // The same frames as the game without the stranger (the last few may differ in number: each
        // game leaves at the same tick, a frame more or less played by then).
        ExpectSameFrames({Log(i), Log(2 + i)}, (kQuit - kStart) / 4 - 200);
        ExpectEndsTogether({Log(i), Log(2 + i)});
        EXPECT_EQ(NetworkLine(2 + i), NetworkLine(i));
    }
    ExpectSameFrames({Log(0), Log(1)}, (kQuit - kStart) / 4 - 200);
}

}  // namespace

namespace {

// Two players set a network game up and build a base, as players do: each edits the name its field
// shows (Backspace and typing), the host types the credits over those its field shows, and once the
// game runs each deploys its base carrier, builds a power plant, a refinery and a barracks from the
// sidebar and trains a soldier. On the virtual clocks the host draws the same seed in every run, so
// that the start, and where the clicks land, is the same each time.
TEST_F(NetworkRunTest, PlayersEditTheirNamesAndCreditsDeployTheirBaseCarriersAndBuild) {
    constexpr int kGameStart = 2200;
    ShareClock(2);
    for (int i = 0; i < 2; ++i) {
        // The lines, put in the order of their ticks at the end, however the steps below interleave.
        std::vector<std::pair<int, std::string>> lines;
        const auto at = [&](int t, const std::string& what) { lines.emplace_back(t, what); };
        at(201, "click left 160 65");  // the network game
        // "Noname" becomes "North" and "Nova": four Backspaces leave "No".
        for (int k = 0; k < 4; ++k) at(300 + k, "key backspace");
        const std::string rest = i == 0 ? "rth" : "va";
        for (size_t k = 0; k < rest.size(); ++k) at(310 + static_cast<int>(k), std::string("key ") + rest[k]);
        if (i == 0) {
            at(400, "click left 255 139");  // new game
            // The credits field shows 3000: three Backspaces leave "3", and 500 makes 3500.
            at(500, "click left 170 89");
            for (int k = 0; k < 3; ++k) at(510 + k, "key backspace");
            for (int k = 0; k < 3; ++k) at(520 + k, std::string("key ") + "500"[k]);
            at(kGameStart, "click left 107 125");  // start
        } else {
            for (int join = 600; join < 2000; join += 800) {
                at(join, "click left 63 139");
                at(join + 400, "key enter");
            }
        }
        at(AddBaseBuilding(lines, kGameStart + 200) + 90, "quit");
        Start(i, 2, MultiplayerMenuScript() + OrderedScript(lines));
    }
    // Some 5,000 frames: under the sanitizers, where a frame costs many times more, they take minutes.
    ASSERT_TRUE(programs_.WaitAll(kSanitizedBuild ? 900 : 120));
    ExpectCleanEnds(0, 2);
    const std::vector<std::vector<std::string>> logs = {Log(0), Log(1)};
    ExpectEndsTogether(logs);
    ExpectSameFrames(logs, 700);
    const char* const names[] = {"North", "Nova"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string(names[i]) + " in " + programs_.Folder(i));
        EXPECT_NE(ReadTextFile(programs_.Folder(i) + "/KORVALD.INI").find(std::string("Handle=") + names[i]),
                  std::string::npos);
        ExpectBaseInCensus(ReadTextFile(programs_.Log(i)), 3500);
    }
}

}  // namespace
