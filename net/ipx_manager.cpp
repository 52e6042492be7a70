/*
 * Routes packets between the layer's receive ring, one global channel and a packed array of
 * private connections. Sends and receives work on the channels' queues; a service pass moves
 * packets from the ring into them and then lets each channel do its own work. Nothing can be sent
 * or received until IpxManagerInit has succeeded, and since that call discards the existing
 * connections, they are created after it. The manager's flags record which steps of the setup are
 * in force, and teardown follows them.
 */
#include "net/ipx_manager.h"

#include "core/byte_order.h"

// Notes whether a driver is there but takes no block and opens no socket; that is left to
// IpxManagerInit. The private buffer has at least one byte, even for a length of zero or less.
IpxManager::IpxManager(int32_t global_max_data_length, int32_t private_max_data_length,
                       int32_t global_queue_size, int32_t private_queue_size, uint16_t socket,
                       uint16_t product_id, platform::IpxDriver* driver)
    : global_max_data_length_(global_max_data_length),
      global_queue_size_(global_queue_size),
      private_max_data_length_(private_max_data_length),
      private_queue_size_(private_queue_size),
      product_id_(product_id),
      socket_(0),
      layer_(driver ? driver : &platform::TheIpxDriver()),
      private_buffer_(
          new uint8_t[static_cast<size_t>(private_max_data_length > 0 ? private_max_data_length : 1)]) {
    if (layer_.Driver()->Installed()) flags_ |= kPresent;
    IpxSetSocket(socket);
    connection_number_ = IpxPresent() ? layer_.Driver()->ConnectionNumber() : 0;
}

// The channels are destroyed by hand because layer_ is declared after them: left to the compiler
// it would be destroyed first, while they had been built on its address.
IpxManager::~IpxManager() {
    if (flags_ & kListening) layer_.StopListening();
    DeleteConnections();
    global_.reset();
    if (flags_ & kBlockAllocated) layer_.FreeRealMemory();
}

// Swaps the two bytes: 0x8813 becomes 0x1388, the cast dropping what the left shift pushed above
// 16 bits. SocketNumber swaps them back for the layer.
void IpxManager::IpxSetSocket(uint16_t socket) { socket_ = static_cast<uint16_t>(socket >> 8 | socket << 8); }

void IpxManager::DeleteConnections() {
    for (auto& connection : connections_) connection.reset();
    connection_count_ = 0;
    receive_index_ = 0;
}

// Tears down in the order listening, channels, block, then builds anew. Each flag is cleared or
// set together with its step, so after a failure they still describe what exists and the next call
// can clean up. If listening fails, the block and the global channel stay, but sends and receives
// are refused.
bool IpxManager::IpxManagerInit() {
    if (!IpxPresent()) return false;
    if (flags_ & kListening) {
        layer_.StopListening();
        flags_ &= ~kListening;
    }
    global_.reset();
    DeleteConnections();
    deleted_resends_ = 0;
    deleted_failures_ = 0;
    if (flags_ & kBlockAllocated) {
        layer_.FreeRealMemory();
        flags_ &= ~kBlockAllocated;
    }
    // One slot for each place in the receive queues: 10 + 5 * 8 = 50 with the game's sizes.
    const int32_t slot_count = global_queue_size_ + kIpxMaxConnections * private_queue_size_;
    const int32_t global_packet = global_max_data_length_ + kGlobalHeaderSize;
    const int32_t private_packet = private_max_data_length_ + kPacketHeaderSize;
    // A slot may receive either kind of packet, so it is sized for the larger, its header
    // included.
    if (!layer_.AllocRealMemory(slot_count,
                                global_packet > private_packet ? global_packet : private_packet)) {
        return false;
    }
    flags_ |= kBlockAllocated;
    // A new block starts filling at slot 0, and the reader must start there too or it would wait
    // at a slot that is filled much later.
    read_index_ = 0;
    global_ = std::make_unique<IpxGlobalConnection>(&layer_, global_queue_size_, global_queue_size_,
                                                    global_max_data_length_, product_id_);
    global_->InitConnection();
    global_->SetTiming(retry_delay_, max_transmissions_, time_out_);
    // StartListening refuses until these fields are set. A connection number other than zero turns
    // the local target lookups on.
    layer_.SetRealModeFields(SocketNumber(), connection_number_ != 0);
    if (!layer_.StartListening()) return false;
    flags_ |= kListening;
    return true;
}

// The values are kept as well as passed on, so that connections made later, and the global channel
// of the next IpxManagerInit, get them too.
void IpxManager::IpxSetTiming(int32_t retry_delay, int32_t max_transmissions, int32_t time_out) {
    retry_delay_ = retry_delay;
    max_transmissions_ = max_transmissions;
    time_out_ = time_out;
    if (global_) global_->SetTiming(retry_delay, max_transmissions, time_out);
    for (int32_t i = 0; i < connection_count_; ++i)
        connections_[i]->SetTiming(retry_delay, max_transmissions, time_out);
}

// Ids are not compared with those in use: with two connections of one id, the lookups find the
// earlier.
bool IpxManager::IpxCreateConnection(int32_t id, const char* name, const IpxAddress& address) {
    if (!IpxPresent() || connection_count_ >= kIpxMaxConnections) return false;
    auto connection =
        std::make_unique<IpxConnection>(&layer_, private_queue_size_, private_queue_size_,
                                        private_max_data_length_, product_id_, &address, id, name);
    connection->InitConnection();
    connection->SetTiming(retry_delay_, max_transmissions_, time_out_);
    connections_[connection_count_++] = std::move(connection);
    return true;
}

bool IpxManager::IpxDeleteConnection(int32_t id) {
    if (!IpxPresent() || connection_count_ == 0) return false;
    const int32_t index = IpxConnectionIndex(id);
    if (index < 0) return false;
    // The connection's counts are saved before it goes, so the totals never fall when a player is
    // removed.
    deleted_resends_ += connections_[index]->Resends();
    deleted_failures_ += connections_[index]->Failures();
    // Closes the gap so that entries 0 to count - 1 are never null, which the loops rely on.
    // Deleting index 1 of three moves index 2 down to 1; for the last index nothing moves and the
    // reset below destroys it.
    for (int32_t i = index; i + 1 < connection_count_; ++i) connections_[i] = std::move(connections_[i + 1]);
    connections_[--connection_count_].reset();
    if (receive_index_ >= connection_count_) receive_index_ = 0;
    return true;
}

int32_t IpxManager::IpxResends() const {
    int32_t total = deleted_resends_;
    for (int32_t i = 0; i < connection_count_; ++i) total += connections_[i]->Resends();
    return total;
}

int32_t IpxManager::IpxFailures() const {
    int32_t total = deleted_failures_;
    for (int32_t i = 0; i < connection_count_; ++i) total += connections_[i]->Failures();
    return total;
}

// The range test also turns the -1 of IpxConnectionIndex into null, which FindConnection depends
// on.
IpxConnection* IpxManager::ConnectionAt(int32_t index) const {
    return index >= 0 && index < connection_count_ ? connections_[index].get() : nullptr;
}

int32_t IpxManager::IpxConnectionIdAt(int32_t index) const {
    const IpxConnection* connection = ConnectionAt(index);
    return connection ? connection->Id() : -1;
}

int32_t IpxManager::IpxConnectionIndex(int32_t id) const {
    for (int32_t i = 0; i < connection_count_; ++i) {
        if (connections_[i]->Id() == id) return i;
    }
    return -1;
}

IpxConnection* IpxManager::FindConnection(int32_t id) const { return ConnectionAt(IpxConnectionIndex(id)); }

const char* IpxManager::IpxConnectionName(int32_t id) const {
    const IpxConnection* connection = FindConnection(id);
    return connection ? connection->Name() : nullptr;
}

const IpxAddress* IpxManager::IpxConnectionAddress(int32_t id) const {
    const IpxConnection* connection = FindConnection(id);
    return connection ? &connection->Address() : nullptr;
}

bool IpxManager::IpxSendGlobal(const void* data, int32_t length, bool ack_wanted, const IpxAddress* address) {
    if (!IpxPresent() || !IpxListening() || !global_) return false;
    return global_->GlobalSendPacketTo(data, length, address, ack_wanted);
}

bool IpxManager::IpxReceiveGlobal(void* buffer, int32_t capacity, int32_t* length, IpxAddress* sender,
                                  uint16_t* product_id, uint32_t* id) {
    if (!IpxPresent() || !IpxListening() || !global_) return false;
    return global_->GlobalGetPacketFrom(buffer, capacity, length, sender, product_id, id);
}

bool IpxManager::IpxSendPrivate(const void* data, int32_t length, bool ack_wanted, int32_t id) {
    if (!IpxPresent() || !IpxListening() || connection_count_ == 0) return false;
    if (length < 0 || length > private_max_data_length_) return false;
    if (id == -1) {
        // Room is checked in each queue before anything is queued. If the second of three is full,
        // the first does not get the packet either, and the caller can try again without sending
        // duplicates.
        for (int32_t i = 0; i < connection_count_; ++i) {
            const PacketQueue* queue = connections_[i]->Queue();
            if (queue->SendCount() >= queue->SendCapacity()) return false;
        }
        for (int32_t i = 0; i < connection_count_; ++i) connections_[i]->SendPacket(data, length, ack_wanted);
        return true;
    }
    IpxConnection* connection = FindConnection(id);
    return connection && connection->SendPacket(data, length, ack_wanted);
}

// Asks each connection at most once, starting after the one asked last, so a busy connection
// cannot starve the others. With three connections, the index at 1 and packets waiting on 0 and 1,
// the first call returns 1's packet and the next asks 2, then returns 0's.
bool IpxManager::IpxReceivePrivate(void* buffer, int32_t capacity, int32_t* length, int32_t* id) {
    if (!IpxPresent() || !IpxListening() || connection_count_ == 0) return false;
    if (receive_index_ >= connection_count_) receive_index_ = 0;
    for (int32_t asked = 0; asked < connection_count_; ++asked) {
        IpxConnection* connection = connections_[receive_index_].get();
        receive_index_ = (receive_index_ + 1) % connection_count_;
        if (connection->GetPacket(buffer, capacity, length)) {
            if (id) *id = connection->Id();
            return true;
        }
    }
    return false;
}

void IpxManager::DispatchSlot(const uint8_t* slot) {
    // The header's length comes from the network: a packet that does not lie within its slot, or
    // is too short for the word that says where it goes, is dropped.
    const int32_t data_length = ReadBig16(slot + 2) - platform::kIpxHeaderSize;
    // A header length of 31 leaves 1 byte and is dropped; 32 leaves the 2 bytes that first_word
    // needs.
    if (data_length < 2 || data_length > layer_.BufferSize()) return;
    const uint8_t* data = slot + platform::kIpxHeaderSize;
    const IpxAddress sender = IpxAddress::FromHeader(slot);
    const uint16_t first_word = ReadLittle16(data);
    // Global packets are passed on from any sender. Private ones must start with this program's
    // product id and come from the address of a known connection, or they are dropped.
    if (first_word == kGlobalMagic) {
        global_->GlobalReceivePacketFrom(data, data_length, sender);
        return;
    }
    if (first_word != product_id_) return;
    for (int32_t i = 0; i < connection_count_; ++i) {
        if (connections_[i]->Address().Equals(sender)) {
            connections_[i]->ReceivePacket(data, data_length);
            return;
        }
    }
}

bool IpxManager::IpxService() { return Service(true); }

bool IpxManager::IpxServiceBackground() { return Service(!layer_.Driver()->LeftEmpty()); }

bool IpxManager::Service(bool relinquish) {
    if (!IpxPresent() || !IpxListening() || !global_) return false;
    // The driver hands over what has arrived (its interrupt did so at any moment).
    if (relinquish) layer_.Driver()->Relinquish();
    uint8_t* ready = layer_.ReadyFlags();
    // Stopping at the first slot that is not ready is enough, because slots become ready in ring
    // order.
    while (ready[read_index_]) {
        DispatchSlot(layer_.Slot(read_index_));
        // Cleared only after the packet has been handed on: from this moment the routine may let
        // the driver fill the slot again.
        ready[read_index_] = 0;
        read_index_ = (read_index_ + 1) % layer_.SlotCount();
    }
    bool ok = true;
    if (!global_->ServiceConnection()) {
        // A message nobody acknowledges is given up rather than blocking the channel.
        global_->Queue()->RemoveSendEntry(0, nullptr, nullptr);
        ok = false;
    }
    for (int32_t i = 0; i < connection_count_; ++i) {
        // A failure is only noted, so the remaining connections are still serviced. Unlike on the
        // global channel, no entry is removed here.
        if (!connections_[i]->ServiceConnection()) ok = false;
    }
    return ok;
}

int32_t IpxManager::IpxGlobalPending() const {
    if (!IpxPresent() || !IpxListening() || !global_) return 0;
    return global_->Queue()->SendCount();
}

// For id -1 the result is the longest queue, not the sum: counts of 3, 0 and 5 give 5. An unknown
// id gives 0, just like an empty queue.
int32_t IpxManager::IpxPrivatePending(int32_t id) const {
    if (!IpxPresent() || !IpxListening() || connection_count_ == 0) return 0;
    if (id != -1) {
        const IpxConnection* connection = FindConnection(id);
        return connection ? connection->Queue()->SendCount() : 0;
    }
    int32_t longest = 0;
    for (int32_t i = 0; i < connection_count_; ++i) {
        const int32_t count = connections_[i]->Queue()->SendCount();
        if (count > longest) longest = count;
    }
    return longest;
}

// The slowest connection's average decides; without connections the result is 0.
uint32_t IpxManager::IpxMaxResponseTime() const {
    uint32_t longest = 0;
    for (int32_t i = 0; i < connection_count_; ++i) {
        const uint32_t average = connections_[i]->Queue()->AverageResponseTime();
        if (average > longest) longest = average;
    }
    return longest;
}

uint32_t IpxManager::IpxGlobalResponseTime() const {
    return global_ ? global_->Queue()->AverageResponseTime() : 0;
}

void IpxManager::IpxResetResponseTimes() {
    for (int32_t i = 0; i < connection_count_; ++i) connections_[i]->Queue()->ResetResponseStats();
    if (global_) global_->Queue()->ResetResponseStats();
}

// The manager keeps no copy of the network number, so a call before the global channel exists has
// no effect, and a channel built later is not told of it.
void IpxManager::IpxSetBridge(const uint8_t network[4]) {
    if (global_) global_->GlobalSetBridge(network);
}
