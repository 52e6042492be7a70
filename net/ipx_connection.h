#pragma once

#include <cstdint>

#include "net/connection.h"
#include "net/ipx_address.h"
#include "net/ipx_layer.h"

// The connections of a network game: `IpxConnection`, the private channel to one other player's
// machine, and `IpxGlobalConnection`, the one global channel per machine on which games are announced,
// players join and leave and chat travels.
//
// A global-channel packet starts with a 19-byte header, little-endian numbers:
//   0   u16  magic 0x1234
//   2   u8   type: 0 acknowledgement wanted, 1 none wanted, 2 acknowledgement
//   3   u32  id: the channel's send total when the packet was queued (one sequence for both types)
//   7   10   IpxAddress: the destination as sent (all 0xFF: broadcast); on receipt, the sender's
//   17  u16  product id (0xAA01)
//   19       data
// An acknowledgement is a bare header with the acknowledged id and the stored sender's address.

constexpr int32_t kGlobalHeaderSize = 19;
constexpr uint16_t kGlobalMagic = 0x1234;
constexpr int32_t kIpxNameSize = 40;

class IpxConnection : public QueuedConnection {
  public:
    // Timing 2, -1, 60. `address` null: broadcast. The immediate address is worked out now when the
    // layer is set up and the address is not broadcast.
    IpxConnection(IpxLayer* layer, int32_t send_capacity, int32_t receive_capacity, int32_t max_data_length,
                  uint16_t magic, const IpxAddress* address, int32_t id, const char* name);

    bool SendRaw(const void* packet, int32_t length) override;

    const IpxAddress& Address() const { return address_; }
    int32_t Id() const { return id_; }
    const char* Name() const { return name_; }
    bool ImmediateKnown() const { return immediate_known_; }
    const uint8_t* ImmediateAddress() const { return immediate_address_; }

  protected:
    IpxLayer* layer_;
    IpxAddress address_;
    uint8_t immediate_address_[6] = {};
    bool immediate_known_ = false;
    int32_t id_;
    char name_[kIpxNameSize] = {};
};

class IpxGlobalConnection : public IpxConnection {
  public:
    IpxGlobalConnection(IpxLayer* layer, int32_t send_capacity, int32_t receive_capacity,
                        int32_t max_data_length, uint16_t product_id);

    bool ServiceReceiveQueue() override { return GlobalServiceReceiveQueue(); }
    bool SendRaw(const void* packet, int32_t length) override { return GlobalSendRaw(packet, length); }

    // Queues a message; type 0 only when an acknowledgement is wanted and an address is given. False
    // when the queue is full or the data longer than the channel's data length.
    virtual bool GlobalSendPacketTo(const void* data, int32_t length, const IpxAddress* address,
                                    bool ack_wanted);
    // Takes a packet from the network: false for a wrong magic, or one shorter than the header or
    // longer than the entries; true otherwise (a full queue drops it silently). A message that wants
    // an acknowledgement is acknowledged as it is stored, whatever waits before it; one that comes
    // again (its acknowledgement was lost, or came too late for its sender's retry) is acknowledged
    // again and not stored twice. A message the full queue drops is not acknowledged, so its sender
    // sends it again.
    virtual bool GlobalReceivePacketFrom(const void* packet, int32_t length, const IpxAddress& sender);
    // The oldest message, when not yet read: at most `capacity` data bytes, the sender and the
    // product id, and (when asked) the id its sender gave it, which grows with every message it sends.
    virtual bool GlobalGetPacketFrom(void* buffer, int32_t capacity, int32_t* length, IpxAddress* sender,
                                     uint16_t* product_id, uint32_t* id = nullptr);
    bool GlobalServiceReceiveQueue();
    bool GlobalSendRaw(const void* packet, int32_t length);
    void GlobalSetBridge(const uint8_t network[4]);

    uint16_t ProductId() const { return product_id_; }
    bool BridgeKnown() const { return bridge_known_; }

  private:
    // A message that wanted an acknowledgement, as it was last received: a copy with the same sender,
    // id and data that comes within kRepeatTicks of it is the sender's resending.
    struct Heard {
        IpxAddress sender;
        uint32_t id = 0;
        uint32_t digest = 0;
        uint32_t time = 0;
        bool used = false;
    };
    static constexpr int kHeardCount = 16;
    static constexpr uint32_t kRepeatTicks = 180;
    // True when the message was heard already (its record is renewed).
    bool HeardBefore(const IpxAddress& sender, uint32_t id, uint32_t digest);
    // Remembers a stored message, in place of the one heard longest ago.
    void RememberHeard(const IpxAddress& sender, uint32_t id, uint32_t digest);
    void Acknowledge(uint32_t id, const IpxAddress& sender);

    Heard heard_[kHeardCount];
    uint16_t product_id_;
    uint8_t bridge_network_[4] = {};
    uint8_t bridge_immediate_[6] = {};
    bool bridge_known_ = false;
};
