#pragma once

#include <cstdint>
#include <memory>

#include "net/connection.h"

namespace platform {
class SerialPort;
}

// The connection of a serial line. Every packet goes out in a frame, little-endian:
//   0      u16  start mark 0xDABD (bytes BD DA)
//   2      u16  packet length n, the 7-byte packet header included
//   4      u16  header end mark 0xDEAF (bytes AF DE)
//   6      n    the packet
//   6 + n  u32  SerialChecksum of the packet
//   10 + n u8   CR (0x0D)
// The receiver finds frames again in the byte stream with ScanSerialFrame.

constexpr int32_t kSerialFrameOverhead = 11;
constexpr uint16_t kSerialStartMark = 0xDABD;
constexpr uint16_t kSerialHeaderEndMark = 0xDEAF;

// Rotate left by one bit, then add the byte, for every byte in order.
uint32_t SerialChecksum(const void* bytes, int32_t length);

// Writes the frame of a packet into `frame` (length + 11 bytes); returns the frame's length.
int32_t WriteSerialFrame(uint8_t* frame, const void* packet, int32_t length);

// What one scan of the receive buffer did.
enum class FrameScan {
    kTooShort,   // fewer than 11 bytes buffered: nothing done
    kNoMark,     // no start mark: only the last byte kept
    kWaiting,    // a frame has begun but is not complete; its start moved to the front
    kFalseMark,  // the mark was not a frame's (second mark, length or checksum): dropped up to it
    kDelivered,  // a good frame's packet went to the connection
};

// Cuts at most one frame out of `buffer` (holding `*fill` bytes), handing its packet to the
// connection's ReceivePacket, and moves the bytes still wanted to the front. Lengths below the
// packet header or above `max_packet_length` mark a false start.
FrameScan ScanSerialFrame(uint8_t* buffer, int32_t* fill, int32_t max_packet_length, Connection* connection);

class SerialConnection : public QueuedConnection {
  public:
    // Retry delay 60 ticks, no transmission limit, time-out 1200 ticks; no port yet.
    SerialConnection(int32_t send_capacity, int32_t receive_capacity, int32_t max_data_length,
                     uint16_t magic);

    // InitQueuedConnection, then attaches the port (not owned).
    void InitSerialConnection(platform::SerialPort* port);

    // Frames the packet and writes it to the port; false with no port or when the port refuses it.
    bool SendRaw(const void* packet, int32_t length) override;

    platform::SerialPort* Port() const { return port_; }

  private:
    platform::SerialPort* port_ = nullptr;
    std::unique_ptr<uint8_t[]> frame_buffer_;
};
