// The network links' hot paths, each beside a plain baseline over the same bytes: the serial frame
// scan over a full receive buffer rich in false marks and SerialChecksum against memcpy, the
// connection service on full queues, and draining a full IPX receive ring.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "net/ipx_manager.h"
#include "net/serial_connection.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"

namespace {

constexpr int32_t kReceiveBuffer = (209 + 8) * 16;  // the serial link's, 3,472 bytes

// Random bytes with a false start mark (BD DA not followed by AF DE) every 40 bytes or so.
std::vector<uint8_t> FalseMarks() {
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(kReceiveBuffer);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    for (size_t i = 0; i + 6 < bytes.size(); i += 20 + random() % 40) {
        bytes[i] = 0xBD;
        bytes[i + 1] = 0xDA;
        bytes[i + 4] = 0x00;
    }
    return bytes;
}

class NullConnection : public QueuedConnection {
  public:
    NullConnection() : QueuedConnection(16, 16, 202, 0x1234, 1000000, -1, -1) { InitConnection(); }
    bool SendRaw(const void*, int32_t) override { return true; }
};

void BM_Memcpy3472(benchmark::State& state) {
    const std::vector<uint8_t> source = FalseMarks();
    std::vector<uint8_t> buffer(kReceiveBuffer);
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReceiveBuffer);
}
BENCHMARK(BM_Memcpy3472);

// One service pass's scan over a full buffer: the first false mark and the move of what follows it.
void BM_SerialScanFullBuffer(benchmark::State& state) {
    const std::vector<uint8_t> source = FalseMarks();
    std::vector<uint8_t> buffer(kReceiveBuffer);
    NullConnection connection;
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        int32_t fill = kReceiveBuffer;
        benchmark::DoNotOptimize(ScanSerialFrame(buffer.data(), &fill, 209, &connection));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReceiveBuffer);
}
BENCHMARK(BM_SerialScanFullBuffer);

// Scans until the whole buffer of false marks is used up (one call per false mark).
void BM_SerialScanDrainFalseMarks(benchmark::State& state) {
    const std::vector<uint8_t> source = FalseMarks();
    std::vector<uint8_t> buffer(kReceiveBuffer);
    NullConnection connection;
    int64_t calls = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        int32_t fill = kReceiveBuffer;
        while (ScanSerialFrame(buffer.data(), &fill, 209, &connection) != FrameScan::kTooShort && fill >= 11)
            ++calls;
    }
    state.counters["calls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReceiveBuffer);
}
BENCHMARK(BM_SerialScanDrainFalseMarks);

void BM_SerialChecksum(benchmark::State& state) {
    const std::vector<uint8_t> source = FalseMarks();
    for (auto _ : state) benchmark::DoNotOptimize(SerialChecksum(source.data(), kReceiveBuffer));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReceiveBuffer);
}
BENCHMARK(BM_SerialChecksum);

// A service pass over full send and receive queues that have nothing to resend or remove.
void BM_ConnectionServiceFullQueues(benchmark::State& state) {
    NullConnection connection;
    uint8_t data[202] = {};
    while (connection.SendPacket(data, sizeof data, true)) {
    }
    connection.ServiceConnection();  // the first transmissions
    for (uint32_t id = 1; connection.Queue()->ReceiveCount() < 15; ++id) {
        uint8_t packet[209] = {};
        WritePacketHeader(packet, PacketHeader{0x1234, kPacketAckWanted, id});
        connection.ReceivePacket(packet, sizeof packet);
    }
    for (auto _ : state) benchmark::DoNotOptimize(connection.ServiceConnection());
}
BENCHMARK(BM_ConnectionServiceFullQueues);

void BM_MemcpyQueuePackets(benchmark::State& state) {
    std::vector<uint8_t> source(16 * 209), target(16 * 209);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyQueuePackets);

// Draining 49 ready slots of private packets into a connection (its queues emptied each round).
void BM_IpxDrainFullRing(benchmark::State& state) {
    platform::SetSetting("IPX_PORTS", PortList(FreeUdpPorts(1)));
    platform::IpxDriver driver;
    IpxManager manager(46, 533, 10, 8, kIpxGameSocket, kIpxProductId, &driver);
    if (!manager.IpxManagerInit()) {
        state.SkipWithError("no network");
        return;
    }
    const uint8_t network[4] = {};
    const uint8_t node[6] = {127, 0, 0, 1, 0x12, 0x34};
    manager.IpxCreateConnection(1, "peer", IpxAddress(network, node));
    IpxLayer& layer = manager.Layer();
    for (auto _ : state) {
        state.PauseTiming();
        manager.ConnectionAt(0)->InitConnection();
        for (int i = 0; i < 49; ++i) {
            const int32_t index = (manager.RingReadIndex() + i) % layer.SlotCount();
            uint8_t* slot = layer.Slot(index);
            std::memset(slot, 0, 30);
            slot[2] = (30 + 7 + 100) >> 8;
            slot[3] = (30 + 7 + 100) & 0xFF;
            std::memcpy(slot + 22, node, 6);
            WritePacketHeader(slot + 30, PacketHeader{kIpxProductId, kPacketNoAck, static_cast<uint32_t>(i)});
            layer.ReadyFlags()[index] = 1;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(manager.IpxService());
    }
    platform::SetSetting("IPX_PORTS", "");
}
BENCHMARK(BM_IpxDrainFullRing);

void BM_MemcpyFullRing(benchmark::State& state) {
    std::vector<uint8_t> source(49 * 570), target(49 * 570);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFullRing);

}  // namespace
