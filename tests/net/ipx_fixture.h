#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/free_ports.h"

// A plain UDP socket on loopback that sends raw datagrams to a port, from a port of the game's list
// (a driver hears nothing from a port outside it).
class RawUdp {
  public:
    explicit RawUdp(uint16_t port);
    ~RawUdp();
    RawUdp(const RawUdp&) = delete;
    RawUdp& operator=(const RawUdp&) = delete;
    void SendTo(uint16_t port, const std::vector<uint8_t>& datagram) const;
    // Its node address: 127.0.0.1 and its port.
    void Node(uint8_t node[6]) const;

  private:
    int fd_;
};

// A datagram to the game socket: an IPX header (30 bytes) and the data.
std::vector<uint8_t> IpxDatagram(const std::vector<uint8_t>& data, uint16_t socket = 0x8813);
