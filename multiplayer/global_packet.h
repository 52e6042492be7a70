#pragma once

#include <cstdint>

#include "interface/multiplayer_state.h"

// The 46-byte message of the network's global channel, on which machines look for games, join them,
// chat and sign off. Packed, little-endian:
//
//   0  u8        command
//   1  char[12]  name, NUL-terminated (whose name depends on the command)
//   13 33 bytes  the command's fields; the rest zero
//
//   "Game!"       u32 at 13 protocol version; u32 at 17 flags, bit 0 the game is open for joining
//   "Player!"     u8 at 13 house; i32 at 14 colour; u32 at 18 StringCrc of the answerer's game name
//   "Join?"       u8 at 13 house wanted; i32 at 14 colour wanted
//   "Join!"       u8 at 13 house; i32 at 14 colour given
//   "GameOptions" u8 at 13 scenario number; i32 at 14 credits; u32 at 18 option bits (bit 0 bases,
//                 1 mineral, 2 crates, 3 computer players); u8 at 22 tech level; u8 at 23 unit count;
//                 u32 at 24 random seed; u32 at 28 special-option bits; i32 at 32 game speed
//   "GO!"         i32 at 13 the frame lead
//   "Message"     char[28] at 13 text; u8 at 41 the sender's player id; u32 at 42 StringCrc of the
//                 sender's game name
//   "Game?", "Player?" (name: the game asked about), "Reject", "Sign Off", "Ping": no fields

enum class GlobalCommand : uint8_t {
    GameQuery = 0,
    GameAnswer = 1,
    PlayerQuery = 2,
    PlayerAnswer = 3,
    JoinQuery = 4,
    JoinAnswer = 5,
    Reject = 6,
    GameOptions = 7,
    SignOff = 8,
    Go = 9,
    Message = 10,
    Ping = 11,
};
constexpr int32_t kGlobalCommandCount = 12;
constexpr int32_t kGlobalPacketSize = 46;

// The command's name as the program spells it ("Game?", ..., "Sign Off", "GO!", "Message", "Ping").
const char* GlobalCommandName(GlobalCommand command);

constexpr uint32_t kGameOpenFlag = 1;
constexpr uint32_t kOptionBases = 1, kOptionMineral = 2, kOptionCrates = 4, kOptionComputerPlayers = 8;

struct GlobalPacket {
    GlobalCommand command = GlobalCommand::GameQuery;
    char name[kNetNameSize] = "";
    // Game!
    uint32_t version = 0;
    uint32_t flags = 0;
    // Player!, Join?, Join!
    uint8_t house = 0;
    int32_t color = 0;
    // Player!, Message
    uint32_t game_crc = 0;
    // GameOptions
    uint8_t scenario = 0;
    int32_t credits = 0;
    uint32_t options = 0;
    uint8_t tech_level = 0;
    uint8_t unit_count = 0;
    uint32_t seed = 0;
    uint32_t special_options = 0;
    int32_t game_speed = 0;
    // GO!
    int32_t frame_lead = 0;
    // Message
    char text[kChatTextSize] = "";
    NetPlayerId sender_id = 0;
};

// A packet of a command with a name; its other fields zero.
GlobalPacket MakeGlobalPacket(GlobalCommand command, const char* name);

// The packet's bytes: every byte the command does not use is zero.
void EncodeGlobalPacket(const GlobalPacket& packet, uint8_t out[kGlobalPacketSize]);

// Reads a received packet, checking every field before it is used: the command is one of the twelve,
// names and texts end at their fields' ends, houses are 0 or 1, colours 0 to 5 where they are given
// to this machine ("Player!", "Join!"), and the options lie in the ranges the host can set. Bytes
// beyond a short packet read as zero. False when the packet must be ignored. A "Join?" is read with
// whatever house and colour it asks for, so that the host can refuse it.
bool DecodeGlobalPacket(const uint8_t* bytes, int32_t length, GlobalPacket* packet);

// The check value of a name: the upper-cased copy (at most 80 bytes), each byte added as a signed
// 8-bit number after a rotation left by one bit, from 0. The empty name gives 0.
uint32_t StringCrc(const char* text);

// The packet's house and colour are those a machine may be given.
bool ValidHouseAndColor(uint8_t house, int32_t color);
