/*
 * Connects the packet queues to an IpxLayer. A private connection sends each packet to one fixed
 * address, with the immediate address settled at construction. The global channel instead writes
 * the destination into each packet, and GlobalSendRaw reads it back at every transmission, so one
 * queue serves many machines. On receipt the same field is overwritten with the sender's address
 * for the reader. The global channel has no in-order delivery; it recognises repeats by a small
 * table of recently heard messages.
 */
#include "net/ipx_connection.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"

// The layer must be initialised before this runs for the immediate address to be found. Otherwise
// immediate_known_ stays false for good, and SendRaw passes null in its place.
IpxConnection::IpxConnection(IpxLayer* layer, int32_t send_capacity, int32_t receive_capacity,
                             int32_t max_data_length, uint16_t magic, const IpxAddress* address, int32_t id,
                             const char* name)
    : QueuedConnection(send_capacity, receive_capacity, max_data_length, magic, 2, -1, 60),
      layer_(layer),
      address_(address ? *address : IpxAddress()),
      id_(id) {
    // Names longer than 39 characters are cut to fit with their terminator.
    std::snprintf(name_, sizeof name_, "%s", name ? name : "");
    if (address_.IsBroadcast() || !layer_ || !layer_->Initialised()) return;
    // A failed lookup is no error: the peer's own node is used.
    if (!layer_->LocalTargetLookups() || layer_->GetLocalTarget(address_, immediate_address_) != 0) {
        std::memcpy(immediate_address_, address_.node, sizeof immediate_address_);
    }
    immediate_known_ = true;
}

bool IpxConnection::SendRaw(const void* packet, int32_t length) {
    return layer_ &&
           layer_->SendTo(packet, length, address_, immediate_known_ ? immediate_address_ : nullptr);
}

// The base adds its own 7 header bytes, so it is given 12 more than the data length: 100 data
// bytes become 112 there and 119 in a packet. MaxDataLength() on this channel therefore includes
// those 12 bytes.
IpxGlobalConnection::IpxGlobalConnection(IpxLayer* layer, int32_t send_capacity, int32_t receive_capacity,
                                         int32_t max_data_length, uint16_t product_id)
    : IpxConnection(layer, send_capacity, receive_capacity,
                    max_data_length + kGlobalHeaderSize - kPacketHeaderSize, kGlobalMagic, nullptr, 0, ""),
      product_id_(product_id) {}

bool IpxGlobalConnection::GlobalSendPacketTo(const void* data, int32_t length, const IpxAddress* address,
                                             bool ack_wanted) {
    if (length < 0 || length + kGlobalHeaderSize > max_packet_length_) return false;
    uint8_t* packet = packet_buffer_.get();
    // Without an address the message is broadcast, so no single machine is expected to answer, and
    // it goes out once as type 1.
    const bool acknowledged = ack_wanted && address;
    // The ids come from the queue's send total, not from the two counters that
    // QueuedConnection::SendPacket uses, so no two queued messages of either type share one.
    WritePacketHeader(packet, PacketHeader{magic_, acknowledged ? kPacketAckWanted : kPacketNoAck,
                                           static_cast<uint32_t>(queue_->SendTotal())});
    (address ? *address : IpxAddress()).Write(packet + 7);
    WriteLittle16(packet + 17, product_id_);
    if (length > 0) std::memcpy(packet + kGlobalHeaderSize, data, static_cast<size_t>(length));
    return queue_->QueueSendEntry(packet, length + kGlobalHeaderSize);
}

bool IpxGlobalConnection::GlobalSendRaw(const void* packet, int32_t length) {
    if (!layer_ || length < kGlobalHeaderSize) return false;
    const IpxAddress address = IpxAddress::Read(static_cast<const uint8_t*>(packet) + 7);
    if (address.IsBroadcast()) return layer_->Broadcast(packet, length);
    // Packets for the bridged network go to the immediate address that GlobalSetBridge looked up;
    // for other networks the layer gets null.
    if (bridge_known_ && std::memcmp(address.network, bridge_network_, sizeof bridge_network_) == 0) {
        return layer_->SendTo(packet, length, address, bridge_immediate_);
    }
    return layer_->SendTo(packet, length, address, nullptr);
}

namespace {

// A 32-bit FNV-1a hash of the data part. It lets the heard table tell a resent message from a
// different one under the same id without keeping the data.
uint32_t Digest(const uint8_t* data, int32_t length) {
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

}  // namespace

bool IpxGlobalConnection::HeardBefore(const IpxAddress& sender, uint32_t id, uint32_t digest) {
    const uint32_t now = ConnectionTime();
    for (Heard& heard : heard_) {
        if (heard.used && now - heard.time <= kRepeatTicks && heard.id == id && heard.digest == digest &&
            heard.sender.Equals(sender)) {
            // Renewing the time keeps a persistent sender recognised: a message heard at tick 1000
            // and repeated at 1150 is still known at 1300, 150 ticks after the last copy.
            heard.time = now;
            return true;
        }
    }
    return false;
}

// A record never used is taken first. Otherwise the greatest age wins, computed as an unsigned
// difference so that the choice survives a wrap of the tick count.
void IpxGlobalConnection::RememberHeard(const IpxAddress& sender, uint32_t id, uint32_t digest) {
    const uint32_t now = ConnectionTime();
    Heard* oldest = &heard_[0];
    for (Heard& heard : heard_) {
        if (!heard.used) {
            oldest = &heard;
            break;
        }
        if (now - heard.time > now - oldest->time) oldest = &heard;
    }
    *oldest = Heard{sender, id, digest, now, true};
}

// Sent directly, past the queue, so it is neither resent nor held up by a full send queue. The
// sender's address goes into the packet because GlobalSendRaw takes its destination from there.
void IpxGlobalConnection::Acknowledge(uint32_t id, const IpxAddress& sender) {
    uint8_t ack[kGlobalHeaderSize];
    WritePacketHeader(ack, PacketHeader{magic_, kPacketAck, id});
    sender.Write(ack + 7);
    WriteLittle16(ack + 17, product_id_);
    GlobalSendRaw(ack, kGlobalHeaderSize);
}

bool IpxGlobalConnection::GlobalReceivePacketFrom(const void* packet, int32_t length,
                                                  const IpxAddress& sender) {
    if (!packet || length < kGlobalHeaderSize || length > max_packet_length_) return false;
    const auto* bytes = static_cast<const uint8_t*>(packet);
    const PacketHeader header = ReadPacketHeader(bytes);
    if (header.magic != kGlobalMagic) return false;
    if (header.type == kPacketAckWanted || header.type == kPacketNoAck) {
        const bool wanted = header.type == kPacketAckWanted;
        const uint32_t digest = Digest(bytes + kGlobalHeaderSize, length - kGlobalHeaderSize);
        if (wanted && HeardBefore(sender, header.id, digest)) {
            Acknowledge(header.id, sender);
            return true;
        }
        // Stored with the sender's address in place of the destination.
        uint8_t* stored = packet_buffer_.get();
        std::memcpy(stored, bytes, static_cast<size_t>(length));
        sender.Write(stored + 7);
        // A dropped message must not reach RememberHeard. If it did, the resent copy would be
        // acknowledged as a repeat and the reader would never get it.
        if (!queue_->QueueReceiveEntry(stored, length)) return true;
        queue_->ReceiveEntryAt(queue_->ReceiveCount() - 1)->flags |= kEntryAckSent;
        if (wanted) {
            RememberHeard(sender, header.id, digest);
            Acknowledge(header.id, sender);
        }
    } else if (header.type == kPacketAck) {
        // The id alone is enough to find the entry, as ids are not shared between messages in this
        // queue.
        AcknowledgeSendEntry(header.id);
    }
    return true;
}

// Looks at the first entry only. Once that is read, further calls return false until
// GlobalServiceReceiveQueue has removed it, so reading and servicing must alternate.
bool IpxGlobalConnection::GlobalGetPacketFrom(void* buffer, int32_t capacity, int32_t* length,
                                              IpxAddress* sender, uint16_t* product_id, uint32_t* id) {
    ReceiveQueueEntry* entry = queue_->ReceiveEntryAt(0);
    if (!entry || (entry->flags & kEntryRead)) return false;
    entry->flags |= kEntryRead;
    int32_t data_length = entry->length - kGlobalHeaderSize;
    if (data_length > capacity) data_length = capacity;
    if (data_length > 0 && buffer)
        std::memcpy(buffer, entry->buffer + kGlobalHeaderSize, static_cast<size_t>(data_length));
    if (length) *length = data_length > 0 ? data_length : 0;
    if (sender) *sender = IpxAddress::Read(entry->buffer + 7);
    if (product_id) *product_id = ReadLittle16(entry->buffer + 17);
    if (id) *id = ReadPacketHeader(entry->buffer).id;
    return true;
}

bool IpxGlobalConnection::GlobalServiceReceiveQueue() {
    // Every message was acknowledged as it came; the newest handled entry stays until a later one
    // arrives.
    const ReceiveQueueEntry* entry = queue_->ReceiveEntryAt(0);
    // At most one entry goes per pass, which limits the reader to one new message for each service
    // pass.
    if (entry && (entry->flags & kEntryRead) && queue_->ReceiveCount() > 1)
        queue_->RemoveReceiveEntry(0, nullptr, nullptr);
    return true;
}

// Looks up the way to the given network using the broadcast node, as no particular machine is
// meant. When the lookup fails, bridge_known_ becomes false and GlobalSendRaw falls back to
// passing null. Without an initialised layer an earlier bridge stays as it was.
void IpxGlobalConnection::GlobalSetBridge(const uint8_t network[4]) {
    if (!layer_ || !layer_->Initialised()) return;
    std::memcpy(bridge_network_, network, sizeof bridge_network_);
    std::memset(bridge_immediate_, 0xFF, sizeof bridge_immediate_);
    const uint8_t broadcast_node[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    bridge_known_ = layer_->GetLocalTarget(IpxAddress(network, broadcast_node), bridge_immediate_) == 0;
}
