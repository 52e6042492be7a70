// Global-channel messages from outside, 46 bytes at a time, reach a joining machine, a hosting machine
// and a machine in play: every field is checked before use, so nothing is read past a name or a text
// and no colour indexes outside its tables. No message reaches or leaves the machine's network.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/byte_order.h"
#include "multiplayer/net_host.h"
#include "multiplayer/net_join.h"
#include "multiplayer/network_game.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"

namespace {

constexpr uint8_t kPeerNode[6] = {127, 0, 0, 1, 0x12, 0x34};

// A screen that shows nothing and never waits: the fuzzer's clock is real.
class QuietScreen : public NetScreen {
  public:
    void AddMessage(const char* text, int32_t, int32_t, int32_t) override {
        last_length_ = std::strlen(text);
    }
    void RedrawMap() override {}
    void Background() override {}
    const char* Text(int32_t) override { return "%s said %s"; }
    void MessageBox(int32_t, int32_t) override {}

  private:
    size_t last_length_ = 0;
};

struct Machine {
    std::unique_ptr<platform::IpxDriver> driver;
    std::unique_ptr<IpxManager> manager;
    MultiplayerState state;
    QuietScreen screen;
    std::unique_ptr<NetworkGame> game;
    std::unique_ptr<NetJoinSetup> join;
    std::unique_ptr<NetHostSetup> host;
};

Machine& TheMachine() {
    static Machine m;
    if (!m.manager) {
        platform::SetSetting("IPX_PORTS", PortList(FreeUdpPorts(1)));
        m.driver = std::make_unique<platform::IpxDriver>();
        m.manager = MakeGameIpxManager(m.driver.get());
        m.game = std::make_unique<NetworkGame>(*m.manager, m.state, m.screen);
        if (!m.game->StartNetwork()) __builtin_trap();
        // One transmission each: a wait for acknowledgements ends at once.
        m.manager->IpxSetTiming(1, 1, 1);
        m.join = std::make_unique<NetJoinSetup>(*m.game);
        m.host = std::make_unique<NetHostSetup>(*m.game);
        m.host->Open();
        // The messages come through the ring alone: with the driver's socket closed under the
        // manager, a service call asks the network for nothing and an answer goes nowhere (each was
        // a system call, and a datagram to a port of this machine that another program may hold).
        m.driver->CloseSocket(m.driver->OpenSocketNumber());
    }
    return m;
}

// Puts a global message from the peer into the next ring slot.
void Inject(IpxManager& manager, const uint8_t* packet, size_t length, uint32_t id) {
    IpxLayer& layer = manager.Layer();
    uint8_t* slot = layer.Slot(manager.RingReadIndex());
    const size_t total = 30 + 19 + length;
    std::memset(slot, 0, 30 + 19);
    slot[2] = static_cast<uint8_t>(total >> 8);
    slot[3] = static_cast<uint8_t>(total);
    std::memcpy(slot + 22, kPeerNode, 6);
    uint8_t* header = slot + 30;
    WriteLittle16(header, 0x1234);
    header[2] = 1;  // no acknowledgement
    WriteLittle32(header + 3, id);
    WriteLittle16(header + 17, kIpxProductId);
    std::memcpy(header + 19, packet, length);
    layer.ReadyFlags()[manager.RingReadIndex()] = 1;
    manager.IpxService();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Machine& m = TheMachine();
    uint32_t id = 0;
    for (size_t offset = 0; offset < size; offset += kGlobalPacketSize) {
        const size_t length = std::min<size_t>(kGlobalPacketSize, size - offset);
        Inject(*m.manager, data + offset, length, id++);
        switch (id % 3) {
            case 0: m.join->ProcessJoinPackets(); break;
            case 1: m.host->ProcessHostPackets(); break;
            default: m.game->HandlePlayPacket(); break;
        }
    }
    return 0;
}
