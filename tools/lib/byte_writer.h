#pragma once

#include <cstdint>
#include <vector>

// Appending multi-byte fields to a file being written: little-endian for the game's own formats,
// big-endian for the IFF containers.

inline void PutLittle16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
    PutLittle16(out, value);
    PutLittle16(out, value >> 16);
}

inline void PutBig16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    PutBig16(out, value >> 16);
    PutBig16(out, value);
}
