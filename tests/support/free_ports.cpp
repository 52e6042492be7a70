/*
 * Finds free loopback ports by letting the system choose them, and writes port lists as text.
 */
#include "tests/support/free_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::vector<uint16_t> FreePorts(int count, int type) {
    std::vector<int> fds;
    std::vector<uint16_t> ports;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, type, 0);
        sockaddr_in address{};
        // The port stays 0, which makes bind pick a free one; getsockname then reads back which it
        // was.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ports.push_back(ntohs(address.sin_port));
        fds.push_back(fd);  // held until all are chosen, so none is chosen twice
    }
    // Closing releases the ports for the caller to bind.
    for (int fd : fds) ::close(fd);
    return ports;
}

}  // namespace

std::vector<uint16_t> FreeUdpPorts(int count) { return FreePorts(count, SOCK_DGRAM); }
std::vector<uint16_t> FreeTcpPorts(int count) { return FreePorts(count, SOCK_STREAM); }

std::string PortList(const std::vector<uint16_t>& ports) {
    std::string list;
    // Ports 5001 and 5002 give 5001,5002; no ports give an empty string.
    for (uint16_t port : ports) list += (list.empty() ? "" : ",") + std::to_string(port);
    return list;
}
