/*
 * Converts the global channel's messages between a struct and their fixed 46 bytes, and computes
 * the check value that stands for a game's name in them. A sender fills in a packet from
 * MakeGlobalPacket and encodes it; a receiver decodes the bytes and may use the packet only when
 * decoding returned true. Both directions switch on the command and rely on the same offsets, so a
 * change of layout must be made in both. Range checks happen only while decoding; encoding writes
 * the values as they are.
 */
#include "multiplayer/global_packet.h"

#include <cctype>
#include <cstring>

#include "core/byte_order.h"
#include "world/event_execute.h"
#include "world/game_check.h"
#include "world/lockstep.h"

namespace {

constexpr int32_t kNameAt = 1;
// The command byte and the 12 name bytes come before the fields: 1 + 12 = 13.
constexpr int32_t kFieldsAt = 13;
constexpr int32_t kCrcTextMax = 80;
constexpr int32_t kCreditsMax = 9999;
constexpr int32_t kTechLevelMax = 7;
constexpr int32_t kUnitCountMax = 50;

constexpr const char* kCommandNames[kGlobalCommandCount] = {"Game?",    "Game!", "Player?", "Player!",
                                                            "Join?",    "Join!", "Reject",  "GameOptions",
                                                            "Sign Off", "GO!",   "Message", "Ping"};

// A text field of `size` bytes: at most size - 1 characters, the rest zero.
void PutText(uint8_t* at, const char* text, int32_t size) {
    // Neither the terminator nor the padding is written here, so the caller must have zeroed the
    // field beforehand.
    const size_t length = ::strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(at, text, length);
}

// A received text field, terminated at its last byte whatever came.
template <size_t N>
void GetText(const uint8_t* at, char (&out)[N]) {
    // A 12-byte name keeps its first 11 bytes, so a field that arrives without a NUL still ends
    // inside `out`.
    std::memcpy(out, at, N - 1);
    out[N - 1] = 0;
}

}  // namespace

const char* GlobalCommandName(GlobalCommand command) {
    const auto index = static_cast<size_t>(command);
    // A value outside the list gives an empty string instead of null, so the result can be printed
    // without a test.
    return index < static_cast<size_t>(kGlobalCommandCount) ? kCommandNames[index] : "";
}

GlobalPacket MakeGlobalPacket(GlobalCommand command, const char* name) {
    GlobalPacket packet;
    packet.command = command;
    CopyNetName(packet.name, name);
    return packet;
}

bool ValidHouseAndColor(uint8_t house, int32_t color) {
    // The house is unsigned, so only its upper end is tested. The colour is signed: 0xFFFFFFFF on
    // the wire arrives as -1 and fails.
    return house <= 1 && color >= 0 && color < kPlayerColorCount;
}

void EncodeGlobalPacket(const GlobalPacket& packet, uint8_t out[kGlobalPacketSize]) {
    // PutText depends on this clearing for its terminators, and the fields a command does not use
    // stay zero because of it.
    std::memset(out, 0, kGlobalPacketSize);
    out[0] = static_cast<uint8_t>(packet.command);
    PutText(out + kNameAt, packet.name, kNetNameSize);
    uint8_t* fields = out + kFieldsAt;
    switch (packet.command) {
        case GlobalCommand::GameAnswer:
            WriteLittle32(fields, packet.version);
            WriteLittle32(fields + 4, packet.flags);
            break;
        case GlobalCommand::PlayerAnswer:
            fields[0] = packet.house;
            WriteLittle32(fields + 1, static_cast<uint32_t>(packet.color));
            WriteLittle32(fields + 5, packet.game_crc);
            break;
        case GlobalCommand::JoinQuery:
        case GlobalCommand::JoinAnswer:
            fields[0] = packet.house;
            WriteLittle32(fields + 1, static_cast<uint32_t>(packet.color));
            break;
        case GlobalCommand::GameOptions:
            fields[0] = packet.scenario;
            WriteLittle32(fields + 1, static_cast<uint32_t>(packet.credits));
            WriteLittle32(fields + 5, packet.options);
            fields[9] = packet.tech_level;
            fields[10] = packet.unit_count;
            WriteLittle32(fields + 11, packet.seed);
            WriteLittle32(fields + 15, packet.special_options);
            WriteLittle32(fields + 19, static_cast<uint32_t>(packet.game_speed));
            break;
        case GlobalCommand::Go: WriteLittle32(fields, static_cast<uint32_t>(packet.frame_lead)); break;
        case GlobalCommand::Message:
            PutText(fields, packet.text, kChatTextSize);
            // The id follows the 28 text bytes at 13 + 28 = 41, and the check value takes bytes 42
            // to 45, which fills the packet exactly.
            fields[28] = packet.sender_id;
            WriteLittle32(fields + 29, packet.game_crc);
            break;
        default: break;
    }
}

bool DecodeGlobalPacket(const uint8_t* bytes, int32_t length, GlobalPacket* packet) {
    // Refuses zero and negative lengths before the cast to size_t below, where a negative one
    // would become a huge copy size.
    if (length < 1) return false;
    // The zeroed local copy lets the reads below use fixed offsets without looking at the length
    // again. Bytes past the 46th are dropped.
    uint8_t in[kGlobalPacketSize] = {};
    std::memcpy(in, bytes, static_cast<size_t>(length < kGlobalPacketSize ? length : kGlobalPacketSize));
    if (in[0] >= kGlobalCommandCount) return false;
    // Filled apart from the caller's packet, so a refused message leaves *packet untouched.
    GlobalPacket p;
    p.command = static_cast<GlobalCommand>(in[0]);
    GetText(in + kNameAt, p.name);
    const uint8_t* fields = in + kFieldsAt;
    switch (p.command) {
        case GlobalCommand::GameAnswer:
            p.version = ReadLittle32(fields);
            p.flags = ReadLittle32(fields + 4);
            break;
        case GlobalCommand::PlayerAnswer:
        case GlobalCommand::JoinQuery:
        case GlobalCommand::JoinAnswer:
            p.house = fields[0];
            p.color = static_cast<int32_t>(ReadLittle32(fields + 1));
            if (p.command == GlobalCommand::PlayerAnswer) p.game_crc = ReadLittle32(fields + 5);
            if (p.command != GlobalCommand::JoinQuery && !ValidHouseAndColor(p.house, p.color)) return false;
            break;
        case GlobalCommand::GameOptions:
            p.scenario = fields[0];
            p.credits = static_cast<int32_t>(ReadLittle32(fields + 1));
            p.options = ReadLittle32(fields + 5);
            p.tech_level = fields[9];
            p.unit_count = fields[10];
            p.seed = ReadLittle32(fields + 11);
            p.special_options = ReadLittle32(fields + 15);
            p.game_speed = static_cast<int32_t>(ReadLittle32(fields + 19));
            // Missing bytes read as zero and a tech level of 0 is refused, so a packet that ends
            // before byte 22 fails here.
            if (p.credits < 0 || p.credits > kCreditsMax || p.tech_level < 1 ||
                p.tech_level > kTechLevelMax || p.unit_count > kUnitCountMax || p.game_speed < 0 ||
                p.game_speed > kMaxGameSpeed) {
                return false;
            }
            break;
        case GlobalCommand::Go:
            p.frame_lead = static_cast<int32_t>(ReadLittle32(fields));
            if (p.frame_lead < kFrameLeadLeast || p.frame_lead > kFrameLeadMost) return false;
            break;
        case GlobalCommand::Message:
            GetText(fields, p.text);
            p.sender_id = fields[28];
            p.game_crc = ReadLittle32(fields + 29);
            break;
        default: break;
    }
    *packet = p;
    return true;
}

uint32_t StringCrc(const char* text) {
    uint32_t value = 0;
    const size_t length = ::strnlen(text, kCrcTextMax);
    for (size_t i = 0; i < length; ++i) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        // The cast through int8_t extends the sign, so byte 0x80 is added as 0xFFFFFF80. By the
        // rule in the header, "ab" is taken as "AB": 65 after the first letter, then 130 + 66 =
        // 196, the same value "AB" gives.
        CrcStep(&value, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(upper))));
    }
    return value;
}
