/*
 * Carries IPX packets over a single non-blocking UDP socket, with no thread of its own. The
 * constructor turns the settings into a port list and a reach, and OpenSocket binds the first port
 * it can. Send joins the caller's fragments into one datagram; Relinquish reads what has arrived
 * in batches and passes datagrams from within the reach to Deliver, which fills the listen at the
 * front of the queue. Listens are kept as bare pointers, so a control block must stay alive until
 * it is delivered, cancelled or its socket is closed.
 */
#include "platform/ipx_driver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/settings.h"
#include "platform/timer_service.h"

namespace platform {
namespace {

constexpr uint16_t kDefaultFirstPort = 34835;
constexpr int kDefaultPortCount = 8;
// Bounds one Relinquish, so steady traffic cannot hold the caller there. Datagrams that are read
// and then ignored count too.
constexpr int kDeliveriesPerCall = 1024;
// The datagrams one read takes at most: more than the peers of a game send between two reads.
constexpr int kReadBatch = 16;

// "a-b,c,..." into ports; an unreadable part is skipped.
std::vector<uint16_t> ParsePorts(const std::string& text) {
    std::vector<uint16_t> ports;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma, find gives npos and min turns it into the text's length; start
        // then passes the end and the loop stops.
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, end - start);
        const size_t dash = part.find('-');
        const long first = std::strtol(part.c_str(), nullptr, 10);
        const long last =
            dash == std::string::npos ? first : std::strtol(part.c_str() + dash + 1, nullptr, 10);
        // "4000-4002" gives 4000, 4001 and 4002, while "4002-4000" gives nothing. Text that is no
        // number reads as 0 and fails the lower bound, and a range ending above 65535 is dropped
        // whole. The counter is a long, so stepping past 65535 cannot wrap to 0.
        for (long port = first; port >= 1 && port <= last && last <= 65535 && ports.size() < 256; ++port) {
            ports.push_back(static_cast<uint16_t>(port));
        }
        start = end + 1;
    }
    return ports;
}

// A dotted IPv4 address into host byte order; false when it is not one.
bool ParseAddress(const std::string& text, uint32_t* address) {
    in_addr parsed{};
    // The output is written only on success, so a caller's default survives a failed parse.
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
    sockaddr_in socket_address{};
    socket_address.sin_family = AF_INET;
    socket_address.sin_port = htons(port);
    socket_address.sin_addr.s_addr = htonl(address);
    return socket_address;
}

// "ADDRESS[:PORTS],..." into endpoints; an address without ports takes `ports`. An unreadable
// entry is skipped.
std::vector<IpxDriver::Endpoint> ParsePeers(const std::string& text, const std::vector<uint16_t>& ports) {
    std::vector<IpxDriver::Endpoint> peers;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = entry.find(':');
        uint32_t address = 0;
        // Without a colon, substr(0, npos) is the whole entry.
        if (!ParseAddress(entry.substr(0, colon), &address)) continue;
        const std::vector<uint16_t> entry_ports =
            colon == std::string::npos ? ports : ParsePorts(entry.substr(colon + 1));
        for (uint16_t port : entry_ports) {
            if (peers.size() < 1024) peers.push_back({address, port});
        }
    }
    return peers;
}

uint32_t ReadNodeAddress(const uint8_t node[6]) {
    // The casts come before the shifts because a first byte of 128 or more, shifted as an int,
    // would run into the sign bit.
    return static_cast<uint32_t>(node[0]) << 24 | static_cast<uint32_t>(node[1]) << 16 |
           static_cast<uint32_t>(node[2]) << 8 | node[3];
}

bool IsBroadcastNode(const uint8_t node[6]) {
    return std::all_of(node, node + 6, [](uint8_t b) { return b == 0xFF; });
}

}  // namespace

IpxDriver::IpxDriver() {
    const std::string setting = Setting("IPX_PORTS");
    installed_ = setting != "off";
    if (setting.empty()) {
        for (int i = 0; i < kDefaultPortCount; ++i)
            ports_.push_back(static_cast<uint16_t>(kDefaultFirstPort + i));
    } else if (installed_) {
        // A list with no readable port leaves the driver installed but without ports, and
        // OpenSocket then answers kIpxSocketTableFull.
        ports_ = ParsePorts(setting);
    }
    // An address that cannot be read leaves the driver without a network rather than on another one.
    own_address_ = INADDR_LOOPBACK;
    const std::string own = Setting("IPX_ADDRESS");
    if (!own.empty() && !ParseAddress(own, &own_address_)) installed_ = false;
    if (!installed_) return;
    for (uint16_t port : ports_) reach_.push_back({own_address_, port});
    for (const Endpoint& peer : ParsePeers(Setting("IPX_PEERS"), ports_)) {
        // The own address's ports are already in the reach; adding them again would send each
        // broadcast there twice.
        if (peer.address != own_address_) reach_.push_back(peer);
    }
}

bool IpxDriver::InReach(uint32_t address, uint16_t port) const {
    // On the own address only the ports of the game's list are game programs: a socket at any other
    // port there is some other program's, and is not heard (nor sent to).
    if (address == own_address_) return std::find(ports_.begin(), ports_.end(), port) != ports_.end();
    return std::any_of(reach_.begin(), reach_.end(),
                       [&](const Endpoint& peer) { return peer.address == address && peer.port == port; });
}

bool IpxDriver::SendDatagram(const uint8_t* datagram, int32_t length, uint32_t address, uint16_t port) {
    // The datagram may be bound for this program's own port, so an earlier finding that the socket
    // was empty no longer holds.
    left_empty_ = false;
    const sockaddr_in target = SocketAddress(address, port);
    return ::sendto(fd_, datagram, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&target),
                    sizeof target) == length;
}

IpxDriver::~IpxDriver() {
    if (fd_ < 0) return;
    // The watch ends before the close, because the system may hand the same descriptor number to
    // the next file opened.
    ReleaseWaitDescriptor(fd_);
    ::close(fd_);
}

int IpxDriver::Installed() const { return installed_ ? 1 : 0; }

uint8_t IpxDriver::OpenSocket(uint16_t socket) {
    if (!installed_) return kIpxFailed;
    // One socket is open at a time: a second open of the same number reports it open, and another
    // number finds the table full.
    if (fd_ >= 0) return socket == socket_ ? kIpxSocketOpen : kIpxSocketTableFull;
    for (uint16_t port : ports_) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return kIpxFailed;
        const sockaddr_in address = SocketAddress(own_address_, port);
        // A failed bind, usually a port held by another program, closes this descriptor and moves
        // on to the next port.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            left_empty_ = false;
            WatchWaitDescriptor(fd_);
            socket_ = socket;
            const uint32_t ip = ntohl(address.sin_addr.s_addr);
            local_node_[0] = static_cast<uint8_t>(ip >> 24);
            local_node_[1] = static_cast<uint8_t>(ip >> 16);
            local_node_[2] = static_cast<uint8_t>(ip >> 8);
            local_node_[3] = static_cast<uint8_t>(ip);
            local_node_[4] = static_cast<uint8_t>(port >> 8);
            local_node_[5] = static_cast<uint8_t>(port);
            return kIpxOk;
        }
        ::close(fd);
    }
    return kIpxSocketTableFull;  // every port of the list is taken
}

void IpxDriver::CloseSocket(uint16_t socket) {
    if (fd_ < 0 || socket != socket_) return;
    ReleaseWaitDescriptor(fd_);
    ::close(fd_);
    fd_ = -1;
    left_empty_ = false;
    socket_ = 0;
    std::memset(local_node_, 0, sizeof local_node_);
    // Listens on the socket end with their completion code, without their routine.
    for (IpxEcb* ecb : listens_) {
        ecb->in_use = 0;
        ecb->completion_code = kIpxCancelled;
    }
    listens_.clear();
}

uint8_t IpxDriver::Listen(IpxEcb* ecb) {
    if (fd_ < 0 || !ecb || ecb->socket != socket_) return kIpxFailed;
    ecb->in_use = 0xFE;
    ecb->completion_code = 0;
    // Posting a block that is already queued keeps its place; a second entry would let one block
    // be filled twice.
    if (std::find(listens_.begin(), listens_.end(), ecb) == listens_.end()) listens_.push_back(ecb);
    return kIpxOk;
}

uint8_t IpxDriver::CancelEvent(IpxEcb* ecb) {
    const auto found = std::find(listens_.begin(), listens_.end(), ecb);
    if (found == listens_.end()) return 0xF9;  // not active
    listens_.erase(found);
    ecb->in_use = 0;
    ecb->completion_code = kIpxCancelled;
    return kIpxOk;
}

uint8_t IpxDriver::GetLocalTarget(const uint8_t[4], const uint8_t node[6], uint16_t, uint8_t immediate[6]) {
    if (!installed_) return kIpxFailed;
    std::memcpy(immediate, node, 6);
    return kIpxOk;
}

void IpxDriver::Send(IpxEcb* ecb) {
    // Failure is set first, so every early return below reports it. The in-use flag is clear from
    // the start because nothing is left pending on return.
    ecb->completion_code = kIpxFailed;
    ecb->in_use = 0;
    // The first fragment must hold the whole header, since the fields up to byte 29 are filled in
    // below.
    if (fd_ < 0 || ecb->fragment_count < 1 || ecb->fragments[0].size < kIpxHeaderSize) return;
    uint8_t datagram[kIpxLargestDatagram];
    int32_t length = 0;
    for (int i = 0; i < ecb->fragment_count && i < 2; ++i) {
        const IpxFragment& fragment = ecb->fragments[i];
        // Checked before the copy, so the fragments together never run past the buffer; a packet
        // over 570 bytes is not sent.
        if (length + fragment.size > kIpxLargestDatagram) return;
        std::memcpy(datagram + length, fragment.address, fragment.size);
        length += fragment.size;
    }
    // The driver fills in the header's checksum, length, transport control and source.
    datagram[0] = 0xFF;
    datagram[1] = 0xFF;
    // The length is big-endian and includes the header: 100 bytes of data make 130, stored as 00
    // 82.
    datagram[2] = static_cast<uint8_t>(length >> 8);
    datagram[3] = static_cast<uint8_t>(length);
    datagram[4] = 0;
    std::memset(datagram + 18, 0, 4);
    std::memcpy(datagram + 22, local_node_, 6);
    datagram[28] = static_cast<uint8_t>(socket_ >> 8);
    datagram[29] = static_cast<uint8_t>(socket_);

    const uint8_t* target = ecb->immediate_address;
    bool sent = false;
    if (IsBroadcastNode(target)) {
        // One endpoint that accepts the datagram makes the broadcast a success. The |= still calls
        // SendDatagram for the rest, where || would stop at the first success.
        for (const Endpoint& endpoint : reach_)
            sent |= SendDatagram(datagram, length, endpoint.address, endpoint.port);
    } else {
        const uint32_t address = ReadNodeAddress(target);
        const uint16_t port = static_cast<uint16_t>(target[4] << 8 | target[5]);
        // A node outside the reach (a forged or stale address) is not sent to.
        if (!InReach(address, port)) return;
        sent = SendDatagram(datagram, length, address, port);
    }
    if (sent) ecb->completion_code = kIpxOk;
}

void IpxDriver::Relinquish() {
    if (fd_ < 0) return;
    // One call takes every datagram waiting, up to a batch: a batch that comes back short has left the
    // socket empty, which a further read would only confirm.
    uint8_t datagrams[kReadBatch][kIpxLargestDatagram + 1];
    sockaddr_in from[kReadBatch];
    iovec parts[kReadBatch];
    mmsghdr messages[kReadBatch];
    for (int taken = 0; taken < kDeliveriesPerCall;) {
        for (int i = 0; i < kReadBatch; ++i) {
            // Each buffer has one byte more than the largest datagram. An oversized one therefore
            // arrives with length 571 and Deliver drops it, instead of being cut to 570 and
            // passing for whole.
            parts[i] = iovec{datagrams[i], sizeof datagrams[i]};
            // Reset for each batch, because recvmmsg writes the name length and flags back into
            // the headers.
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int got = ::recvmmsg(fd_, messages, kReadBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0) {
            // Only an answer of "nothing waiting" counts as empty; another error says nothing
            // about what the socket holds.
            MarkLeftEmpty(got == 0 || errno == EAGAIN || errno == EWOULDBLOCK);
            return;
        }
        NoteWaitDescriptorRead();
        // An event service routine called from Deliver may close the socket, and the rest of the
        // batch is then dropped.
        for (int i = 0; i < got && fd_ >= 0; ++i) {
            if (from[i].sin_family != AF_INET) continue;
            if (!InReach(ntohl(from[i].sin_addr.s_addr), ntohs(from[i].sin_port))) continue;
            uint8_t source[6];
            // The address is already in network order, so its bytes are copied as they stand; the
            // port is split by hand, high byte first.
            std::memcpy(source, &from[i].sin_addr.s_addr, 4);
            source[4] = static_cast<uint8_t>(ntohs(from[i].sin_port) >> 8);
            source[5] = static_cast<uint8_t>(ntohs(from[i].sin_port));
            Deliver(datagrams[i], static_cast<int32_t>(messages[i].msg_len), source);
        }
        taken += got;
        if (got < kReadBatch || fd_ < 0) {
            MarkLeftEmpty(fd_ >= 0);
            return;
        }
    }
    MarkLeftEmpty(false);  // more may wait beyond the deliveries of one call
}

void IpxDriver::MarkLeftEmpty(bool empty) {
    left_empty_ = empty;
    // Keeping the count of waits lets LeftEmpty turn false as soon as another wait begins, without
    // anything having to clear the flag.
    waits_at_empty_ = WaitsBegun();
}

bool IpxDriver::LeftEmpty() const { return left_empty_ && waits_at_empty_ == WaitsBegun(); }

void IpxDriver::Deliver(const uint8_t* datagram, int32_t length, const uint8_t source_node[6]) {
    if (length < kIpxHeaderSize || length > kIpxLargestDatagram) return;
    // Bytes 16 and 17 are the destination socket, as the sender's program wrote it.
    const uint16_t socket = static_cast<uint16_t>(datagram[16] << 8 | datagram[17]);
    if (socket != socket_ || listens_.empty()) return;  // no listen posted: the packet is lost
    IpxEcb* ecb = listens_.front();
    // Only the front listen is tried. If its data fragment takes 100 bytes, a packet with 101 is
    // lost, and the listen stays posted for the next one.
    if (ecb->fragment_count < 2 || ecb->fragments[0].size < kIpxHeaderSize ||
        length - kIpxHeaderSize > ecb->fragments[1].size) {
        return;
    }
    // Taken off the queue before the routine runs, so the routine can post the same block again.
    listens_.erase(listens_.begin());
    uint8_t* header = ecb->fragments[0].address;
    std::memcpy(header, datagram, kIpxHeaderSize);
    header[2] = static_cast<uint8_t>(length >> 8);
    header[3] = static_cast<uint8_t>(length);
    std::memset(header + 18, 0, 4);
    // The source node is the one the datagram really came from, whatever the sender put in its
    // header.
    std::memcpy(header + 22, source_node, 6);
    std::memcpy(ecb->fragments[1].address, datagram + kIpxHeaderSize,
                static_cast<size_t>(length - kIpxHeaderSize));
    // A reply sent with this block goes straight back to the sender.
    std::memcpy(ecb->immediate_address, source_node, 6);
    ecb->completion_code = kIpxOk;
    ecb->in_use = 0;
    // Called last, with the block complete: if the routine posts it again, Listen marks it in use,
    // and nothing here may touch it afterwards.
    if (ecb->esr) ecb->esr(ecb->esr_context, ecb);
}

IpxDriver& TheIpxDriver() {
    // Built on the first call, which is when the settings are read; later changes to them have no
    // effect on it.
    static IpxDriver driver;
    return driver;
}

}  // namespace platform
