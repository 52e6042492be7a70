#pragma once

#include <cstdint>
#include <vector>

// The IPX network driver, carried in UDP datagrams on loopback. Each IpxDriver is one machine's
// network interface; TheIpxDriver is the program's own.
//
// A node address is an IPv4 address (4 bytes) and a UDP port (2 bytes, big-endian); network 0 is the
// local network. Opening the IPX socket binds the first free UDP port of the setting KORVALD_IPX_PORTS
// (a list such as "34835-34842" or "4000,4002"; the default is 34835 to 34842), so several programs on
// one machine find each other; a broadcast goes to every port of the list, the sender's own included,
// so a sender hears its own broadcasts. KORVALD_IPX_PORTS=off: no IPX driver.
//
// Each datagram holds the 30-byte IPX header (big-endian fields) and the data. The receiving driver
// writes the header itself from what arrived (the length, and the source network 0 and the node the
// datagram came from), drops datagrams shorter than the header or longer than a posted listen's
// fragments take (at most 30 + 540 bytes), and hands each to a posted listen: it fills the listen's
// fragments, clears its in-use flag and calls its event service routine, as the driver's interrupt
// did. Here that happens inside `Relinquish`, on the calling thread.

namespace platform {

constexpr int kIpxHeaderSize = 30;
constexpr int kIpxLargestDatagram = 30 + 540;
constexpr uint8_t kIpxPacketType = 4;

struct IpxEcb;
using IpxEventServiceRoutine = void (*)(void* context, IpxEcb* ecb);

struct IpxFragment {
    uint8_t* address;
    uint16_t size;
};

// An event control block, as far as the program uses one.
struct IpxEcb {
    IpxEventServiceRoutine esr = nullptr;
    void* esr_context = nullptr;
    uint8_t in_use = 0;
    uint8_t completion_code = 0;
    uint16_t socket = 0;  // the socket number (0x8813)
    uint8_t immediate_address[6] = {};
    uint16_t fragment_count = 0;
    IpxFragment fragments[2] = {};
};

// Completion codes.
constexpr uint8_t kIpxOk = 0x00;
constexpr uint8_t kIpxSocketOpen = 0xFF;  // open: already open
constexpr uint8_t kIpxSocketTableFull = 0xFE;
constexpr uint8_t kIpxFailed = 0xFF;  // a send that could not go out, a listen on a closed socket
constexpr uint8_t kIpxCancelled = 0xFC;

class IpxDriver {
  public:
    IpxDriver();
    ~IpxDriver();
    IpxDriver(const IpxDriver&) = delete;
    IpxDriver& operator=(const IpxDriver&) = delete;

    // 0 without a driver, 1 with IPX (no SPX here).
    int Installed() const;
    uint8_t OpenSocket(uint16_t socket);
    void CloseSocket(uint16_t socket);
    // The workstation's connection number: 0, no network shell.
    uint8_t ConnectionNumber() const { return 0; }
    // Posts a listen: completion code 0, or kIpxFailed when its socket is not open.
    uint8_t Listen(IpxEcb* ecb);
    // Sends the packet whose IPX header is fragment 1 at once; the ECB is done when this returns.
    void Send(IpxEcb* ecb);
    // The node to hand a packet for (network, node) to: on one network, the node itself.
    uint8_t GetLocalTarget(const uint8_t network[4], const uint8_t node[6], uint16_t socket,
                           uint8_t immediate[6]);
    uint8_t CancelEvent(IpxEcb* ecb);
    // Delivers what has arrived to the posted listens.
    void Relinquish();

    // This machine's node address (zero until the socket is open).
    const uint8_t* LocalNode() const { return local_node_; }
    uint16_t OpenSocketNumber() const { return socket_; }
    // The UDP ports broadcasts go to.
    const std::vector<uint16_t>& BroadcastPorts() const { return ports_; }

  private:
    void Deliver(const uint8_t* datagram, int32_t length, const uint8_t source_node[6]);

    bool installed_;
    std::vector<uint16_t> ports_;
    int fd_ = -1;
    uint16_t socket_ = 0;
    uint8_t local_node_[6] = {};
    std::vector<IpxEcb*> listens_;
};

IpxDriver& TheIpxDriver();

}  // namespace platform
