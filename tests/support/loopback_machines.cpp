/*
 * Makes several IPX drivers in one process by writing each machine's address, port and peers to
 * the shared settings just before constructing its driver, then blanking them.
 */
#include "tests/support/loopback_machines.h"

#include "platform/settings.h"
#include "tests/support/free_ports.h"

LoopbackMachines::LoopbackMachines(int count) : port_(FreeUdpPorts(1)[0]) {
    // PeersSetting counts machines by the size of drivers_, so every slot must exist before the
    // first driver is made.
    for (int i = 0; i < count; ++i) drivers_.push_back(nullptr);
    for (int i = 0; i < count; ++i) {
        platform::SetSetting("IPX_ADDRESS", AddressText(i));
        platform::SetSetting("IPX_PORTS", std::to_string(port_));
        platform::SetSetting("IPX_PEERS", PeersSetting(i));
        drivers_[static_cast<size_t>(i)] = std::make_unique<platform::IpxDriver>();
    }
    platform::SetSetting("IPX_ADDRESS", "");
    platform::SetSetting("IPX_PORTS", "");
    platform::SetSetting("IPX_PEERS", "");
}

LoopbackMachines::~LoopbackMachines() = default;

std::string LoopbackMachines::AddressText(int i) { return "127.0.0." + std::to_string(2 + i); }

std::string LoopbackMachines::PeersSetting(int i) const {
    std::string peers;
    for (int j = 0; j < static_cast<int>(drivers_.size()); ++j) {
        if (j != i) peers += (peers.empty() ? "" : ",") + AddressText(j);
    }
    return peers;
}
