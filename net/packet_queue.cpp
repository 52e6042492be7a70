/*
 * Keeps packets in two fixed arrays of slots, one for sending and one for receiving, and records
 * the order of arrival separately from the slots. The same templates serve both sides, each call
 * passing that side's entries, order array, count and total. A packet takes the first free slot,
 * and its index goes at the end of the order; removal frees the slot and closes the gap in the
 * order. Slots therefore never move, only their indices do.
 */
#include "net/packet_queue.h"

#include <cstring>

namespace {

// Leaves `buffer` alone: the slot keeps its allocation for the next packet, and FreeEntries still
// has to find it.
void ClearEntry(SendQueueEntry& entry) {
    entry.flags = 0;
    entry.first_send_time = 0;
    entry.last_send_time = 0;
    entry.send_count = 0;
    entry.length = 0;
}

void ClearEntry(ReceiveQueueEntry& entry) {
    entry.flags = 0;
    entry.length = 0;
}

template <typename Entry>
Entry* AllocateEntries(int32_t capacity, int32_t max_packet_length) {
    Entry* entries = new Entry[capacity];
    for (int32_t i = 0; i < capacity; ++i) {
        // A buffer has at least one byte, even with a max packet length of 0.
        entries[i].buffer = new uint8_t[max_packet_length > 0 ? max_packet_length : 1];
        // `new Entry[capacity]` leaves the fields uninitialized, and QueueEntry's search reads the
        // flags, so they must be cleared here.
        ClearEntry(entries[i]);
    }
    return entries;
}

// `capacity` must be the one the array was allocated with, as each entry's buffer is freed before
// the array.
template <typename Entry>
void FreeEntries(Entry* entries, int32_t capacity) {
    for (int32_t i = 0; i < capacity; ++i) delete[] entries[i].buffer;
    delete[] entries;
}

// One side's queue and remove, shared by the send and the receive side.
template <typename Entry>
bool QueueEntry(Entry* entries, int32_t* order, int32_t capacity, int32_t* count, int32_t* total,
                int32_t max_packet_length, const void* packet, int32_t length) {
    if (*count >= capacity || length < 0 || length > max_packet_length) return false;
    int32_t index = 0;
    while (entries[index].flags & kEntryUsed) ++index;
    Entry& entry = entries[index];
    ClearEntry(entry);
    entry.flags = kEntryUsed;
    entry.length = length;
    if (length > 0) std::memcpy(entry.buffer, packet, static_cast<size_t>(length));
    order[(*count)++] = index;
    // The total counts packets accepted and does not drop on removal, unlike the count.
    ++*total;
    return true;
}

template <typename Entry>
Entry* EntryAt(Entry* entries, const int32_t* order, int32_t count, int32_t order_index) {
    if (order_index < 0 || order_index >= count) return nullptr;
    Entry& entry = entries[order[order_index]];
    return (entry.flags & kEntryUsed) ? &entry : nullptr;
}

template <typename Entry>
bool RemoveEntry(Entry* entries, int32_t* order, int32_t* count, int32_t order_index, void* buffer,
                 int32_t* length) {
    Entry* entry = EntryAt(entries, order, *count, order_index);
    if (!entry) return false;
    // The caller's buffer must hold the whole packet, up to the max packet length, as no capacity
    // is passed. With a null buffer the packet is discarded and `*length` stays unwritten.
    if (buffer) {
        if (entry->length > 0) std::memcpy(buffer, entry->buffer, static_cast<size_t>(entry->length));
        if (length) *length = entry->length;
    }
    ClearEntry(*entry);
    // Later packets move up one position, so order indices past this one are stale afterwards.
    // With order 2, 0, 1, removing position 1 leaves 2, 1; the next packet reuses slot 0 but comes
    // last, giving 2, 1, 0.
    for (int32_t i = order_index; i + 1 < *count; ++i) order[i] = order[i + 1];
    order[--*count] = 0;
    return true;
}

}  // namespace

PacketQueue::PacketQueue(int32_t send_capacity, int32_t receive_capacity, int32_t max_packet_length)
    : send_capacity_(send_capacity > 0 ? send_capacity : 0),
      receive_capacity_(receive_capacity > 0 ? receive_capacity : 0),
      max_packet_length_(max_packet_length > 0 ? max_packet_length : 0) {
    send_entries_ = AllocateEntries<SendQueueEntry>(send_capacity_, max_packet_length_);
    send_order_ = new int32_t[send_capacity_ > 0 ? send_capacity_ : 1];
    receive_entries_ = AllocateEntries<ReceiveQueueEntry>(receive_capacity_, max_packet_length_);
    receive_order_ = new int32_t[receive_capacity_ > 0 ? receive_capacity_ : 1];
    // Gives the order arrays their first values, so it must follow the allocations.
    ResetPacketQueue();
}

PacketQueue::~PacketQueue() {
    FreeEntries(send_entries_, send_capacity_);
    FreeEntries(receive_entries_, receive_capacity_);
    delete[] send_order_;
    delete[] receive_order_;
}

void PacketQueue::ResetPacketQueue() {
    ResetSendQueue();
    send_total_ = 0;
    receive_count_ = 0;
    receive_total_ = 0;
    for (int32_t i = 0; i < receive_capacity_; ++i) {
        ClearEntry(receive_entries_[i]);
        receive_order_[i] = 0;
    }
    ResetResponseStats();
}

void PacketQueue::ResetSendQueue() {
    send_count_ = 0;
    for (int32_t i = 0; i < send_capacity_; ++i) {
        ClearEntry(send_entries_[i]);
        send_order_[i] = 0;
    }
}

bool PacketQueue::QueueSendEntry(const void* packet, int32_t length) {
    return QueueEntry(send_entries_, send_order_, send_capacity_, &send_count_, &send_total_,
                      max_packet_length_, packet, length);
}

bool PacketQueue::QueueReceiveEntry(const void* packet, int32_t length) {
    return QueueEntry(receive_entries_, receive_order_, receive_capacity_, &receive_count_, &receive_total_,
                      max_packet_length_, packet, length);
}

bool PacketQueue::RemoveSendEntry(int32_t order_index, void* buffer, int32_t* length) {
    return RemoveEntry(send_entries_, send_order_, &send_count_, order_index, buffer, length);
}

bool PacketQueue::RemoveReceiveEntry(int32_t order_index, void* buffer, int32_t* length) {
    return RemoveEntry(receive_entries_, receive_order_, &receive_count_, order_index, buffer, length);
}

SendQueueEntry* PacketQueue::SendEntryAt(int32_t order_index) {
    return EntryAt(send_entries_, send_order_, send_count_, order_index);
}

ReceiveQueueEntry* PacketQueue::ReceiveEntryAt(int32_t order_index) {
    return EntryAt(receive_entries_, receive_order_, receive_count_, order_index);
}

void PacketQueue::AddResponseTime(uint32_t ticks) {
    if (response_samples_ < 256) {
        ++response_samples_;
        response_sum_ += ticks;
        response_average_ = response_sum_ / response_samples_;
    } else {
        // From here one average sample leaves the sum for each new one, so no history is stored.
        // With sum 25600 and average 100, a time of 228 makes the sum 25728; divided by 256 that
        // is 100 with remainder 128, which rounds up to 101.
        response_sum_ = response_sum_ - response_average_ + ticks;
        response_average_ = (response_sum_ >> 8) + ((response_sum_ & 0xFF) >= 128 ? 1 : 0);
    }
    // The maximum covers all samples since the last reset, not just the recent ones.
    if (ticks > response_maximum_) response_maximum_ = ticks;
}

void PacketQueue::ResetResponseStats() {
    response_sum_ = 0;
    response_samples_ = 0;
    response_average_ = 0;
    response_maximum_ = 0;
}
