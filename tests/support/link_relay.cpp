/*
 * Carries UDP datagrams between the machines of a network game over lines that delay, lose, double
 * and reorder them. Each machine has a face, a socket bound to the address the others know it by.
 * Take reads a face and draws the datagram's fate, Schedule files it in pending_ under its due
 * time, and Release sends what is due from the sender's face. A thread of the relay's own repeats
 * these steps in Run from the end of the constructor until the destructor, on the shared clock or
 * in real time.
 */
#include "tests/support/link_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/shared_clock.h"

namespace {

// Times in the relay are in nanoseconds.
constexpr int64_t kMillisecond = 1'000'000;

// The result is in network byte order, as the socket structures hold it, so it can be compared
// with a datagram's source as it is.
in_addr_t AddressOf(const std::string& text) {
    in_addr address{};
    inet_pton(AF_INET, text.c_str(), &address);
    return address.s_addr;
}

}  // namespace

std::string RelayPeersOf(const std::vector<std::string>& faces, size_t i) {
    std::string peers;
    for (size_t j = 0; j < faces.size(); ++j) {
        // A machine is not its own peer: of the faces A, B and C, number 1 gets "A,C".
        if (j == i) continue;
        if (!peers.empty()) peers += ",";
        peers += faces[j];
    }
    return peers;
}

LinkRelay::LinkRelay(const std::vector<std::string>& addresses, const std::vector<std::string>& faces,
                     int port, std::string clock_path, LineConditions conditions, uint32_t seed)
    : port_(htons(static_cast<uint16_t>(port))), clock_path_(std::move(clock_path)), conditions_(conditions) {
    // `faces` runs parallel to `addresses` and must hold at least as many entries.
    for (size_t i = 0; i < addresses.size(); ++i) {
        machines_.push_back(AddressOf(addresses[i]));
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in face{};
        face.sin_family = AF_INET;
        face.sin_port = port_;
        face.sin_addr.s_addr = AddressOf(faces[i]);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&face), sizeof face) != 0)
            std::fprintf(stderr, "relay: cannot bind %s:%d\n", faces[i].c_str(), port);
        faces_.push_back(fd);
    }
    const size_t count = addresses.size();
    for (size_t line = 0; line < count * count; ++line) {
        Line l{seed * 2654435761u + static_cast<uint32_t>(line) * 40503u + 1u};
        for (int warm = 0; warm < 4; ++warm) l.Next();
        lines_.push_back(l);
    }
    // The thread starts last, because Run uses the sockets and lines made above.
    thread_ = std::thread([this] { Run(); });
}

LinkRelay::~LinkRelay() {
    stop_ = true;
    // The thread has to end before its sockets are closed. Datagrams still pending are dropped.
    thread_.join();
    for (const int fd : faces_) close(fd);
}

void LinkRelay::Schedule(size_t from, size_t to, const uint8_t* datagram, size_t length, int64_t now,
                         bool held) {
    Line& line = lines_[from * machines_.size() + to];
    int64_t delay = conditions_.delay_ms * kMillisecond;
    if (conditions_.jitter_ms > 0) {
        // Even over -jitter .. +jitter, in microseconds.
        const auto span = static_cast<uint32_t>(2 * conditions_.jitter_ms * 1000 + 1);
        // With a jitter of 3 ms the span is 6001, and draws of 0 to 6000 microseconds become -3 to
        // +3 ms.
        delay += static_cast<int64_t>(line.Next() % span) * 1000 - conditions_.jitter_ms * kMillisecond;
    }
    // A held datagram waits the basic delay twice, so that later ones can overtake it; with a
    // delay of 0 it is not held back.
    if (held) delay += conditions_.delay_ms * kMillisecond;
    // Jitter larger than the delay could give a time in the past, so the datagram is due now at
    // the earliest.
    pending_.emplace(now + (delay > 0 ? delay : 0),
                     Pending{from, to, std::vector<uint8_t>(datagram, datagram + length)});
}

bool LinkRelay::Take(size_t to, int64_t now) {
    uint8_t datagram[2048];
    sockaddr_in source{};
    socklen_t source_size = sizeof source;
    const ssize_t got = recvfrom(faces_[to], datagram, sizeof datagram, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&source), &source_size);
    // False means that nothing was waiting. A datagram that is read and then dropped still returns
    // true, so that Run goes on emptying the socket.
    if (got <= 0) return false;
    size_t from = 0;
    while (from < machines_.size() && machines_[from] != source.sin_addr.s_addr) ++from;
    // Only the machines' own datagrams pass, from their port.
    if (from == machines_.size() || from == to || source.sin_port != port_) return true;
    // Counted before the loss is drawn, so lost datagrams are included.
    ++taken_;
    // The data behind the 30-byte IPX header: the product id 0xAA01 and type 2 make a private
    // acknowledgement.
    if (got >= 33 && datagram[30] == 0x01 && datagram[31] == 0xAA && datagram[32] == 2 &&
        from * machines_.size() + to < kMostLines)
        ++private_acks_[from * machines_.size() + to];
    Line& line = lines_[from * machines_.size() + to];
    // The draw is 0 to 99: 0 percent loses nothing and 100 everything. The order of the draws,
    // loss, doubling, holding, then jitter, decides what a given seed reproduces.
    if (static_cast<int>(line.Next() % 100) < conditions_.loss_percent) {
        ++lost_;
        return true;
    }
    const bool doubled = static_cast<int>(line.Next() % 100) < conditions_.duplicate_percent;
    const bool held = static_cast<int>(line.Next() % 100) < conditions_.reorder_percent;
    if (held) ++reordered_;
    Schedule(from, to, datagram, static_cast<size_t>(got), now, held);
    if (doubled) {
        ++doubled_;
        // The copy draws a jitter of its own and is not held, so it may arrive before the first.
        Schedule(from, to, datagram, static_cast<size_t>(got), now, false);
    }
    return true;
}

void LinkRelay::Release(int64_t now) {
    while (!pending_.empty() && pending_.begin()->first <= now) {
        const Pending& p = pending_.begin()->second;
        // Sent on from the sender's face: the address the receiver knows the sender by.
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = port_;
        to.sin_addr.s_addr = machines_[p.to];
        sendto(faces_[p.from], p.datagram.data(), p.datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // Erased only after sending, as `p` refers to the entry itself.
        pending_.erase(pending_.begin());
    }
}

void LinkRelay::Run() {
    // The clock's membership belongs to this thread. Without a shared clock the lines keep real time.
    const bool real = clock_path_.empty();
    platform::SharedClockMember clock(real ? "" : clock_path_);
    const auto real_now = [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
    std::vector<pollfd> fds;
    for (const int fd : faces_) fds.push_back({fd, POLLIN, 0});
    while (!stop_) {
        if (real) {
            // One time serves the whole round, so the datagrams read in it count their delays from
            // the same moment.
            const int64_t now = real_now();
            for (bool any = true; any;) {
                any = false;
                // Take stands before `any` on purpose: the other way round, the first datagram
                // found would skip the remaining faces in this pass.
                for (size_t to = 0; to < faces_.size(); ++to) any = Take(to, now) || any;
            }
            Release(now);
            // Wakes at once for a new datagram, and after 1 ms at the latest to look for pending
            // ones that have come due.
            poll(fds.data(), fds.size(), 1);
            continue;
        }
        const int64_t now = clock.Time();
        for (bool any = true; any;) {
            any = false;
            for (size_t to = 0; to < faces_.size(); ++to) any = Take(to, now) || any;
        }
        // What is due at this time goes out before WaitToLook is called.
        Release(now);
        // Nobody moves the time (the machines have not joined, or have ended): look again soon.
        if (!clock.WaitToLook()) poll(fds.data(), fds.size(), 2);
    }
}
