#include "tests/support/pty_cable.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

PtyCable::PtyCable(std::string a, std::string b) : paths_{std::move(a), std::move(b)} {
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
    heard_connect_[0] = heard_connect_[1] = false;
    dropped_ = true;
}

void PtyCable::Reopen(int side) {
    std::error_code ignored;
    const std::filesystem::path target = std::filesystem::read_symlink(paths_[side], ignored);
    if (ignored) return;
    if (fds_[side] >= 0 && target == targets_[side]) return;
    if (fds_[side] >= 0) ::close(fds_[side]);
    fds_[side] = OpenRaw(paths_[side]);
    targets_[side] = target;
}

void PtyCable::Run() {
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
