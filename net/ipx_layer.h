#pragma once

#include <cstdint>

#include "net/ipx_address.h"
#include "platform/ipx_driver.h"

// The layer between the IPX manager and the driver: the block of locked memory that the driver
// reaches (the receive ring with its ready flags, the send header and buffer), the event service
// routine that fills the ring, and the synchronous send of one packet.
//
// The block, from its start:
//   0                      881 bytes: the routine's image (markers 0x1111 at 0 and 0x2222 at 0x255,
//                          the ring's fields at 0x32 to 0x47, its private stack)
//   881                    the receive ring: slot count slots of a 30-byte IPX header and buffer
//                          size bytes of data
//   then                   48 bytes for the send ECB, the 30-byte send header, the send buffer
//   then                   slot count ready flags (non-zero: filled, not yet taken by the main loop)
// With 50 slots of 540 bytes the block is 30,049 bytes; it may not exceed 65,535.
//
// The routine's rules: at most slot count - 1 slots are ready at once; slots become ready in ring
// order; the routine never touches a ready slot; when the ring is full the newest packet is lost. The
// main loop only clears ready flags, the routine only sets them.

constexpr int32_t kIpxImageSize = 881;
constexpr int32_t kIpxEcbSize = 48;
constexpr int32_t kIpxMaxBlockSize = 65535;

// Offsets of the image's fields.
constexpr int32_t kImageMarker = 0x000;
constexpr int32_t kImageSlotCount = 0x032;
constexpr int32_t kImageReadyFlags = 0x034;
constexpr int32_t kImageSlotStride = 0x038;
constexpr int32_t kImageFirstSlot = 0x03A;
constexpr int32_t kImageFillIndex = 0x03E;
constexpr int32_t kImageFillSlot = 0x040;
constexpr int32_t kImageEntry = 0x044;
constexpr int32_t kImageBusy = 0x046;
constexpr int32_t kImageBusyCount = 0x047;
constexpr int32_t kImageStackGuard = 0x051;
constexpr int32_t kImageEndMarker = 0x255;
constexpr int32_t kImageRoutine = 0x257;

// The routine's image as the program holds it; its copy goes to the start of every block.
uint8_t* IpxRealModeImage();

class IpxLayer {
  public:
    explicit IpxLayer(platform::IpxDriver* driver) : driver_(driver) {}
    ~IpxLayer();
    IpxLayer(const IpxLayer&) = delete;
    IpxLayer& operator=(const IpxLayer&) = delete;

    platform::IpxDriver* Driver() const { return driver_; }

    // Builds the block for the ring sizes; false when it would exceed 65,535 bytes, memory is
    // refused or the image's markers do not read back.
    bool AllocRealMemory(int32_t slot_count, int32_t buffer_size);
    bool FreeRealMemory();
    bool HasBlock() const { return block_ != nullptr; }

    // The socket (its number, 0x8813) and whether immediate addresses are asked of the driver.
    void SetRealModeFields(uint16_t socket, bool local_target);
    bool Initialised() const { return initialised_; }
    bool Listening() const { return listening_; }
    bool LocalTargetLookups() const { return local_target_; }
    uint16_t Socket() const { return socket_; }

    // Opens the socket; one that is already open is closed and opened again. False when the driver
    // refuses it.
    bool OpenSocketRetry(uint16_t socket);
    void CloseSocketIfOpen(uint16_t socket);
    bool StartListening();
    bool StopListening();

    // Sends one packet to the address (through `immediate` when given, else the node itself, or the
    // driver's local target when lookups are on); false when it does not fit the send buffer, no
    // immediate address is found or the send fails.
    bool SendTo(const void* data, int32_t length, const IpxAddress& address, const uint8_t* immediate);
    bool Broadcast(const void* data, int32_t length);
    uint8_t GetLocalTarget(const IpxAddress& address, uint8_t immediate[6]);

    // The ring, for the manager's drain.
    int32_t SlotCount() const { return slot_count_; }
    int32_t SlotStride() const { return slot_stride_; }
    int32_t BufferSize() const { return buffer_size_; }
    int32_t BlockSize() const { return block_size_; }
    uint8_t* Slot(int32_t index) const { return block_ + kIpxImageSize + index * slot_stride_; }
    uint8_t* ReadyFlags() const { return block_ + ready_flags_; }
    uint8_t* Image() const { return block_; }

  private:
    static void EventServiceRoutine(void* context, platform::IpxEcb* ecb);
    void ArmListen(int32_t slot_offset);
    uint16_t ImageWord(int32_t offset) const;
    void SetImageWord(int32_t offset, uint32_t value);

    platform::IpxDriver* driver_;
    uint8_t* block_ = nullptr;
    int32_t block_size_ = 0;
    int32_t slot_count_ = 0;
    int32_t buffer_size_ = 0;
    int32_t slot_stride_ = 0;
    int32_t send_header_ = 0;
    int32_t send_buffer_ = 0;
    int32_t ready_flags_ = 0;
    platform::IpxEcb listen_ecb_;
    platform::IpxEcb send_ecb_;
    uint16_t socket_ = 0;
    bool local_target_ = false;
    bool initialised_ = false;
    bool listening_ = false;
    bool opened_ = false;
};
