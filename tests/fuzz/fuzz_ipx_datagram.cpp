// Random IPX datagrams, with header length fields that may lie, go through the manager's drain of the
// receive ring into the global channel and a private connection; nothing is read or written outside
// the ring's slots or the queues' buffers. No datagram reaches or leaves the machine's network.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "net/ipx_manager.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"

namespace {

constexpr uint8_t kPeerNode[6] = {127, 0, 0, 1, 0x12, 0x34};

IpxManager& Manager() {
    static std::unique_ptr<platform::IpxDriver> driver;
    static std::unique_ptr<IpxManager> manager;
    if (!manager) {
        platform::SetSetting("IPX_PORTS", PortList(FreeUdpPorts(1)));
        driver = std::make_unique<platform::IpxDriver>();
        manager = std::make_unique<IpxManager>(46, 533, 10, 8, kIpxGameSocket, kIpxProductId, driver.get());
        if (!manager->IpxManagerInit()) __builtin_trap();
        const uint8_t network[4] = {};
        manager->IpxCreateConnection(1, "peer", IpxAddress(network, kPeerNode));
        // The datagrams come through the ring alone: with the driver's socket closed under the
        // manager, a service call asks the network for nothing and an acknowledgement goes nowhere
        // (each was a system call, and a datagram to a port of this machine that another program
        // may hold).
        driver->CloseSocket(driver->OpenSocketNumber());
    }
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IpxManager& manager = Manager();
    IpxLayer& layer = manager.Layer();
    size_t offset = 0;
    while (offset + 3 <= size) {
        // Two bytes of the header's length field, one of the data's length, then the data.
        const uint8_t length_high = data[offset];
        const uint8_t length_low = data[offset + 1];
        const size_t data_length = std::min<size_t>(data[offset + 2] * 3u, size - offset - 3);
        offset += 3;
        const size_t copied = std::min<size_t>(data_length, static_cast<size_t>(layer.BufferSize()));
        uint8_t* slot = layer.Slot(manager.RingReadIndex());
        std::memset(slot, 0, 30);
        slot[2] = length_high;
        slot[3] = length_low;
        std::memcpy(slot + 22, kPeerNode, 6);
        std::memcpy(slot + 30, data + offset, copied);
        offset += data_length;
        layer.ReadyFlags()[manager.RingReadIndex()] = 1;
        manager.IpxService();

        uint8_t buffer[533];
        int32_t length = 0, id = 0;
        IpxAddress sender;
        uint16_t product = 0;
        while (manager.IpxReceivePrivate(buffer, sizeof buffer, &length, &id)) {
            if (length < 0 || length > 533) __builtin_trap();
        }
        while (manager.IpxReceiveGlobal(buffer, 46, &length, &sender, &product)) {
            if (length < 0 || length > 46) __builtin_trap();
            manager.IpxService();
        }
    }
    return 0;
}
