/*
 * Runs a modem as a state machine over non-blocking TCP sockets. Bytes from the computer enter
 * through Write, which either gathers them into a command line for Execute or queues them in
 * to_line_ for the other side. Replies, echo and received data collect in to_host_, which Read
 * drains. There is no thread behind it: Poll accepts calls, rings, checks deadlines and moves
 * data, and it runs from Write, Read, Available and the status queries. The owner must therefore
 * keep calling these for time to have an effect.
 */
#include "platform/hayes_modem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/timer_service.h"

namespace platform {
namespace {

// The number sent in place of the reply text when verbose_ is off.
constexpr int kOk = 0;
constexpr int kConnect = 1;
constexpr int kRing = 2;
constexpr int kNoCarrier = 3;
constexpr int kError = 4;
constexpr int kBusy = 7;
constexpr char kAnswerMark = 0x06;  // the answering modem's first byte: the carrier is up
// Bounds both queues. Hear and Write drop what does not fit, while PollOnLine stops receiving and
// leaves the rest in the socket. That test comes before each receive of up to 4096 bytes, so
// to_host_ can reach 65535 + 4096 = 69631 bytes.
constexpr size_t kHostBufferLimit = 65536;
// Further characters of an overlong line are dropped, but the CR still runs the first 80.
constexpr size_t kLineLimit = 80;
constexpr int64_t kRingInterval = 6'000'000'000;
constexpr int64_t kSecond = 1'000'000'000;

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Resetting to -1 marks the member as holding no socket and makes a second close harmless.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Accepted sockets need the non-blocking flag set here, since accept4 is not asked for it. Without
// TCP_NODELAY single typed bytes could be held back to be joined with later ones.
void Tune(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// The address of a dial string "host:port" (a dotted address or a host name); false when it names
// none. Only the digits of the port and the host's own characters are taken: nothing of the number
// reaches a shell or a file name.
bool DialAddress(const std::string& number, sockaddr_in* out) {
    // The last colon splits host and port; at position 0 the host would be empty.
    const size_t colon = number.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string host = number.substr(0, colon);
    char* end = nullptr;
    const long port = std::strtol(number.c_str() + colon + 1, &end, 10);
    // "5000x" fails because the parse stops before the end, and an empty port fails because it
    // reads as 0.
    if (!end || *end != '\0' || port <= 0 || port > 65535) return false;
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    // A dotted address is taken without asking the resolver.
    if (inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    // The hints ask for AF_INET alone, which is what makes this cast valid. The first address
    // found is used.
    out->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// True when the peer has closed the stream (a read would give end of file).
bool PeerClosed(int fd) {
    // MSG_PEEK leaves the byte in the socket for the later real read. No data yet (EAGAIN) or an
    // interrupted call does not count as closed.
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

// When any step fails the listener is closed and listen_port_ stays -1; the modem can still dial
// out.
HayesModem::HayesModem(int listen_port, const char* listen_address) {
    SetProfile(Profile());
    if (listen_port < 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int yes = 1;
    // Has to come before bind, so that a restarted program can take its port again while old
    // connections linger in the system.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = LoopbackAddress(listen_port);
    if (listen_address && inet_pton(AF_INET, listen_address, &address.sin_addr) != 1) {
        CloseFd(listener_);
        return;
    }
    // With port 0 the system picks one at bind, and getsockname writes it back into `address` for
    // ListenPort.
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        CloseFd(listener_);
        return;
    }
    listen_port_ = ntohs(address.sin_port);
}

HayesModem::~HayesModem() {
    CloseFd(call_);
    CloseFd(incoming_);
    CloseFd(listener_);
}

// The E, V, Q and S commands change the copies made here and leave profile_ as it was, which is
// how Z can restore it. The silent, has_s38, ignore_dtr and connect_speed settings are read from
// profile_ directly. A call in progress is not touched.
void HayesModem::SetProfile(const Profile& profile) {
    profile_ = profile;
    verbose_ = profile.verbose;
    echo_ = profile.echo;
    quiet_ = profile.quiet;
    std::memcpy(registers_, profile.registers, sizeof registers_);
}

// Follows what Poll would act on next: the call's data, then the caller that rings, then the
// listener, which PollRinging does not accept from while either of the others is open.
int HayesModem::WaitDescriptor() const {
    if (call_ >= 0) return call_;
    return incoming_ >= 0 ? incoming_ : listener_;
}

// Polls first, so that a hang-up which has just arrived already counts.
bool HayesModem::OnLine() {
    Poll();
    return state_ == State::kOnLine;
}

bool HayesModem::InCall() {
    Poll();
    return state_ == State::kOnLine || state_ == State::kCallCommand;
}

// A text is added whole or not at all, so a reply is not cut in the middle. Echo and replies pass
// through here; data from the line is appended by PollOnLine and is received even by a silent
// modem.
void HayesModem::Hear(const std::string& text) {
    if (profile_.silent || to_host_.size() + text.size() > kHostBufferLimit) return;
    to_host_ += text;
}

// BUSY goes out as "\r\nBUSY\r\n" when verbose and as "7\r" when numeric.
void HayesModem::Reply(int code, const char* text) {
    if (quiet_) return;
    if (verbose_) {
        Hear(std::string("\r\n") + text + "\r\n");
    } else {
        Hear(std::to_string(code) + "\r");
    }
}

void HayesModem::ReplyLine(const std::string& text) {
    Hear(verbose_ ? "\r\n" + text + "\r\n" : text + "\r\n");
}

// The state is looked up again for each byte, because a CR in the middle of the buffer can change
// it, and the bytes after it then follow the new state's rules. The full count is returned even
// when bytes were dropped at a limit.
int32_t HayesModem::Write(const uint8_t* bytes, int32_t count) {
    const int64_t now = ClockTime();
    for (int32_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        switch (state_) {
            case State::kCommand:
            case State::kCallCommand:
                if (echo_) Hear(std::string(1, c));
                if (c == '\r') {
                    // A copy is needed: Execute can reach Connect, which clears line_ while the
                    // command text is still being referred to.
                    const std::string line = line_;
                    line_.clear();
                    Execute(line);
                } else if (c == 8) {
                    if (!line_.empty()) line_.pop_back();
                } else if (c != '\n' && line_.size() < kLineLimit) {
                    line_ += c;
                }
                break;
            case State::kDialing:
            case State::kAnswering:
                EndCall(true);  // a key typed while the call is set up cancels it
                break;
            case State::kOnLine: {
                // A value above 127 in S2 turns the escape sequence off.
                const bool escape_char = registers_[2] <= 127 && c == static_cast<char>(registers_[2]);
                // The first escape character counts only after a full guard time without data.
                // With S12 = 50 that is 50 × 20 ms = 1 second.
                if (escape_char && escape_count_ == 0 && now - last_data_time_ >= GuardNanoseconds()) {
                    escape_count_ = 1;
                    escape_time_ = now;
                } else if (escape_char && escape_count_ > 0 && escape_count_ < 3 &&
                           now - escape_time_ < GuardNanoseconds()) {
                    ++escape_count_;
                    escape_time_ = now;
                } else {
                    // Any other byte, a late escape character or a fourth one breaks the sequence.
                    // Three in a row do not change the state here; PollOnLine does so once the
                    // silence after them has passed.
                    escape_count_ = 0;
                }
                last_data_time_ = now;
                // Escape characters are sent to the other side like any data.
                if (to_line_.size() < kHostBufferLimit) to_line_ += c;
                break;
            }
        }
    }
    Poll();
    return count;
}

int32_t HayesModem::Read(uint8_t* buffer, int32_t count) {
    Poll();
    // Gives what is there, without waiting; 0 when the queue is empty or `count` is not positive.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(to_host_.size()));
    if (n <= 0) return 0;
    std::memcpy(buffer, to_host_.data(), static_cast<size_t>(n));
    to_host_.erase(0, static_cast<size_t>(n));
    return n;
}

int32_t HayesModem::Available() {
    Poll();
    return static_cast<int32_t>(to_host_.size());
}

// Acts on the change from on to off, so a repeated off does nothing. Dialling and waiting to
// answer are ended as well as a call.
void HayesModem::SetDtr(bool on) {
    const bool dropped = dtr_ && !on;
    dtr_ = on;
    if (dropped && !profile_.ignore_dtr && state_ != State::kCommand) EndCall(true);
}

uint8_t HayesModem::ModemStatus() {
    Poll();
    uint8_t status = 0x10 | 0x20;  // clear to send, data set ready
    // Ring indicator, for as long as a caller waits unanswered in command mode.
    if (incoming_ >= 0 && state_ == State::kCommand) status |= 0x40;
    // Carrier detect, which stays on in command mode after the escape because the call is kept.
    if (state_ == State::kOnLine || state_ == State::kCallCommand) status |= 0x80;
    return status;
}

// Commands are chained on one line: "ATE0V1" turns echo off, then verbose on, and gives a single
// OK at the end. Z, A, D and O end the line, and so does an error, but settings made before the
// error stay.
void HayesModem::Execute(const std::string& raw) {
    if (profile_.silent) return;
    std::string line;
    for (char c : raw) line += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Characters before the "AT" are skipped.
    const size_t at = line.find("AT");
    if (at == std::string::npos) return;  // not a command: ignored, as noise on the line is
    if (commands_.size() >= 64) commands_.erase(commands_.begin());
    commands_.push_back(line.substr(at));
    size_t i = at + 2;
    // A missing number reads as 0, so "ATE" means the same as "ATE0".
    const auto digit = [&line, &i]() {
        int value = 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            value = value * 10 + (line[i++] - '0');
        return value;
    };
    while (i < line.size()) {
        const char command = line[i++];
        switch (command) {
            case ' ': break;
            case 'E': echo_ = digit() != 0; break;
            case 'V': verbose_ = digit() != 0; break;
            case 'Q': quiet_ = digit() != 0; break;
            case 'L':
            case 'M':
            case 'X': digit(); break;
            case 'I':
                digit();
                ReplyLine("KORVALD LOOPBACK MODEM");
                break;
            case '&':
                if (i < line.size()) ++i;
                digit();
                break;
            case 'Z':
                SetProfile(profile_);
                Reply(kOk, "OK");
                return;
            case 'H':
                digit();
                if (state_ != State::kCommand) EndCall(false);
                break;
            case 'A': StartAnswer(); return;
            // The upper-case copy has the same length as `raw`, so `i` fits both; the number is
            // taken from `raw` to keep its letter case.
            case 'D': StartDial(raw.substr(i)); return;
            case 'O':
                digit();
                if (state_ == State::kCallCommand) {
                    state_ = State::kOnLine;
                    Reply(kConnect, ("CONNECT " + std::to_string(profile_.connect_speed)).c_str());
                    return;
                }
                Reply(kNoCarrier, "NO CARRIER");
                return;
            case 'S':
                if (!ExecuteRegister(line, &i)) {
                    Reply(kError, "ERROR");
                    return;
                }
                break;
            default: Reply(kError, "ERROR"); return;
        }
    }
    Reply(kOk, "OK");
}

// Starts at the character after the S and moves *i past what it uses, so that Execute can go on
// with the rest of the line. With the default registers "S7?" answers "050".
bool HayesModem::ExecuteRegister(const std::string& line, size_t* i) {
    int index = 0;
    bool any = false;
    while (*i < line.size() && std::isdigit(static_cast<unsigned char>(line[*i]))) {
        index = index * 10 + (line[(*i)++] - '0');
        any = true;
        // Stops long digit strings before the index could overflow; the next test then limits it
        // to the 39 registers.
        if (index > 99) return false;
    }
    if (!any || index >= 39 || (index == 38 && !profile_.has_s38) || *i >= line.size()) return false;
    if (line[*i] == '?') {
        ++*i;
        char value[8];
        std::snprintf(value, sizeof value, "%03d", registers_[index]);
        ReplyLine(value);
        return true;
    }
    if (line[*i] != '=') return false;
    ++*i;
    // "S7=" without digits stores 0. Values above 255 are refused, as a register holds one byte.
    int value = 0;
    while (*i < line.size() && std::isdigit(static_cast<unsigned char>(line[*i]))) {
        value = value * 10 + (line[(*i)++] - '0');
        if (value > 255) return false;
    }
    registers_[index] = static_cast<uint8_t>(value);
    return true;
}

void HayesModem::StartDial(const std::string& dial_string) {
    std::string number = dial_string;
    const size_t comma = number.rfind(',');
    if (comma != std::string::npos) number = number.substr(comma + 1);
    std::string cleaned;
    for (char c : number) {
        if (c != ' ' && c != '-') cleaned += c;
    }
    if (!cleaned.empty() &&
        (cleaned[0] == 'T' || cleaned[0] == 't' || cleaned[0] == 'P' || cleaned[0] == 'p')) {
        cleaned.erase(0, 1);
    }
    // A call held after the escape must be hung up before another can be dialled.
    if (state_ == State::kCallCommand) {
        Reply(kError, "ERROR");
        return;
    }
    sockaddr_in address{};
    const bool reachable = DialAddress(cleaned, &address);
    state_ = State::kDialing;
    // Measured from the dialling, so connecting and waiting for the answer share it: 50 seconds
    // with the default S7.
    deadline_ = ClockTime() + int64_t{registers_[7]} * kSecond;
    if (!reachable) return;  // nobody there: the carrier wait runs out with NO CARRIER
    call_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (call_ < 0) return;
    const int result = ::connect(call_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // EINPROGRESS is the normal result on a non-blocking socket; PollDialing learns the outcome
    // later.
    if (result != 0 && errno != EINPROGRESS) {
        CloseFd(call_);
        state_ = State::kCommand;
        Reply(kBusy, "BUSY");
        return;
    }
    connecting_ = true;
    Tune(call_);
}

void HayesModem::StartAnswer() {
    if (state_ == State::kCallCommand) {
        Reply(kError, "ERROR");
        return;
    }
    // Set before the Poll below, which then takes a call that is already ringing at once. When
    // PollRinging calls this method, the nested poll does not ring again, as the state is no
    // longer kCommand.
    state_ = State::kAnswering;
    deadline_ = ClockTime() + int64_t{registers_[7]} * kSecond;
    Poll();
}

// Both the dialling and the answering side end up here, and call_ owns `fd` from now on. Starting
// last_data_time_ now means that an escape needs a full guard time after the connection.
void HayesModem::Connect(int fd) {
    call_ = fd;
    connecting_ = false;
    state_ = State::kOnLine;
    escape_count_ = 0;
    last_data_time_ = ClockTime();
    to_line_.clear();
    line_.clear();
    Reply(kConnect, ("CONNECT " + std::to_string(profile_.connect_speed)).c_str());
}

// to_host_ is kept, so the computer still reads the data received before the hang-up, followed by
// the reply. Closing is harmless when no socket was opened yet.
void HayesModem::EndCall(bool report) {
    CloseFd(call_);
    connecting_ = false;
    escape_count_ = 0;
    to_line_.clear();
    state_ = State::kCommand;
    if (report) {
        Reply(kNoCarrier, "NO CARRIER");
    } else {
        Reply(kOk, "OK");
    }
}

void HayesModem::Poll() {
    const int64_t now = ClockTime();
    // Runs before the switch, so that a call accepted now can be answered in the same poll.
    PollRinging(now);
    switch (state_) {
        case State::kDialing: PollDialing(now); break;
        case State::kAnswering:
            if (incoming_ >= 0) {
                const int fd = incoming_;
                // Ownership passes to call_; leaving the descriptor here too would get it closed
                // twice.
                incoming_ = -1;
                ::send(fd, &kAnswerMark, 1, MSG_NOSIGNAL);
                Connect(fd);
            } else if (now >= deadline_) {
                EndCall(true);
            }
            break;
        case State::kOnLine:
        case State::kCallCommand: PollOnLine(now); break;
        case State::kCommand: break;
    }
}

// Takes one caller at a time; others wait in the listener's queue. The first RING is due at once,
// so with S0 = 2 the answer comes at the second ring, about 6 seconds later.
void HayesModem::PollRinging(int64_t now) {
    if (listener_ >= 0 && incoming_ < 0 && call_ < 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Tune(fd);
            incoming_ = fd;
            rings_ = 0;
            next_ring_ = now;
        }
    }
    if (incoming_ < 0) return;
    if (PeerClosed(incoming_)) {  // the caller gave up
        CloseFd(incoming_);
        return;
    }
    // A caller accepted during dialling is kept, but rings only back in command mode.
    if (state_ != State::kCommand || now < next_ring_) return;
    Reply(kRing, "RING");
    ++rings_;
    registers_[1] = static_cast<uint8_t>(rings_);
    next_ring_ = now + kRingInterval;
    if (registers_[0] > 0 && rings_ >= registers_[0]) StartAnswer();
}

// An established TCP connection is not yet an answer, since the other modem may still be ringing.
// The call is up when its kAnswerMark byte arrives; any other byte is discarded and the wait goes
// on.
void HayesModem::PollDialing(int64_t now) {
    if (call_ >= 0 && connecting_) {
        pollfd check{call_, POLLOUT, 0};
        // Writable means the connection attempt is over, with success or failure; SO_ERROR tells
        // which.
        if (::poll(&check, 1, 0) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(call_, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                CloseFd(call_);
                state_ = State::kCommand;
                connecting_ = false;
                Reply(kBusy, "BUSY");
                return;
            }
            connecting_ = false;
        }
    }
    if (call_ >= 0 && !connecting_) {
        char mark = 0;
        const ssize_t got = ::recv(call_, &mark, 1, MSG_DONTWAIT);
        if (got == 1 && mark == kAnswerMark) {
            Connect(call_);
            return;
        }
        if (got == 0) {
            EndCall(true);
            return;
        }
    }
    // Checked last, so an answer that arrives right at the deadline still wins.
    if (now >= deadline_) EndCall(true);
}

void HayesModem::PollOnLine(int64_t now) {
    // The silence after the third character completes the escape; any byte written meanwhile has
    // already changed escape_count_ in Write.
    if (state_ == State::kOnLine && escape_count_ == 3 && now - escape_time_ >= GuardNanoseconds()) {
        escape_count_ = 0;
        state_ = State::kCallCommand;
        Reply(kOk, "OK");
    }
    while (!to_line_.empty()) {
        const ssize_t put = ::send(call_, to_line_.data(), to_line_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // What could not be sent stays queued for the next poll. A broken connection is dealt with
        // by the receive loop below.
        if (put <= 0) break;
        to_line_.erase(0, static_cast<size_t>(put));
    }
    char buffer[4096];
    while (to_host_.size() < kHostBufferLimit) {
        const ssize_t got = ::recv(call_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            EndCall(true);
            return;
        }
        if (got < 0) break;
        // Data that arrives while the modem takes commands is lost, as the line's carrier is not read.
        if (state_ == State::kOnLine) to_host_.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace platform
