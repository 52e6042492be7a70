/*
 * Owns one block of memory shared with the IPX driver and runs the receive ring and the single
 * send buffer inside it. A caller builds the block, gives the socket with SetRealModeFields and
 * then starts listening. From there the driver calls the event service routine, which marks the
 * filled slot ready and hands the next one back, while the manager empties ready slots. Sending
 * uses its own ECB, header and buffer behind the ring, so it leaves the ring's fields alone.
 * Listening must stop before the block is freed, because the listen ECB points into it; the
 * destructor keeps that order.
 */
#include "net/ipx_layer.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"

namespace {

// The image: its markers, the private stack's guard word and the routine's entry offset. The routine
// itself is IpxLayer::EventServiceRoutine; its bytes here only keep the layout.
uint8_t* BuildImage() {
    // Static storage starts as zeros, so whatever is not written below is zero in the image.
    static uint8_t image[kIpxImageSize];
    WriteLittle16(image + kImageMarker, 0x1111);
    WriteLittle16(image + kImageEntry, kImageRoutine);
    WriteLittle16(image + 0x04D, 0x253);
    WriteLittle16(image + kImageStackGuard, 0x1234);
    WriteLittle16(image + kImageEndMarker, 0x2222);
    return image;
}

constexpr uint8_t kBroadcastNode[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

uint8_t* IpxRealModeImage() {
    static uint8_t* image = BuildImage();
    return image;
}

IpxLayer::~IpxLayer() {
    StopListening();
    FreeRealMemory();
}

// The image's words are little-endian and need not be aligned (kImageBusyCount is at the odd
// offset 0x047), so they are reached through these two helpers and not through a uint16_t pointer.
uint16_t IpxLayer::ImageWord(int32_t offset) const { return ReadLittle16(block_ + offset); }

void IpxLayer::SetImageWord(int32_t offset, uint32_t value) { WriteLittle16(block_ + offset, value); }

bool IpxLayer::AllocRealMemory(int32_t slot_count, int32_t buffer_size) {
    // An existing block is never replaced. One slot would not do: the next slot would be the one
    // just filled, and the driver would write over a ready packet.
    if (block_ || slot_count < 2 || buffer_size < 1) return false;
    const int32_t stride = buffer_size + platform::kIpxHeaderSize;
    // The sum is taken in 64 bits so that a large slot count cannot wrap round and pass the size
    // test below.
    const int64_t size = int64_t{kIpxImageSize} + int64_t{slot_count} * stride + kIpxEcbSize +
                         platform::kIpxHeaderSize + buffer_size + slot_count;
    if (size > kIpxMaxBlockSize) return false;
    block_ = static_cast<uint8_t*>(MemAllocate(static_cast<uint32_t>(size), kMemDos | kMemLock | kMemClear));
    if (!block_) return false;
    block_size_ = static_cast<int32_t>(size);
    slot_count_ = slot_count;
    buffer_size_ = buffer_size;
    slot_stride_ = stride;
    // With 50 slots and a buffer of 540 the stride is 570, so the send header lies at 881 + 28,500
    // + 48 = 29,429, the send buffer at 29,459 and the ready flags at 29,999.
    send_header_ = kIpxImageSize + slot_count * stride + kIpxEcbSize;
    send_buffer_ = send_header_ + platform::kIpxHeaderSize;
    ready_flags_ = send_buffer_ + buffer_size;

    // The image goes in first, because its copy would overwrite the ring fields set below.
    std::memcpy(block_, IpxRealModeImage(), kIpxImageSize);
    // Far pointers into the block are kept as offsets from its start.
    SetImageWord(kImageSlotCount, static_cast<uint32_t>(slot_count));
    WriteLittle32(block_ + kImageReadyFlags, static_cast<uint32_t>(ready_flags_));
    SetImageWord(kImageSlotStride, static_cast<uint32_t>(stride));
    WriteLittle32(block_ + kImageFirstSlot, kIpxImageSize);
    SetImageWord(kImageFillIndex, 0);
    WriteLittle32(block_ + kImageFillSlot, kIpxImageSize);
    // The busy flag is a single byte: a word written here would run into the busy count at the
    // next offset.
    block_[kImageBusy] = 0;
    SetImageWord(kImageBusyCount, 0);
    std::memset(block_ + ready_flags_, 0, static_cast<size_t>(slot_count));
    if (ImageWord(kImageMarker) != 0x1111 || ImageWord(kImageEndMarker) != 0x2222) {
        FreeRealMemory();
        return false;
    }
    return true;
}

// Cancels nothing itself, so a running listen has to be stopped first. The slot sizes and offsets
// keep their old values until the next AllocRealMemory; HasBlock tells whether they mean anything.
bool IpxLayer::FreeRealMemory() {
    if (!block_) return false;
    MemRelease(block_);
    block_ = nullptr;
    block_size_ = 0;
    return true;
}

void IpxLayer::SetRealModeFields(uint16_t socket, bool local_target) {
    socket_ = socket;
    local_target_ = local_target;
    initialised_ = true;
}

bool IpxLayer::OpenSocketRetry(uint16_t socket) {
    // Cleared first, so that after a refusal CloseSocketIfOpen does not close a socket this layer
    // does not hold.
    opened_ = false;
    uint8_t code = driver_->OpenSocket(socket);
    if (code == platform::kIpxSocketOpen) {
        driver_->CloseSocket(socket);
        code = driver_->OpenSocket(socket);
    }
    // A socket the driver refuses is a failure, whatever its code.
    if (code != platform::kIpxOk) return false;
    opened_ = true;
    return true;
}

void IpxLayer::CloseSocketIfOpen(uint16_t socket) {
    if (opened_) driver_->CloseSocket(socket);
    opened_ = false;
}

// Points the listen ECB at one slot, header and data as separate fragments. For offset 881 and
// stride 570 the header goes to 881 and up to 540 data bytes to 911.
void IpxLayer::ArmListen(int32_t slot_offset) {
    platform::IpxEcb& ecb = listen_ecb_;
    ecb.in_use = 0;
    ecb.completion_code = 0;
    std::memset(ecb.immediate_address, 0, sizeof ecb.immediate_address);
    ecb.socket = socket_;
    ecb.fragment_count = 2;
    ecb.fragments[0] =
        platform::IpxFragment{block_ + slot_offset, static_cast<uint16_t>(platform::kIpxHeaderSize)};
    ecb.fragments[1] = platform::IpxFragment{block_ + slot_offset + platform::kIpxHeaderSize,
                                             static_cast<uint16_t>(slot_stride_ - platform::kIpxHeaderSize)};
    ecb.esr = EventServiceRoutine;
    // The routine is static and finds its layer through this pointer.
    ecb.esr_context = this;
    std::memset(block_ + slot_offset, 0, platform::kIpxHeaderSize);
}

bool IpxLayer::StartListening() {
    // The socket is opened last in this chain, so a refusal for another reason leaves no socket
    // open.
    if (!initialised_ || listening_ || !block_ || !OpenSocketRetry(socket_)) return false;
    listen_ecb_ = platform::IpxEcb();
    // The slot comes from the image and not from index 0, so listening again on the same block
    // goes on where the ring stopped, in step with the reader.
    ArmListen(static_cast<int32_t>(ReadLittle32(block_ + kImageFillSlot)));
    if (driver_->Listen(&listen_ecb_) != platform::kIpxOk) {
        CloseSocketIfOpen(socket_);
        return false;
    }
    listening_ = true;
    return true;
}

bool IpxLayer::StopListening() {
    if (!listening_) return false;
    driver_->CancelEvent(&listen_ecb_);
    CloseSocketIfOpen(socket_);
    listening_ = false;
    return true;
}

// The driver calls this each time a packet has been written into the slot being filled.
void IpxLayer::EventServiceRoutine(void* context, platform::IpxEcb* ecb) {
    auto* layer = static_cast<IpxLayer*>(context);
    uint8_t* block = layer->block_;
    if (!block || ecb != &layer->listen_ecb_) return;
    // A call that arrives while another is at work is counted and leaves the ring alone.
    if (block[kImageBusy]) {
        layer->SetImageWord(kImageBusyCount, layer->ImageWord(kImageBusyCount) + 1u);
        return;
    }
    block[kImageBusy] = 1;
    const int32_t count = layer->ImageWord(kImageSlotCount);
    const int32_t stride = layer->ImageWord(kImageSlotStride);
    const int32_t index = layer->ImageWord(kImageFillIndex);
    const int32_t slot = static_cast<int32_t>(ReadLittle32(block + kImageFillSlot));
    // Index and offset move together: with 50 slots of 570 bytes, index 0 at 881 leads to index 1
    // at 1,451, and index 49 leads back to index 0 at 881.
    int32_t next_index = index + 1;
    int32_t next_slot = slot + stride;
    if (next_index >= count) {
        next_index = 0;
        next_slot = static_cast<int32_t>(ReadLittle32(block + kImageFirstSlot));
    }
    uint8_t* ready = block + ReadLittle32(block + kImageReadyFlags);
    // The slot is released only if its successor is free, which keeps one slot for the driver.
    // With three slots, 0 and 1 become ready and 2 is then refilled until the reader clears 0.
    if (!ready[next_index]) {
        ready[index] = 1;
        layer->SetImageWord(kImageFillIndex, static_cast<uint32_t>(next_index));
        WriteLittle32(block + kImageFillSlot, static_cast<uint32_t>(next_slot));
    }
    // Full ring: the slot just filled is filled again, and its packet is lost.
    layer->ArmListen(static_cast<int32_t>(ReadLittle32(block + kImageFillSlot)));
    layer->driver_->Listen(ecb);
    block[kImageBusy] = 0;
}

uint8_t IpxLayer::GetLocalTarget(const IpxAddress& address, uint8_t immediate[6]) {
    return driver_->GetLocalTarget(address.network, address.node, socket_, immediate);
}

bool IpxLayer::SendTo(const void* data, int32_t length, const IpxAddress& address, const uint8_t* immediate) {
    if (!block_ || length < 0 || length > buffer_size_) return false;
    uint8_t* header = block_ + send_header_;
    send_ecb_ = platform::IpxEcb();
    std::memset(header, 0, platform::kIpxHeaderSize);
    // An empty packet copies nothing, so data may be null when length is 0.
    if (length > 0) std::memcpy(block_ + send_buffer_, data, static_cast<size_t>(length));
    send_ecb_.socket = socket_;
    send_ecb_.fragment_count = 2;
    send_ecb_.fragments[0] = platform::IpxFragment{header, static_cast<uint16_t>(platform::kIpxHeaderSize)};
    send_ecb_.fragments[1] = platform::IpxFragment{block_ + send_buffer_, static_cast<uint16_t>(length)};
    if (immediate) {
        std::memcpy(send_ecb_.immediate_address, immediate, 6);
    } else if (!local_target_) {
        std::memcpy(send_ecb_.immediate_address, address.node, 6);
    } else if (GetLocalTarget(address, send_ecb_.immediate_address) != platform::kIpxOk) {
        return false;
    }
    header[5] = platform::kIpxPacketType;
    address.ToHeader(header);
    // The destination socket is this layer's own number, high byte first: 0x8813 is written as
    // 0x88, 0x13.
    header[16] = static_cast<uint8_t>(socket_ >> 8);
    header[17] = static_cast<uint8_t>(socket_);
    driver_->Send(&send_ecb_);
    // The number of rounds is bounded so that a send that never completes cannot hang the program.
    for (int round = 0; send_ecb_.in_use != 0 && round < 100000; ++round) driver_->Relinquish();
    return send_ecb_.completion_code == platform::kIpxOk;
}

bool IpxLayer::Broadcast(const void* data, int32_t length) {
    // Giving the immediate address outright skips the driver's local target lookup, even when
    // lookups are on.
    return SendTo(data, length, IpxAddress(), kBroadcastNode);
}
