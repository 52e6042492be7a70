#pragma once

#include <cstdint>

#include "interface/multiplayer_state.h"

// The setup message of a serial or modem game: 75 bytes, little-endian, sent over the serial link.
// A sender writes only the fields of its command; the rest keep what its last command left there.
//
//   0   u8        command (SerialCommand)
//   1   char[12]  sender's name
//   13  i32       protocol version
//   17  u8        sender's house (0 or 1)
//   18  u8        sender's colour 0 to 5; in SIGN_OFF, TIMING and SCORE_SCREEN the sender's player id
//   19  u8        scenario number
//   20  i32       credits
//   24  u32       option bits: 0 bases, 1 mineral, 2 crates, 3 computer players
//   28  u8        tech level
//   29  u8        unit count
//   30  u32       random seed; in CONNECT the sender's tick count
//   34  u32       special-option bits
//   38  i32       game speed
//   42  i32       a response time in ticks (TIMING, GO, SCORE_SCREEN)
//   46  char[28]  chat text (MESSAGE)
//   74  u8        the sender's link kind; in MESSAGE its player id; in CONNECT a tie-break byte or the
//                 sender's player id

enum class SerialCommand : uint8_t {
    Connect = 100,
    GameOptions = 101,
    SignOff = 102,
    Go = 103,
    Message = 104,
    Timing = 105,
    ScoreScreen = 106,
    LastCommand = 107,
};

constexpr int32_t kSerialSetupPacketSize = 75;

namespace serial_field {
constexpr int kCommand = 0, kName = 1, kVersion = 13, kHouse = 17, kColor = 18, kScenario = 19, kCredits = 20,
              kOptionBits = 24, kTechLevel = 28, kUnitCount = 29, kSeed = 30, kSpecial = 34, kSpeed = 38,
              kResponse = 42, kText = 46, kKind = 74;
}  // namespace serial_field

// Option bits of GAME_OPTIONS.
constexpr uint32_t kSerialBasesBit = 1u << 0;
constexpr uint32_t kSerialMineralBit = 1u << 1;
constexpr uint32_t kSerialCratesBit = 1u << 2;
constexpr uint32_t kSerialComputerBit = 1u << 3;

class SerialSetupPacket {
  public:
    uint8_t bytes[kSerialSetupPacketSize] = {};

    SerialCommand Command() const { return static_cast<SerialCommand>(bytes[serial_field::kCommand]); }
    void SetCommand(SerialCommand command) { bytes[serial_field::kCommand] = static_cast<uint8_t>(command); }

    uint8_t U8(int at) const { return bytes[at]; }
    void PutU8(int at, uint32_t value) { bytes[at] = static_cast<uint8_t>(value); }
    uint32_t U32(int at) const;
    void PutU32(int at, uint32_t value);
    int32_t I32(int at) const { return static_cast<int32_t>(U32(at)); }

    // The name and chat text, cut to their fields and always terminated there.
    void PutName(const char* name);
    void Name(char (&out)[kNetNameSize]) const;
    void PutText(const char* text);
    void Text(char (&out)[kChatTextSize]) const;

    // A received message into the packet: the bytes beyond a short one read as zero. False, with the
    // packet left as it was, for one longer than the packet.
    bool Take(const uint8_t* data, int32_t length);
};

// Whether a received message's command byte is a game event of a game still running on the other side.
constexpr bool IsGameEventByte(uint8_t command) { return command < 24 || command > 127; }
