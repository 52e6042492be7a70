#pragma once

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"

// Every command that changes the shared game state is a 13-byte event record. It names its type, the
// game frame at which it takes effect, the side that issued it and up to seven bytes of data; the
// same record is the unit of the multiplayer packets and of the command recording.
//
// Layout, little-endian, no padding:
//   0      type (EventType)
//   1-4    u32: bits 0-26 the frame, bits 27-30 the pool index of the issuing side, bit 31 executed
//   5      the sender's player id (written when the event is packed for sending)
//   6-12   data, laid out by type

enum class EventType : uint8_t {
    Empty = 0,
    Ally = 1,
    MegaMission = 2,
    Idle = 3,
    Scatter = 4,
    Destruct = 5,
    Deploy = 6,
    Place = 7,
    Options = 8,
    GameSpeed = 9,
    Produce = 10,
    Suspend = 11,
    Abandon = 12,
    Primary = 13,
    SpecialPlace = 14,
    Exit = 15,
    Animation = 16,
    Repair = 17,
    Sell = 18,
    Special = 19,
    FrameSync = 20,
    Message = 21,
    ResponseTime = 22,
    FrameInfo = 23,
};
constexpr int kEventTypeCount = 24;

// The type names, index = type.
extern const char* const EventTypeNames[kEventTypeCount];

// Data offsets inside the record.
constexpr int kEventSize = 13;
constexpr int kEventData = 6;

struct GameEvent {
    static constexpr uint32_t kFrameMask = 0x07FFFFFF;
    static constexpr int kHouseShift = 27;
    static constexpr uint32_t kExecutedBit = 0x80000000u;

    // Type EMPTY. The other bytes are zero, so that a record never carries stale memory to a peer or
    // into a recording.
    GameEvent() { std::memset(bytes, 0, sizeof bytes); }

    EventType Type() const { return static_cast<EventType>(bytes[0]); }
    void SetType(EventType type) { bytes[0] = static_cast<uint8_t>(type); }

    uint32_t Frame() const { return Stamp() & kFrameMask; }
    uint8_t HouseIndex() const { return static_cast<uint8_t>(Stamp() >> kHouseShift & 0x0F); }
    bool Executed() const { return bytes[4] & 0x80; }
    // Frame and side; the executed flag is kept.
    void SetFrameAndHouse(uint32_t frame, uint8_t house) {
        WriteLittle32(bytes + 1, (Stamp() & kExecutedBit) | (frame & kFrameMask) |
                                     static_cast<uint32_t>(house & 0x0F) << kHouseShift);
    }
    void SetExecuted(bool executed) {
        bytes[4] = static_cast<uint8_t>(executed ? bytes[4] | 0x80 : bytes[4] & 0x7F);
    }

    uint8_t Sender() const { return bytes[5]; }
    void SetSender(uint8_t id) { bytes[5] = id; }

    // Data fields, `offset` counted from the start of the record (6 to 12).
    uint8_t U8(int offset) const { return bytes[offset]; }
    uint16_t U16(int offset) const { return ReadLittle16(bytes + offset); }
    uint32_t U32(int offset) const { return ReadLittle32(bytes + offset); }
    int32_t I32(int offset) const { return static_cast<int32_t>(U32(offset)); }
    void PutU8(int offset, uint8_t value) { bytes[offset] = value; }
    void PutU16(int offset, uint16_t value) { WriteLittle16(bytes + offset, value); }
    void PutU32(int offset, uint32_t value) { WriteLittle32(bytes + offset, value); }

    uint32_t Stamp() const { return ReadLittle32(bytes + 1); }

    uint8_t bytes[kEventSize];
};
static_assert(sizeof(GameEvent) == kEventSize, "a game event is a packed 13-byte record");

// The makers fill a caller's record: the type and the data, the current GameFrame and the pool index
// of the player's side. They leave the executed flag and the sender byte as they find them, and the
// data bytes their type does not use.
GameEvent& MakeEvent(GameEvent& event, EventType type);
GameEvent& MakeTargetEvent(GameEvent& event, EventType type, uint16_t target);
GameEvent& MakeValueEvent(GameEvent& event, EventType type, int32_t value);
GameEvent& MakeKindEvent(GameEvent& event, EventType type, uint8_t kind, int32_t value);
GameEvent& MakeSpecialPlaceEvent(GameEvent& event, EventType type, int32_t weapon, uint16_t cell);
GameEvent& MakeMegaMissionEvent(GameEvent& event, uint16_t object, uint8_t mission, uint16_t target,
                                uint16_t destination);
GameEvent& MakeAnimationEvent(GameEvent& event, uint8_t anim_type, uint8_t house_type, uint32_t coordinate);
GameEvent& MakeSpecialEvent(GameEvent& event, uint32_t option_bits);

// The lockstep records: a FRAMEINFO heads every packet, a FRAMESYNC is sent alone. From either, a
// receiver learns the frame the sender has reached: the frame field minus byte 12.
namespace event_field {
// MEGAMISSION
constexpr int kObject = 6, kMission = 8, kTarget = 9, kDestination = 11;
// ANIMATION
constexpr int kAnimType = 6, kAnimHouse = 7, kAnimCoord = 8;
// FRAMEINFO and FRAMESYNC: the check value, the command count and the frame lead.
constexpr int kCheck = 6, kCommandCount = 10, kLead = 12;
}  // namespace event_field

inline int32_t SenderFrame(const GameEvent& event) {
    return static_cast<int32_t>(event.Frame()) - event.U8(event_field::kLead);
}
