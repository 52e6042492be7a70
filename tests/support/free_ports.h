#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UDP ports on loopback that are free now, for a test's own KORVALD_IPX_PORTS, so that programs
// running side by side never hear each other; and their list as that setting writes it.
std::vector<uint16_t> FreeUdpPorts(int count);
// TCP ports on loopback that are free now (for an emulated modem's calls).
std::vector<uint16_t> FreeTcpPorts(int count);
std::string PortList(const std::vector<uint16_t>& ports);
