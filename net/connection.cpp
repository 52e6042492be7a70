/*
 * Moves packets between a caller and an unreliable medium through one PacketQueue. Outgoing data
 * gets a header and an id in SendPacket, waits in the send queue, and reaches SendRaw only from
 * ServiceSendQueue, which repeats it until an acknowledgement marks it. Incoming packets are
 * sorted by type in ReceivePacket, handed out by GetPacket and removed later by
 * ServiceReceiveQueue. The flags on the queue entries carry the state between these steps, so both
 * service passes must run regularly or the queues fill up.
 */
#include "net/connection.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/timer.h"

// The fields are read at their wire offsets instead of copying the struct: the id sits at byte 3
// on the wire, while a compiler normally aligns it to 4 in memory.
PacketHeader ReadPacketHeader(const uint8_t* bytes) {
    return PacketHeader{ReadLittle16(bytes), bytes[2], ReadLittle32(bytes + 3)};
}

void WritePacketHeader(uint8_t* bytes, const PacketHeader& header) {
    WriteLittle16(bytes, header.magic);
    bytes[2] = header.type;
    WriteLittle32(bytes + 3, header.id);
}

uint32_t ConnectionTime() { return static_cast<uint32_t>(TickClock.Time()); }

// A negative data length counts as 0, so the buffer has room for a header at least. The buffer's
// size uses max_packet_length_, which must therefore stay declared before packet_buffer_ in the
// class.
Connection::Connection(int32_t max_data_length, uint16_t magic, int32_t retry_delay,
                       int32_t max_transmissions, int32_t time_out)
    : max_packet_length_((max_data_length > 0 ? max_data_length : 0) + kPacketHeaderSize),
      packet_buffer_(new uint8_t[static_cast<size_t>(max_packet_length_)]),
      magic_(magic),
      retry_delay_(retry_delay),
      max_transmissions_(max_transmissions),
      time_out_(time_out) {}

bool Connection::ServiceConnection() { return ServiceSendQueue() && ServiceReceiveQueue(); }

// The base is built first, so max_packet_length_ is ready here and each entry is sized for header
// and data together.
QueuedConnection::QueuedConnection(int32_t send_capacity, int32_t receive_capacity, int32_t max_data_length,
                                   uint16_t magic, int32_t retry_delay, int32_t max_transmissions,
                                   int32_t time_out)
    : Connection(max_data_length, magic, retry_delay, max_transmissions, time_out),
      queue_(new PacketQueue(send_capacity, receive_capacity, max_packet_length_)) {}

QueuedConnection::~QueuedConnection() { delete queue_; }

void QueuedConnection::InitQueuedConnection() {
    received_no_ack_ = 0;
    received_ack_wanted_ = 0;
    next_no_ack_id_ = 0;
    next_ack_wanted_id_ = 0;
    // With -1 in both fields, the tests for "last id plus one" expect id 0 first, which matches
    // the send ids restarting at 0.
    last_in_order_id_ = -1;
    last_read_id_ = -1;
    resends_ = 0;
    failures_ = 0;
    queue_->ResetPacketQueue();
}

bool QueuedConnection::SendPacket(const void* data, int32_t length, bool ack_wanted) {
    if (length < 0 || length > MaxDataLength()) return false;
    // The two types count separately. If unacknowledged packets used up type-0 ids, the loss of
    // one would leave a gap that the receiver's in-order delivery could not pass.
    int32_t& next_id = ack_wanted ? next_ack_wanted_id_ : next_no_ack_id_;
    WritePacketHeader(packet_buffer_.get(), PacketHeader{magic_, ack_wanted ? kPacketAckWanted : kPacketNoAck,
                                                         static_cast<uint32_t>(next_id)});
    if (length > 0) std::memcpy(packet_buffer_.get() + kPacketHeaderSize, data, static_cast<size_t>(length));
    if (!queue_->QueueSendEntry(packet_buffer_.get(), length + kPacketHeaderSize)) return false;
    // The id advances only once the packet is queued. A refused packet leaves its id to the next
    // one, so the receiver sees no gap.
    ++next_id;
    return true;
}

// Only sets the flag; the next ServiceSendQueue records the response time and removes the entry.
// The type is compared as well because a type-1 entry can carry the same id number.
void QueuedConnection::AcknowledgeSendEntry(uint32_t id) {
    for (int32_t i = 0; i < queue_->SendCount(); ++i) {
        SendQueueEntry* entry = queue_->SendEntryAt(i);
        if (!entry || entry->length < kPacketHeaderSize) continue;
        const PacketHeader header = ReadPacketHeader(entry->buffer);
        if (header.type == kPacketAckWanted && header.id == id) {
            entry->flags |= kEntryAcknowledged;
            return;
        }
    }
}

bool QueuedConnection::HoldsAckWanted(uint32_t id) {
    for (int32_t i = 0; i < queue_->ReceiveCount(); ++i) {
        const ReceiveQueueEntry* entry = queue_->ReceiveEntryAt(i);
        if (!entry || entry->length < kPacketHeaderSize) continue;
        const PacketHeader header = ReadPacketHeader(entry->buffer);
        if (header.type == kPacketAckWanted && header.id == id) return true;
    }
    return false;
}

bool QueuedConnection::ReceivePacket(const void* packet, int32_t length) {
    // A packet shorter than its header cannot be read; one longer than the entries is refused whole
    // and not acknowledged, so nothing is cut.
    if (!packet || length < kPacketHeaderSize || length > max_packet_length_) return false;
    const auto* bytes = static_cast<const uint8_t*>(packet);
    const PacketHeader header = ReadPacketHeader(bytes);
    if (header.magic != magic_) return false;
    const int32_t free_entries = queue_->ReceiveCapacity() - queue_->ReceiveCount();

    switch (header.type) {
        case kPacketAck: AcknowledgeSendEntry(header.id); return true;

        case kPacketNoAck:
            // The last free entry is held back for the next in-order packet.
            if (free_entries <= 1 || !queue_->QueueReceiveEntry(bytes, length)) return false;
            ++received_no_ack_;
            return true;

        case kPacketAckWanted: {
            const int64_t id = header.id;
            const int64_t next_in_order = static_cast<int64_t>(last_in_order_id_) + 1;
            // An id up to last_in_order_id_ has arrived before, and a higher one may already be
            // held out of order. Both are repeats, which skip the queue but are still acknowledged
            // below.
            const bool is_new =
                (last_in_order_id_ < 0 || id > last_in_order_id_) && !HoldsAckWanted(header.id);
            if (is_new) {
                // Out-of-order packets leave free the entries the reader's next packets need: the
                // last one for the packet it waits for and, while none is in order yet, one more,
                // because the first in-order packet stays held, read, until the one after it
                // arrives. Without that one more, a fresh connection whose first packet comes last
                // fills up with that packet and its out-of-order followers, and refuses the second
                // packet for ever.
                const int32_t reserved_entries = last_in_order_id_ < 0 ? 2 : 1;
                // For example, a fresh queue of 4 that holds ids 2 and 3 has 2 free entries and
                // refuses id 4. Id 0 is still accepted, and then id 1 takes the last entry.
                if (free_entries <= reserved_entries && id != next_in_order) return false;
                if (!queue_->QueueReceiveEntry(bytes, length)) return false;
                ++received_ack_wanted_;
                // The arriving packet may close a gap: with last_in_order_id_ at 0 and ids 2 and 3
                // held, id 1 moves it to 1 and the loop carries it on to 3.
                if (id == next_in_order) {
                    last_in_order_id_ = static_cast<int32_t>(id);
                    while (HoldsAckWanted(static_cast<uint32_t>(last_in_order_id_) + 1)) ++last_in_order_id_;
                }
            }
            // New or a repeat: acknowledged at once, outside the send queue.
            uint8_t ack[kPacketHeaderSize];
            // This must follow the storing above, since an acknowledged packet is never sent
            // again. If the acknowledgement itself is lost, the peer resends and the repeat is
            // answered here, so the result of SendRaw is not needed.
            WritePacketHeader(ack, PacketHeader{magic_, kPacketAck, header.id});
            SendRaw(ack, kPacketHeaderSize);
            return true;
        }

        default: return false;
    }
}

// Type-1 packets are handed out as the scan meets them, type-0 packets strictly by id. With id 0
// read and the queue holding id 2, a type-1 packet and id 1, three calls return the type-1 packet,
// then 1, then 2. The entry is only flagged as read, and data beyond the capacity cannot be
// fetched by a later call.
bool QueuedConnection::GetPacket(void* buffer, int32_t capacity, int32_t* length) {
    for (int32_t i = 0; i < queue_->ReceiveCount(); ++i) {
        ReceiveQueueEntry* entry = queue_->ReceiveEntryAt(i);
        if (!entry || (entry->flags & kEntryRead)) continue;
        const PacketHeader header = ReadPacketHeader(entry->buffer);
        const bool next_ack_wanted =
            header.type == kPacketAckWanted &&
            static_cast<int64_t>(header.id) == static_cast<int64_t>(last_read_id_) + 1;
        if (!next_ack_wanted && header.type != kPacketNoAck) continue;
        if (next_ack_wanted) last_read_id_ = static_cast<int32_t>(header.id);
        entry->flags |= kEntryRead;
        int32_t data_length = entry->length - kPacketHeaderSize;
        if (data_length > capacity) data_length = capacity > 0 ? capacity : 0;
        if (data_length > 0 && buffer) {
            std::memcpy(buffer, entry->buffer + kPacketHeaderSize, static_cast<size_t>(data_length));
        }
        if (length) *length = data_length > 0 ? data_length : 0;
        return true;
    }
    return false;
}

bool QueuedConnection::ServiceSendQueue() {
    const uint32_t now = ConnectionTime();
    // The index stays put after a removal because the following entry moves into that place.
    for (int32_t i = 0; i < queue_->SendCount();) {
        const SendQueueEntry* entry = queue_->SendEntryAt(i);
        if (!entry || !(entry->flags & kEntryAcknowledged)) {
            ++i;
            continue;
        }
        // Type-1 entries were flagged by their own sending, not by a reply, so they have no
        // response time to count.
        if (ReadPacketHeader(entry->buffer).type == kPacketAckWanted) {
            queue_->AddResponseTime(now - entry->first_send_time);
        }
        queue_->RemoveSendEntry(i, nullptr, nullptr);
    }

    bool failed = false;
    for (int32_t i = 0; i < queue_->SendCount(); ++i) {
        SendQueueEntry* entry = queue_->SendEntryAt(i);
        // The delay must be exceeded, not just reached: with a delay of 2, an entry sent at tick
        // 100 goes out again at tick 103 at the earliest. The unsigned difference stays right when
        // the tick count wraps.
        if (!entry || (entry->flags & kEntryAcknowledged)) continue;
        // A queued entry goes out on the first pass whatever the clock reads.
        if (entry->send_count != 0 && now - entry->last_send_time <= static_cast<uint32_t>(retry_delay_))
            continue;
        if (entry->send_count != 0) ++resends_;
        SendRaw(entry->buffer, entry->length);
        entry->last_send_time = now;
        if (entry->send_count == 0) {
            entry->first_send_time = now;
            // Nothing will answer a type-1 packet, so it is marked as done after one sending and
            // the next pass removes it.
            if (ReadPacketHeader(entry->buffer).type == kPacketNoAck) entry->flags |= kEntryAcknowledged;
        }
        ++entry->send_count;
        // The count already includes this sending, so a limit of 3 fails on the fourth
        // transmission, which has gone out by then. The entry stays queued, and passes in which it
        // is not due for resending return true again, so the owner has to act on the false when it
        // comes.
        if (max_transmissions_ != -1 && entry->send_count > static_cast<uint32_t>(max_transmissions_))
            failed = true;
        if (time_out_ != -1 &&
            entry->last_send_time - entry->first_send_time > static_cast<uint32_t>(time_out_)) {
            failed = true;
        }
    }
    if (failed) ++failures_;
    return !failed;
}

bool QueuedConnection::ServiceReceiveQueue() {
    for (int32_t i = 0; i < queue_->ReceiveCount();) {
        const ReceiveQueueEntry* entry = queue_->ReceiveEntryAt(i);
        bool remove = false;
        if (entry && (entry->flags & kEntryRead)) {
            const PacketHeader header = ReadPacketHeader(entry->buffer);
            // A read type-0 entry stays until a later id is in order: with ids 0 to 2 read and
            // last_in_order_id_ at 2, entries 0 and 1 go and 2 remains. ReceivePacket's count of
            // reserved entries allows for this one.
            remove = header.type == kPacketNoAck ||
                     (header.type == kPacketAckWanted && static_cast<int64_t>(header.id) < last_in_order_id_);
        }
        if (remove) {
            queue_->RemoveReceiveEntry(i, nullptr, nullptr);
        } else {
            ++i;
        }
    }
    return true;
}
