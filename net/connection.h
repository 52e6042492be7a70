#pragma once

#include <cstdint>
#include <memory>

#include "net/packet_queue.h"

// Connections between two machines over a medium that may lose, repeat or reorder packets.
//
// Every packet starts with a PacketHeader, 7 bytes, little-endian:
//   0  u16  magic: the connection's own (0x1234 on the serial link and the IPX global channel, the
//           product id 0xAA01 on IPX private connections)
//   2  u8   type: 0 data with acknowledgement wanted, 1 data without, 2 acknowledgement
//   3  u32  packet id
//   7       data (none in an acknowledgement, which is exactly 7 bytes)
//
// `Connection` is the abstract root; `QueuedConnection` adds the packet queue, ids, acknowledgements,
// resending after the retry delay, in-order delivery and failure after the maximum transmissions or
// the time-out. A receive queue keeps entries free for the packets its reader waits for: a packet
// that would take them out of order is refused unacknowledged, and comes again. A medium supplies only
// `SendRaw`. Nothing runs by itself: the owner hands received packets to `ReceivePacket`, polls `GetPacket`
// and calls `ServiceConnection` from its service pass. Times are ticks of the global TickClock, compared by
// unsigned differences.

constexpr int32_t kPacketHeaderSize = 7;

enum PacketType : uint8_t {
    kPacketAckWanted = 0,
    kPacketNoAck = 1,
    kPacketAck = 2,
};

struct PacketHeader {
    uint16_t magic;
    uint8_t type;
    uint32_t id;
};

// Reads and writes the header at `bytes` (at least 7 bytes).
PacketHeader ReadPacketHeader(const uint8_t* bytes);
void WritePacketHeader(uint8_t* bytes, const PacketHeader& header);

// The elapsed ticks of TickClock.
uint32_t ConnectionTime();

class Connection {
  public:
    // `max_data_length` is the largest data part; packets are 7 bytes longer. Retry delay and
    // time-out are in ticks; -1 means no transmission limit or no time-out.
    Connection(int32_t max_data_length, uint16_t magic, int32_t retry_delay, int32_t max_transmissions,
               int32_t time_out);
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual void InitConnection() {}
    // Queues a packet; false when it cannot be queued (queue full, data too long).
    virtual bool SendPacket(const void* data, int32_t length, bool ack_wanted) = 0;
    // Takes a packet the medium received.
    virtual bool ReceivePacket(const void* packet, int32_t length) = 0;
    // The next packet's data, at most `capacity` bytes of it, and its copied length.
    virtual bool GetPacket(void* buffer, int32_t capacity, int32_t* length) = 0;
    // The send pass, then (only when it succeeded) the receive pass; true when both succeeded.
    virtual bool ServiceConnection();
    virtual bool ServiceSendQueue() = 0;
    virtual bool ServiceReceiveQueue() = 0;
    // Puts one packet on the medium.
    virtual bool SendRaw(const void* packet, int32_t length) = 0;

    // The managers retune these whenever they like.
    void SetTiming(int32_t retry_delay, int32_t max_transmissions, int32_t time_out) {
        retry_delay_ = retry_delay;
        max_transmissions_ = max_transmissions;
        time_out_ = time_out;
    }
    int32_t RetryDelay() const { return retry_delay_; }
    int32_t MaxTransmissions() const { return max_transmissions_; }
    int32_t TimeOut() const { return time_out_; }
    int32_t MaxPacketLength() const { return max_packet_length_; }
    int32_t MaxDataLength() const { return max_packet_length_ - kPacketHeaderSize; }
    uint16_t Magic() const { return magic_; }

  protected:
    int32_t max_packet_length_;
    std::unique_ptr<uint8_t[]> packet_buffer_;  // outgoing packets are assembled here
    uint16_t magic_;
    int32_t retry_delay_;
    int32_t max_transmissions_;
    int32_t time_out_;
};

class QueuedConnection : public Connection {
  public:
    QueuedConnection(int32_t send_capacity, int32_t receive_capacity, int32_t max_data_length, uint16_t magic,
                     int32_t retry_delay, int32_t max_transmissions, int32_t time_out);
    ~QueuedConnection() override;

    // Ids restart at 0, the queues are emptied and the statistics cleared.
    void InitConnection() override { InitQueuedConnection(); }
    void InitQueuedConnection();

    bool SendPacket(const void* data, int32_t length, bool ack_wanted) override;
    bool ReceivePacket(const void* packet, int32_t length) override;
    bool GetPacket(void* buffer, int32_t capacity, int32_t* length) override;
    bool ServiceSendQueue() override;
    bool ServiceReceiveQueue() override;

    PacketQueue* Queue() const { return queue_; }
    int32_t ReceivedNoAck() const { return received_no_ack_; }
    int32_t ReceivedAckWanted() const { return received_ack_wanted_; }
    int32_t LastInOrderId() const { return last_in_order_id_; }
    int32_t LastReadId() const { return last_read_id_; }
    // Since the connection was initialised: the packets sent again after their retry delay, and the
    // send passes that found a packet past its transmissions or its time-out.
    int32_t Resends() const { return resends_; }
    int32_t Failures() const { return failures_; }

  protected:
    // Marks the first type-0 send entry with this id acknowledged (none: nothing changes).
    void AcknowledgeSendEntry(uint32_t id);
    // True when a type-0 receive entry with this id is held.
    bool HoldsAckWanted(uint32_t id);

    PacketQueue* queue_;
    int32_t received_no_ack_ = 0;
    int32_t received_ack_wanted_ = 0;
    int32_t next_no_ack_id_ = 0;
    int32_t next_ack_wanted_id_ = 0;
    int32_t last_in_order_id_ = -1;  // every type-0 packet up to this id has arrived; -1 none
    int32_t last_read_id_ = -1;      // the last type-0 packet handed out; -1 none
    int32_t resends_ = 0;
    int32_t failures_ = 0;
};
