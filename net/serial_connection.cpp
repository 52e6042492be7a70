#include "net/serial_connection.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"
#include "platform/serial_port.h"

uint32_t SerialChecksum(const void* bytes, int32_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (int32_t i = 0; i < length; ++i) sum = ((sum << 1) | (sum >> 31)) + p[i];
    return sum;
}

int32_t WriteSerialFrame(uint8_t* frame, const void* packet, int32_t length) {
    WriteLittle16(frame, kSerialStartMark);
    WriteLittle16(frame + 2, static_cast<uint32_t>(length));
    WriteLittle16(frame + 4, kSerialHeaderEndMark);
    std::memcpy(frame + 6, packet, static_cast<size_t>(length));
    WriteLittle32(frame + 6 + length, SerialChecksum(packet, length));
    frame[10 + length] = 0x0D;
    return length + kSerialFrameOverhead;
}

namespace {

// Drops the first `count` bytes of the buffer.
void DropFront(uint8_t* buffer, int32_t* fill, int32_t count) {
    MemCopy(buffer + count, buffer, static_cast<uint32_t>(*fill - count));
    *fill -= count;
}

int32_t FindStartMark(const uint8_t* buffer, int32_t fill) {
    // The first byte of the mark is 0xBD; memchr finds the candidates quickly in noise.
    const uint8_t* p = buffer;
    const uint8_t* last = buffer + fill - 1;  // the mark's first byte must have a byte after it
    while (p < last) {
        p = static_cast<const uint8_t*>(std::memchr(p, 0xBD, static_cast<size_t>(last - p)));
        if (!p) return -1;
        if (p[1] == 0xDA) return static_cast<int32_t>(p - buffer);
        ++p;
    }
    return -1;
}

}  // namespace

FrameScan ScanSerialFrame(uint8_t* buffer, int32_t* fill, int32_t max_packet_length, Connection* connection) {
    const int32_t f = *fill;
    if (f < kSerialFrameOverhead) return FrameScan::kTooShort;
    const int32_t p = FindStartMark(buffer, f);
    if (p < 0) {
        DropFront(buffer, fill, f - 1);  // the last byte may be the first half of a mark
        return FrameScan::kNoMark;
    }
    if (f - p < 6) {
        DropFront(buffer, fill, p);
        return FrameScan::kWaiting;
    }
    const int32_t n = ReadLittle16(buffer + p + 2);
    if (ReadLittle16(buffer + p + 4) != kSerialHeaderEndMark || n > max_packet_length ||
        n < kPacketHeaderSize) {
        DropFront(buffer, fill, p + 2);
        return FrameScan::kFalseMark;
    }
    if (p + n + 10 > f) {
        if (p > 0) DropFront(buffer, fill, p);
        return FrameScan::kWaiting;
    }
    if (SerialChecksum(buffer + p + 6, n) != ReadLittle32(buffer + p + 6 + n)) {
        DropFront(buffer, fill, p + 2);
        return FrameScan::kFalseMark;
    }
    // A refusal (a full receive queue) only loses the packet; its sender sends it again. The CR is
    // not waited for: the next search drops it.
    if (connection) connection->ReceivePacket(buffer + p + 6, n);
    DropFront(buffer, fill, p + n + 10);
    return FrameScan::kDelivered;
}

SerialConnection::SerialConnection(int32_t send_capacity, int32_t receive_capacity, int32_t max_data_length,
                                   uint16_t magic)
    : QueuedConnection(send_capacity, receive_capacity, max_data_length, magic, 60, -1, 1200),
      frame_buffer_(new uint8_t[static_cast<size_t>(max_packet_length_ + kSerialFrameOverhead)]) {}

void SerialConnection::InitSerialConnection(platform::SerialPort* port) {
    InitQueuedConnection();
    port_ = port;
}

bool SerialConnection::SendRaw(const void* packet, int32_t length) {
    if (!port_ || length < 0 || length > max_packet_length_) return false;
    const int32_t frame_length = WriteSerialFrame(frame_buffer_.get(), packet, length);
    return port_->Write(frame_buffer_.get(), frame_length) == 0;
}
