#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

// Row copies shared by the blitters, sixteen bytes at a time (SSE2, which every x86-64 has).

inline uint64_t Load64(const uint8_t* at) {
    uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

inline void Store64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, 8); }

inline __m128i Load128(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline void Store128(uint8_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

// Sixteen source bytes over the destination, colour 0 keeping the destination's byte.
inline void TransparentBlock16(const uint8_t* src, uint8_t* dst) {
    const __m128i s = Load128(src);
    const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    const int mask = _mm_movemask_epi8(zero);
    if (mask == 0xFFFF) return;
    if (mask == 0) {
        Store128(dst, s);
        return;
    }
    const __m128i d = Load128(dst);
    Store128(dst, _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, d)));
}

// Copies a row skipping colour 0, front to back (the destination does not lie after the source).
// Each block is read whole before it is written, so this is exact for overlapping rows as well.
inline void TransparentRowForward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) TransparentBlock16(src + i, dst + i);
    for (; i < count; ++i) {
        if (src[i]) dst[i] = src[i];
    }
}

// The same, back to front, for a destination after the source in one buffer.
inline void TransparentRowBackward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = count;
    for (; i >= 16; i -= 16) TransparentBlock16(src + i - 16, dst + i - 16);
    for (--i; i >= 0; --i) {
        if (src[i]) dst[i] = src[i];
    }
}

// Copies a row between blocks that do not overlap; short rows without a library call.
inline void CopyRow(uint8_t* dst, const uint8_t* src, int32_t count) {
    if (count >= 16) {
        int32_t i = 0;
        for (; i + 16 <= count; i += 16) Store128(dst + i, Load128(src + i));
        if (i < count) Store128(dst + count - 16, Load128(src + count - 16));
    } else if (count >= 8) {
        const uint64_t head = Load64(src), tail = Load64(src + count - 8);
        Store64(dst, head);
        Store64(dst + count - 8, tail);
    } else {
        for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
    }
}

// True when the rows of two blocks (first byte to one past the last) share memory.
inline bool BlocksOverlap(const uint8_t* a, int32_t aPitch, const uint8_t* b, int32_t bPitch, int32_t width,
                          int32_t rows) {
    const uint8_t* aEnd = a + static_cast<intptr_t>(rows - 1) * aPitch + width;
    const uint8_t* bEnd = b + static_cast<intptr_t>(rows - 1) * bPitch + width;
    return a < bEnd && b < aEnd;
}
