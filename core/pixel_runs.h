#pragma once

#include <cstdint>
#include <cstring>

// Row copies shared by the blitters: eight bytes at a time where the pixels allow it.

inline uint64_t Load64(const uint8_t* at) {
    uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

inline void Store64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, 8); }

// True when one of the eight bytes is 0.
inline bool HasZeroByte(uint64_t v) {
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// Copies a row skipping colour 0, front to back (the destination does not lie after the source).
inline void TransparentRowForward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint64_t v = Load64(src + i);
        if (!HasZeroByte(v)) {
            Store64(dst + i, v);
        } else if (v != 0) {
            for (int k = 0; k < 8; ++k) {
                const uint8_t c = static_cast<uint8_t>(v >> (8 * k));
                if (c) dst[i + k] = c;
            }
        }
    }
    for (; i < count; ++i) {
        if (src[i]) dst[i] = src[i];
    }
}

// The same, back to front, for a destination after the source in one buffer.
inline void TransparentRowBackward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = count;
    for (; i >= 8; i -= 8) {
        const uint64_t v = Load64(src + i - 8);
        if (!HasZeroByte(v)) {
            Store64(dst + i - 8, v);
        } else if (v != 0) {
            for (int k = 7; k >= 0; --k) {
                const uint8_t c = static_cast<uint8_t>(v >> (8 * k));
                if (c) dst[i - 8 + k] = c;
            }
        }
    }
    for (--i; i >= 0; --i) {
        if (src[i]) dst[i] = src[i];
    }
}
