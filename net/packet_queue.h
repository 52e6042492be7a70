#pragma once

#include <cstdint>

// The fixed-capacity send and receive queues of one connection, with its response-time statistics.
// Every entry owns a packet buffer of the queue's max packet length, allocated once at construction,
// so sending and receiving never allocate. The queue stores whole packets (header and data) and knows
// nothing of their contents: the connection decides what goes in, what counts as acknowledged or read,
// and when an entry leaves.
//
// Each side keeps an order array: the indices of its used entries in the order they were queued,
// position 0 the oldest. Callers address entries by that position (the order index), never by entry
// index.

constexpr uint8_t kEntryUsed = 0x01;
constexpr uint8_t kEntryAcknowledged = 0x02;  // send side
constexpr uint8_t kEntryRead = 0x02;          // receive side
constexpr uint8_t kEntryAckSent = 0x04;       // receive side, the global channel only

struct SendQueueEntry {
    uint8_t flags;
    uint32_t first_send_time;  // tick count of the first transmission
    uint32_t last_send_time;   // tick count of the latest transmission, 0 before the first
    uint32_t send_count;       // transmissions so far
    int32_t length;
    uint8_t* buffer;
};

struct ReceiveQueueEntry {
    uint8_t flags;
    int32_t length;
    uint8_t* buffer;
};

class PacketQueue {
  public:
    PacketQueue(int32_t send_capacity, int32_t receive_capacity, int32_t max_packet_length);
    virtual ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Both sides emptied, the totals and the statistics cleared.
    void ResetPacketQueue();
    // The send side emptied; the send total, the receive side and the statistics are kept.
    void ResetSendQueue();

    // Stores a copy of the packet in the free entry with the lowest index and appends it to the order.
    // False, changing nothing, when the side is full or the length is negative or above the max
    // packet length (a packet is never cut).
    bool QueueSendEntry(const void* packet, int32_t length);
    bool QueueReceiveEntry(const void* packet, int32_t length);

    // Removes the entry at that order position, first copying its packet into `buffer` (when not
    // null, and the length into `length` when not null). False when the position holds no entry.
    bool RemoveSendEntry(int32_t order_index, void* buffer, int32_t* length);
    bool RemoveReceiveEntry(int32_t order_index, void* buffer, int32_t* length);

    // The entry at that order position, or null.
    SendQueueEntry* SendEntryAt(int32_t order_index);
    ReceiveQueueEntry* ReceiveEntryAt(int32_t order_index);

    // Response times in ticks: a plain mean up to 256 samples, then a running average over 256.
    void AddResponseTime(uint32_t ticks);
    uint32_t AverageResponseTime() const { return response_average_; }
    uint32_t MaxResponseTime() const { return response_maximum_; }
    uint32_t ResponseSamples() const { return response_samples_; }
    void ResetResponseStats();

    int32_t SendCapacity() const { return send_capacity_; }
    int32_t ReceiveCapacity() const { return receive_capacity_; }
    int32_t MaxPacketLength() const { return max_packet_length_; }
    int32_t SendCount() const { return send_count_; }
    int32_t SendTotal() const { return send_total_; }
    int32_t ReceiveCount() const { return receive_count_; }
    int32_t ReceiveTotal() const { return receive_total_; }

  private:
    int32_t send_capacity_;
    int32_t receive_capacity_;
    int32_t max_packet_length_;
    uint32_t response_sum_ = 0;
    uint32_t response_samples_ = 0;
    uint32_t response_average_ = 0;
    uint32_t response_maximum_ = 0;
    SendQueueEntry* send_entries_;
    int32_t send_count_ = 0;
    int32_t send_total_ = 0;
    int32_t* send_order_;
    ReceiveQueueEntry* receive_entries_;
    int32_t receive_count_ = 0;
    int32_t receive_total_ = 0;
    int32_t* receive_order_;
};
