/*
 * Sends hand-built IPX datagrams over real loopback UDP sockets. IpxDatagram lays out the bytes
 * and RawUdp sends them from a port the test picks, so the receiver meets them on its ordinary
 * receive path. Node reads the port back from the bound socket, so a test can register the sender
 * as a peer.
 */
#include "tests/net/ipx_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

RawUdp::RawUdp(uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in address = Loopback(port);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

RawUdp::~RawUdp() { ::close(fd_); }

void RawUdp::SendTo(uint16_t port, const std::vector<uint8_t>& datagram) const {
    const sockaddr_in address = Loopback(port);
    ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
             sizeof address);
}

void RawUdp::Node(uint8_t node[6]) const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    node[0] = 127;
    node[1] = 0;
    node[2] = 0;
    node[3] = 1;
    // The port goes high byte first: 5000 is 0x1388, which gives 0x13 and then 0x88.
    node[4] = static_cast<uint8_t>(ntohs(address.sin_port) >> 8);
    node[5] = static_cast<uint8_t>(ntohs(address.sin_port));
}

std::vector<uint8_t> IpxDatagram(const std::vector<uint8_t>& data, uint16_t socket) {
    const size_t length = 30 + data.size();
    std::vector<uint8_t> datagram(length, 0);
    datagram[0] = 0xFF;
    datagram[1] = 0xFF;
    // The length counts the header too, high byte first: 600 data bytes make 630, stored as 0x02,
    // 0x76.
    datagram[2] = static_cast<uint8_t>(length >> 8);
    datagram[3] = static_cast<uint8_t>(length);
    datagram[5] = 4;
    datagram[16] = static_cast<uint8_t>(socket >> 8);
    datagram[17] = static_cast<uint8_t>(socket);
    std::copy(data.begin(), data.end(), datagram.begin() + 30);
    return datagram;
}
