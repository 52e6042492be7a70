#include "tests/support/pty_cable.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>

#include "platform/shared_clock.h"

namespace {

int OpenRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// A frame whose packet's first data byte is CONNECT's (100).
bool HoldsConnect(const uint8_t* bytes, ssize_t count) {
    for (ssize_t i = 0; i + 13 < count; ++i) {
        if (bytes[i] == 0xBD && bytes[i + 1] == 0xDA && bytes[i + 4] == 0xAF && bytes[i + 5] == 0xDE &&
            bytes[i + 13] == 100)
            return true;
    }
    return false;
}

}  // namespace

PtyCable::PtyCable(std::string a, std::string b, std::string clock)
    : paths_{std::move(a), std::move(b)}, clock_(std::move(clock)) {
    thread_ = std::thread([this] { Run(); });
}

PtyCable::~PtyCable() {
    stop_ = true;
    thread_.join();
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

void PtyCable::Drop() {
    const std::lock_guard<std::mutex> hold(drop_lock_);
    heard_connect_[0] = heard_connect_[1] = false;
    dropped_ = true;
}

void PtyCable::HoldBetween(int64_t from, int64_t until) {
    hold_from_ = from;
    hold_until_ = until;
}

void PtyCable::Deliver(int side, const uint8_t* bytes, size_t count) {
    const int fd = Open(side);
    for (size_t sent = 0; fd >= 0 && sent < count;) {
        const ssize_t put = ::write(fd, bytes + sent, count - sent);
        if (put > 0) {
            sent += static_cast<size_t>(put);
        } else if (errno != EAGAIN) {
            break;
        }
    }
}

void PtyCable::Reopen(int side) {
    // A program makes its link anew for each terminal it opens, and the cable opens the terminal a link
    // names once: after it hangs up, the cable waits for the link to name another. A terminal's number
    // is given to a new terminal only once every descriptor of the old one is closed, so the cable holds
    // its own until then: the program's next terminal has another number and its link another target,
    // even when the link is made again at once (the file system may give the new link the old one's
    // inode and, within its clock's step, its change time), and an old link that a killed program
    // left names no other program's terminal.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(paths_[side].c_str(), target, sizeof target - 1);
    if (length <= 0) return;
    const std::string terminal(target, static_cast<size_t>(length));
    if (terminal == terminals_[side]) return;
    const int fd = OpenRaw(terminal);
    if (fd < 0) return;  // gone already: its program closed it (and makes the next link soon)
    if (fds_[side] >= 0) ::close(fds_[side]);
    fds_[side] = fd;
    hung_up_[side] = false;
    terminals_[side] = terminal;
}

bool PtyCable::Carry() {
    bool carried = false;
    const bool holding = hold_from_ <= now_ && now_ < hold_until_;
    if (!holding) {
        for (int side = 0; side < 2; ++side) {
            if (held_[side].empty()) continue;
            Deliver(1 - side, held_[side].data(), held_[side].size());
            held_[side].clear();
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (Open(side) < 0) continue;
        uint8_t chunk[4096];
        const ssize_t got = ::read(fds_[side], chunk, sizeof chunk);
        // The program closed its end (it opens a terminal anew for each session): look for the next.
        if (got == 0 || (got < 0 && errno == EIO)) {
            hung_up_[side] = true;
            continue;
        }
        if (got <= 0) continue;
        carried = true;
        if (LostWhileDropped(side, chunk, got)) continue;
        if (holding) {
            held_[side].insert(held_[side].end(), chunk, chunk + got);
            continue;
        }
        Deliver(1 - side, chunk, static_cast<size_t>(got));
    }
    return carried;
}

bool PtyCable::LostWhileDropped(int side, const uint8_t* bytes, ssize_t count) {
    const std::lock_guard<std::mutex> hold(drop_lock_);
    if (!dropped_) return false;
    if (HoldsConnect(bytes, count)) heard_connect_[side] = true;
    if (heard_connect_[0] && heard_connect_[1]) {
        dropped_ = false;
        ++restorations_;
    }
    return true;
}

void PtyCable::Run() {
    // The clock's membership belongs to this thread; without a clock the cable just polls.
    std::unique_ptr<platform::SharedClockMember> clock;
    if (!clock_.empty()) clock = std::make_unique<platform::SharedClockMember>(clock_);
    while (!stop_) {
        if (clock != nullptr && clock->Joined()) now_ = clock->Time();
        for (int side = 0; side < 2; ++side) Reopen(side);
        while (Carry()) {
        }
        pollfd watched[2] = {{Open(0), POLLIN, 0}, {Open(1), POLLIN, 0}};
        if (clock != nullptr && clock->Joined()) {
            // A read hands on what came before it (a poll too): bytes that come now are looked at once
            // more. The clock lets the time move only once the cable has looked since every program
            // began to wait, so what a program wrote before its wait is carried before the time moves.
            if (::poll(watched, 2, 0) > 0 && ((watched[0].revents | watched[1].revents) & POLLIN)) continue;
            // Nobody moves the time (the programs have not joined yet, or have ended): look again soon.
            if (clock->WaitToLook()) continue;
        }
        ::poll(watched, 2, 2);
    }
}
