// Random bytes, fed in random slices into a serial link's receive buffer, are cut into frames with no
// read or write outside the buffer; every packet handed over lies inside it and has a sound length.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/serial_connection.h"

namespace {

class CheckingConnection : public QueuedConnection {
  public:
    CheckingConnection() : QueuedConnection(16, 16, 202, 0x1234, 60, -1, 1200) { InitConnection(); }
    bool ReceivePacket(const void* packet, int32_t length) override {
        if (length < kPacketHeaderSize || length > MaxPacketLength()) __builtin_trap();
        return QueuedConnection::ReceivePacket(packet, length);
    }
    bool SendRaw(const void*, int32_t) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int32_t kBufferSize = (209 + 8) * 16;
    std::vector<uint8_t> buffer(kBufferSize);
    CheckingConnection connection;
    int32_t fill = 0;
    size_t offset = 0;
    while (offset < size) {
        // The first byte of each slice says how many of the following bytes arrive at once.
        const size_t slice = 1 + data[offset++] % 64;
        const size_t take = std::min(slice, size - offset);
        const size_t room = static_cast<size_t>(kBufferSize - fill);
        const size_t copy = std::min(take, room);
        std::memcpy(buffer.data() + fill, data + offset, copy);
        fill += static_cast<int32_t>(copy);
        offset += take;
        ScanSerialFrame(buffer.data(), &fill, connection.MaxPacketLength(), &connection);
        if (fill < 0 || fill > kBufferSize) __builtin_trap();
        uint8_t out[202];
        int32_t length = 0;
        while (connection.GetPacket(out, sizeof out, &length)) {
            if (length < 0 || length > 202) __builtin_trap();
        }
        connection.ServiceReceiveQueue();
    }
    return 0;
}
