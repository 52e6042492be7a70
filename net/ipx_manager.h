#pragma once

#include <cstdint>
#include <memory>

#include "net/ipx_connection.h"
#include "net/ipx_layer.h"

// The one object through which the game uses the network: whether an IPX driver is there, the
// layer's block, the global channel and up to five private connections; it drains the driver's
// receive ring into them, services their queues, and offers sending, receiving and timing.

constexpr int32_t kIpxMaxConnections = 5;
constexpr uint16_t kIpxGameSocket = 0x8813;
constexpr uint16_t kIpxProductId = 0xAA01;

class IpxManager {
  public:
    // The game builds it with data lengths 46 and 533, queue sizes 10 and 8, socket 0x8813 and product
    // id 0xAA01. `driver` null: the program's own.
    IpxManager(int32_t global_max_data_length, int32_t private_max_data_length, int32_t global_queue_size,
               int32_t private_queue_size, uint16_t socket, uint16_t product_id,
               platform::IpxDriver* driver = nullptr);
    virtual ~IpxManager();
    IpxManager(const IpxManager&) = delete;
    IpxManager& operator=(const IpxManager&) = delete;

    // Throws every connection away, builds the block and the global channel, and listens.
    bool IpxManagerInit();
    bool IpxPresent() const { return flags_ & kPresent; }
    bool IpxListening() const { return flags_ & kListening; }
    void IpxSetTiming(int32_t retry_delay, int32_t max_transmissions, int32_t time_out);

    bool IpxCreateConnection(int32_t id, const char* name, const IpxAddress& address);
    bool IpxDeleteConnection(int32_t id);
    int32_t IpxConnectionCount() const { return connection_count_; }
    int32_t IpxConnectionIdAt(int32_t index) const;
    const char* IpxConnectionName(int32_t id) const;
    const IpxAddress* IpxConnectionAddress(int32_t id) const;
    int32_t IpxConnectionIndex(int32_t id) const;

    bool IpxSendGlobal(const void* data, int32_t length, bool ack_wanted, const IpxAddress* address);
    // `id` (when given): the message's id on its sender's channel.
    bool IpxReceiveGlobal(void* buffer, int32_t capacity, int32_t* length, IpxAddress* sender,
                          uint16_t* product_id, uint32_t* id = nullptr);
    // id -1: to every connection, and only when every send queue has room.
    bool IpxSendPrivate(const void* data, int32_t length, bool ack_wanted, int32_t id);
    // The next packet of the connections in turn, with the id of the one it came from.
    bool IpxReceivePrivate(void* buffer, int32_t capacity, int32_t* length, int32_t* id);

    // Drains the ring into the connections and services them; false when any service failed.
    virtual bool IpxService();
    // The same for the program's background pass, which runs beside the lockstep's and the setup
    // screens' own service: the driver reads its socket only when the last read left it holding
    // something, or the program has waited or sent since (platform::IpxDriver::LeftEmpty). Right
    // after another pass has read it, a read finds nothing, and what comes meanwhile the next
    // pass takes.
    bool IpxServiceBackground();

    int32_t IpxGlobalPending() const;
    int32_t IpxPrivatePending(int32_t id) const;
    // Takes effect at the next IpxManagerInit.
    void IpxSetSocket(uint16_t socket);
    uint32_t IpxMaxResponseTime() const;
    uint32_t IpxGlobalResponseTime() const;
    void IpxResetResponseTimes();
    // Over the private connections since the manager was initialised, those deleted included: the
    // packets sent again, and the send passes that found a packet past its limits.
    int32_t IpxResends() const;
    int32_t IpxFailures() const;
    void IpxSetBridge(const uint8_t network[4]);

    // The lockstep's scratch buffer for private packets (the private data length).
    uint8_t* PrivateBuffer() const { return private_buffer_.get(); }
    int32_t PrivateMaxDataLength() const { return private_max_data_length_; }
    // The socket in network byte order, as held.
    uint16_t SocketField() const { return socket_; }
    IpxLayer& Layer() { return layer_; }
    IpxGlobalConnection* GlobalConnection() const { return global_.get(); }
    IpxConnection* ConnectionAt(int32_t index) const;
    int32_t RingReadIndex() const { return read_index_; }
    int32_t ReceiveIndex() const { return receive_index_; }

  private:
    static constexpr uint8_t kPresent = 0x01;
    static constexpr uint8_t kListening = 0x02;
    static constexpr uint8_t kBlockAllocated = 0x04;

    void DeleteConnections();
    // The service, with or without the driver's delivery first.
    bool Service(bool relinquish);
    void DispatchSlot(const uint8_t* slot);
    IpxConnection* FindConnection(int32_t id) const;
    uint16_t SocketNumber() const { return static_cast<uint16_t>(socket_ >> 8 | socket_ << 8); }

    uint8_t flags_ = 0;
    int32_t global_max_data_length_;
    int32_t global_queue_size_;
    int32_t private_max_data_length_;
    int32_t private_queue_size_;
    uint16_t product_id_;
    uint16_t socket_;
    int32_t connection_number_ = 0;
    std::unique_ptr<IpxConnection> connections_[kIpxMaxConnections];
    int32_t connection_count_ = 0;
    std::unique_ptr<IpxGlobalConnection> global_;
    int32_t receive_index_ = 0;
    int32_t retry_delay_ = 2;
    int32_t max_transmissions_ = -1;
    int32_t time_out_ = 60;
    int32_t read_index_ = 0;  // the ring slot the next drain looks at
    int32_t deleted_resends_ = 0;
    int32_t deleted_failures_ = 0;
    IpxLayer layer_;
    std::unique_ptr<uint8_t[]> private_buffer_;
};
