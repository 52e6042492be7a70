/*
 * Reads and writes the fields of a fixed-size setup message held as a raw byte array. Numbers go
 * through little-endian helpers, names and chat text through a pair of helpers that zero-fill on
 * writing and force a terminator on reading. A received message is copied in as a whole before its
 * fields are read.
 */
#include "multiplayer/serial_packet.h"

#include <cstring>

#include "core/byte_order.h"

uint32_t SerialSetupPacket::U32(int at) const { return ReadLittle32(bytes + at); }
void SerialSetupPacket::PutU32(int at, uint32_t value) { WriteLittle32(bytes + at, value); }

namespace {

// Copies at most size - 1 characters and terminates the field.
void PutField(uint8_t* field, int32_t size, const char* text) {
    const size_t length = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    // Clears the whole field first, since a reused packet would otherwise send the tail of a
    // longer earlier text.
    std::memset(field, 0, static_cast<size_t>(size));
    if (length > 0) std::memcpy(field, text, length);
}

void TakeField(const uint8_t* field, int32_t size, char* out) {
    std::memcpy(out, field, static_cast<size_t>(size - 1));
    // Received bytes may lack a terminator, so the last place is set here.
    out[size - 1] = 0;
}

}  // namespace

void SerialSetupPacket::PutName(const char* name) {
    PutField(bytes + serial_field::kName, kNetNameSize, name);
}
void SerialSetupPacket::Name(char (&out)[kNetNameSize]) const {
    TakeField(bytes + serial_field::kName, kNetNameSize, out);
}
void SerialSetupPacket::PutText(const char* text) {
    PutField(bytes + serial_field::kText, kChatTextSize, text);
}
void SerialSetupPacket::Text(char (&out)[kChatTextSize]) const {
    TakeField(bytes + serial_field::kText, kChatTextSize, out);
}

bool SerialSetupPacket::Take(const uint8_t* data, int32_t length) {
    if (length < 0 || length > kSerialSetupPacketSize) return false;
    std::memset(bytes, 0, sizeof bytes);
    if (length > 0) std::memcpy(bytes, data, static_cast<size_t>(length));
    return true;
}
