#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

// How a line of a network carries datagrams one way: each waits `delay_ms` give or take up to
// `jitter_ms` (drawn evenly, so that close datagrams may overtake each other), and of every hundred
// `loss_percent` are lost, `duplicate_percent` arrive twice (the copy with a delay of its own) and
// `reorder_percent` are held back a further `delay_ms`, behind what is sent after them.
struct LineConditions {
    int delay_ms = 0;
    int jitter_ms = 0;
    int loss_percent = 0;
    int duplicate_percent = 0;
    int reorder_percent = 0;
};

// A relay between every pair of machines of a test network on loopback, standing for the network
// between hosts far apart. Machine i stands at `addresses[i]` and every other machine knows it by its
// face `faces[i]`, an address of the relay's: a datagram machine i sends to face j arrives at machine j
// from face i, after the line from i to j has carried it. All use one UDP port. The relay is a passive
// member of the machines' shared clock (platform/shared_clock.h), so that the delays are times of
// the game's own clock however busy the machine running the test is; each line draws from a generator
// of its own, seeded from `seed` and the line, so that a run is repeatable up to the scheduling of the
// programs. With `clock_path` empty (programs on the real clock) the delays are real time.
// The peers machine `i` is given through a relay: every other machine's face, comma-separated, as
// the programs' peer list takes them.
std::string RelayPeersOf(const std::vector<std::string>& faces, size_t i);

class LinkRelay {
  public:
    LinkRelay(const std::vector<std::string>& addresses, const std::vector<std::string>& faces, int port,
              std::string clock_path, LineConditions conditions, uint32_t seed);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    // What the lines did so far: datagrams taken in, lost, sent twice and held back.
    int Taken() const { return taken_; }
    int Lost() const { return lost_; }
    int Doubled() const { return doubled_; }
    int Reordered() const { return reordered_; }
    // The acknowledgements of private (lockstep) packets machine `from` sent to machine `to`: each
    // answers a packet of `to`'s that wanted one, which only a packet carrying orders does.
    int PrivateAcknowledgements(size_t from, size_t to) const {
        return from * machines_.size() + to < kMostLines ? private_acks_[from * machines_.size() + to].load()
                                                         : 0;
    }

  private:
    struct Line {
        uint32_t state;
        // The next draw of the line's generator: 0 .. 2^31 - 1.
        uint32_t Next() {
            state = state * 1103515245u + 12345u;
            return state >> 1;
        }
    };
    struct Pending {
        size_t from, to;
        std::vector<uint8_t> datagram;
    };

    // Takes what waits at machine `to`'s face; false when nothing did.
    bool Take(size_t to, int64_t now);
    void Schedule(size_t from, size_t to, const uint8_t* datagram, size_t length, int64_t now, bool held);
    void Release(int64_t now);
    void Run();

    std::vector<uint32_t> machines_;  // addresses, network byte order
    std::vector<int> faces_;          // a socket bound at each face
    uint16_t port_;                   // network byte order
    std::string clock_path_;
    LineConditions conditions_;
    std::vector<Line> lines_;  // from * count + to
    std::multimap<int64_t, Pending> pending_;
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0}, lost_{0}, doubled_{0}, reordered_{0};
    static constexpr size_t kMostLines = 64;
    std::atomic<int> private_acks_[kMostLines] = {};
    std::thread thread_;
};
