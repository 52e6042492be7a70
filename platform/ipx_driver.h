#pragma once

#include <cstdint>
#include <vector>

// The IPX network driver, carried in UDP datagrams. Each IpxDriver is one machine's network
// interface; TheIpxDriver is the program's own.
//
// A node address is an IPv4 address (4 bytes) and a UDP port (2 bytes, big-endian); network 0 is the
// local network. Opening the IPX socket binds the machine's address (the setting KORVALD_IPX_ADDRESS,
// default 127.0.0.1) on the first free UDP port of the setting KORVALD_IPX_PORTS (a list such as
// "34835-34842" or "4000,4002"; the default is 34835 to 34842), so several programs on one machine find
// each other. Other machines are named by KORVALD_IPX_PEERS, a list of "ADDRESS", "ADDRESS:PORT" or
// "ADDRESS:FIRST-LAST" entries (an address alone stands for the ports of KORVALD_IPX_PORTS).
//
// The reach of the driver is every port of the list on its own address and every peer's ports: a
// broadcast goes to all of them, the sender's own port included, so a sender hears its own
// broadcasts; a packet for a single node goes out only when that node is in the reach. A datagram
// from outside the reach is ignored before anything reads it: on the own address a socket at a port
// outside the list is no game program's.
// KORVALD_IPX_PORTS=off: no IPX driver.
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
    // Whether the last delivery left the socket empty and the program has neither waited nor sent
    // since: a datagram can have come in the meantime, but none that this program's own sends put
    // there (it hears its own broadcasts) or that its wait was for.
    bool LeftEmpty() const;

    // This machine's node address (zero until the socket is open).
    const uint8_t* LocalNode() const { return local_node_; }
    uint16_t OpenSocketNumber() const { return socket_; }
    // The UDP ports broadcasts go to on this machine's own address.
    const std::vector<uint16_t>& BroadcastPorts() const { return ports_; }

    // A UDP endpoint of the reach: an IPv4 address (host byte order) and a port.
    struct Endpoint {
        uint32_t address;
        uint16_t port;
    };
    // Every endpoint a broadcast goes to: the own address's ports, then the peers'.
    const std::vector<Endpoint>& BroadcastReach() const { return reach_; }
    // The address the socket binds (host byte order).
    uint32_t OwnAddress() const { return own_address_; }

  private:
    void Deliver(const uint8_t* datagram, int32_t length, const uint8_t source_node[6]);
    // The own address, or a peer's address and one of its ports.
    bool InReach(uint32_t address, uint16_t port) const;
    bool SendDatagram(const uint8_t* datagram, int32_t length, uint32_t address, uint16_t port);
    void MarkLeftEmpty(bool empty);

    bool installed_;
    uint32_t own_address_;
    std::vector<uint16_t> ports_;
    std::vector<Endpoint> reach_;
    int fd_ = -1;
    uint16_t socket_ = 0;
    uint8_t local_node_[6] = {};
    std::vector<IpxEcb*> listens_;
    // The last delivery read the socket empty, and the waits begun by then (LeftEmpty).
    bool left_empty_ = false;
    uint64_t waits_at_empty_ = 0;
};

IpxDriver& TheIpxDriver();

}  // namespace platform
