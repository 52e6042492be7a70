#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipx_driver.h"

// Machines of a test network, each an IPX driver on a loopback address of its own (127.0.0.2,
// 127.0.0.3, ...) standing for a host of a real network: every machine names the others as its peers,
// and all share one UDP port. No traffic leaves the machine.
class LoopbackMachines {
  public:
    explicit LoopbackMachines(int count);
    ~LoopbackMachines();
    LoopbackMachines(const LoopbackMachines&) = delete;
    LoopbackMachines& operator=(const LoopbackMachines&) = delete;

    int Count() const { return static_cast<int>(drivers_.size()); }
    platform::IpxDriver* Driver(int i) { return drivers_[static_cast<size_t>(i)].get(); }
    uint16_t Port() const { return port_; }
    // "127.0.0.N" of machine i.
    static std::string AddressText(int i);
    // The settings of machine i, as a program of that machine would get them.
    std::string PeersSetting(int i) const;

  private:
    uint16_t port_;
    std::vector<std::unique_ptr<platform::IpxDriver>> drivers_;
};
