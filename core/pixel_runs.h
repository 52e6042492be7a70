#pragma once

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>

// Row copies shared by the blitters, sixteen bytes at a time (SSE2, which every x86-64 has). Each fast
// row has a plain byte-by-byte form beside it, named ...Scalar, which states what the row does and
// which the tests hold the fast form against.

inline uint64_t Load64(const uint8_t* at) {
    uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

inline void Store64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, 8); }

inline __m128i Load128(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline void Store128(uint8_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

// --- The plain forms ---

inline void CopyRowScalar(uint8_t* dst, const uint8_t* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
}

// Colour 0 keeps the destination's byte.
inline void TransparentRowScalar(const uint8_t* src, uint8_t* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (src[i]) dst[i] = src[i];
    }
}

// The changed-bytes copy of one row: every 32-bit word (counted from the row's start) that differs
// from the shadow, then every byte of the last count % 4, is written to the destination and the
// shadow; equal words are not touched, so whatever else the destination shows there stays.
inline void ShadowRowScalar(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t count) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if (src[i] == shadow[i] && src[i + 1] == shadow[i + 1] && src[i + 2] == shadow[i + 2] &&
            src[i + 3] == shadow[i + 3]) {
            continue;
        }
        for (int32_t k = i; k < i + 4; ++k) dst[k] = shadow[k] = src[k];
    }
    for (; i < count; ++i) {
        if (src[i] != shadow[i]) dst[i] = shadow[i] = src[i];
    }
}

// --- The fast forms ---

// Source bytes over the destination, colour 0 keeping the destination's byte. A block is read whole
// before it is written.
inline __m128i TransparentBlend(__m128i s, __m128i d) {
    const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    return _mm_or_si128(s, _mm_and_si128(zero, d));  // s is 0 wherever zero is set
}

inline void TransparentBlock16(const uint8_t* src, uint8_t* dst) {
    Store128(dst, TransparentBlend(Load128(src), Load128(dst)));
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

// The long-row paths, in the widest registers the processor has (chosen once, when first used): the
// rows below call them from kWideRowBytes on.
constexpr int32_t kWideRowBytes = 256;
void TransparentRowWide(const uint8_t* src, uint8_t* dst, int32_t count);
// The start of a changed-bytes row, in whole 64-byte blocks (or, with masked stores, every whole
// word); returns how many bytes it did.
int32_t ShadowRowWide(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t count);

// The register widths of the long-row paths, so that the tests can hold each against the plain rows
// whatever the processor picks: 16 bytes (every processor), 32, and 64 with masked stores.
enum class RowRegisters { Bytes16, Bytes32, Bytes64 };
bool RowRegistersAvailable(RowRegisters registers);
// ShadowRowWide in the given width, which must be available.
int32_t ShadowRowWideIn(RowRegisters registers, const uint8_t* src, uint8_t* dst, uint8_t* shadow,
                        int32_t count);

// Copies a row skipping colour 0 between rows that do not overlap, sixteen bytes at a time. A row's
// last block may overlap the one before it: it is blended from the destination as it was, before
// any store, which gives the overlapped bytes the values they get anyway and spares a load waiting
// on a partial store.
inline void TransparentRowNarrow(const uint8_t* src, uint8_t* dst, int32_t count) {
    if (count >= 16) {
        const int32_t last = count - 16;
        const __m128i tail = TransparentBlend(Load128(src + last), Load128(dst + last));
        int32_t i = 0;
        for (; i + 64 <= count; i += 64) {
            const __m128i a = TransparentBlend(Load128(src + i), Load128(dst + i));
            const __m128i b = TransparentBlend(Load128(src + i + 16), Load128(dst + i + 16));
            const __m128i c = TransparentBlend(Load128(src + i + 32), Load128(dst + i + 32));
            const __m128i d = TransparentBlend(Load128(src + i + 48), Load128(dst + i + 48));
            Store128(dst + i, a);
            Store128(dst + i + 16, b);
            Store128(dst + i + 32, c);
            Store128(dst + i + 48, d);
        }
        for (; i + 16 <= count; i += 16) TransparentBlock16(src + i, dst + i);
        Store128(dst + last, tail);
    } else if (count >= 8) {
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
        const __m128i st = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + count - 8));
        const __m128i dt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + count - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), TransparentBlend(s, d));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + count - 8), TransparentBlend(st, dt));
    } else {
        TransparentRowScalar(src, dst, count);
    }
}

// Copies a row skipping colour 0 between rows that do not overlap.
inline void TransparentRow(const uint8_t* src, uint8_t* dst, int32_t count) {
    if (count >= kWideRowBytes) {
        TransparentRowWide(src, dst, count);
    } else {
        TransparentRowNarrow(src, dst, count);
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
        CopyRowScalar(dst, src, count);
    }
}

// Copies `rows` rows of `width` bytes between blocks that do not overlap: one run when both are
// contiguous, the library copy for long rows, two moves a row for rows of 16 to 32 bytes (the size of
// most sprites), else the inline row copy.
inline void CopyRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                     int32_t rows) {
    if (dstPitch == width && srcPitch == width) {
        std::memcpy(dst, src, static_cast<size_t>(width) * static_cast<size_t>(rows));
    } else if (width >= 128) {
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
            std::memcpy(dst, src, static_cast<size_t>(width));
        }
    } else if (width >= 16 && width <= 32) {
        const int32_t last = width - 16;
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
            const __m128i head = Load128(src);
            const __m128i tail = Load128(src + last);
            Store128(dst, head);
            Store128(dst + last, tail);
        }
    } else {
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) CopyRow(dst, src, width);
    }
}

// The transparent copy of `rows` rows between blocks that do not overlap.
inline void TransparentRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch,
                            int32_t width, int32_t rows) {
    if (width >= 16 && width <= 32) {
        const int32_t last = width - 16;
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
            const __m128i head = TransparentBlend(Load128(src), Load128(dst));
            const __m128i tail = TransparentBlend(Load128(src + last), Load128(dst + last));
            Store128(dst, head);
            Store128(dst + last, tail);
        }
        return;
    }
    if (dstPitch == width && srcPitch == width && static_cast<int64_t>(width) * rows <= INT32_MAX) {
        TransparentRow(src, dst, width * rows);  // contiguous rows: one run
        return;
    }
    for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) TransparentRow(src, dst, width);
}

// Sixteen bytes of the changed-bytes copy, `same` holding a bit for each equal word.
inline void ShadowBlock16(__m128i s, int same, uint8_t* dst, uint8_t* shadow) {
    if (same == 0xF) return;
    if (same == 0) {
        Store128(dst, s);
        Store128(shadow, s);
        return;
    }
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), s);
    for (int word = 0; word < 4; ++word) {
        if ((same >> word) & 1) continue;
        std::memcpy(dst + 4 * word, bytes + 4 * word, 4);
        std::memcpy(shadow + 4 * word, bytes + 4 * word, 4);
    }
}

inline int EqualWords(__m128i s, const uint8_t* shadow) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s, Load128(shadow))));
}

// The whole 64-byte blocks of a changed-bytes row, sixteen bytes compared at once; a block is stored
// whole when every word differs (a fresh picture). Returns how many bytes it did.
inline int32_t ShadowBlocks64(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t count) {
    int32_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m128i s0 = Load128(src + i), s1 = Load128(src + i + 16);
        const __m128i s2 = Load128(src + i + 32), s3 = Load128(src + i + 48);
        const __m128i e0 = _mm_cmpeq_epi32(s0, Load128(shadow + i));
        const __m128i e1 = _mm_cmpeq_epi32(s1, Load128(shadow + i + 16));
        const __m128i e2 = _mm_cmpeq_epi32(s2, Load128(shadow + i + 32));
        const __m128i e3 = _mm_cmpeq_epi32(s3, Load128(shadow + i + 48));
        const __m128i any = _mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3));
        if (_mm_movemask_epi8(any) == 0) {
            Store128(dst + i, s0);
            Store128(dst + i + 16, s1);
            Store128(dst + i + 32, s2);
            Store128(dst + i + 48, s3);
            Store128(shadow + i, s0);
            Store128(shadow + i + 16, s1);
            Store128(shadow + i + 32, s2);
            Store128(shadow + i + 48, s3);
            continue;
        }
        ShadowBlock16(s0, _mm_movemask_ps(_mm_castsi128_ps(e0)), dst + i, shadow + i);
        ShadowBlock16(s1, _mm_movemask_ps(_mm_castsi128_ps(e1)), dst + i + 16, shadow + i + 16);
        ShadowBlock16(s2, _mm_movemask_ps(_mm_castsi128_ps(e2)), dst + i + 32, shadow + i + 32);
        ShadowBlock16(s3, _mm_movemask_ps(_mm_castsi128_ps(e3)), dst + i + 48, shadow + i + 48);
    }
    return i;
}

// The rest of a changed-bytes row from byte `i` on.
inline void ShadowRowTail(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t i, int32_t count) {
    for (; i + 16 <= count; i += 16) {
        const __m128i s = Load128(src + i);
        ShadowBlock16(s, EqualWords(s, shadow + i), dst + i, shadow + i);
    }
    for (; i + 4 <= count; i += 4) {
        if (std::memcmp(src + i, shadow + i, 4) == 0) continue;
        std::memcpy(dst + i, src + i, 4);
        std::memcpy(shadow + i, src + i, 4);
    }
    for (; i < count; ++i) {
        if (src[i] != shadow[i]) dst[i] = shadow[i] = src[i];
    }
}

// The changed-bytes copy of one row (see ShadowRowScalar).
inline void ShadowRow(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t count) {
    const int32_t done = count >= kWideRowBytes ? ShadowRowWide(src, dst, shadow, count)
                                                : ShadowBlocks64(src, dst, shadow, count);
    ShadowRowTail(src, dst, shadow, done, count);
}

// True when the rows of two blocks (first byte to one past the last) share memory.
inline bool BlocksOverlap(const uint8_t* a, int32_t aPitch, const uint8_t* b, int32_t bPitch, int32_t width,
                          int32_t rows) {
    const uint8_t* aEnd = a + static_cast<intptr_t>(rows - 1) * aPitch + width;
    const uint8_t* bEnd = b + static_cast<intptr_t>(rows - 1) * bPitch + width;
    return a < bEnd && b < aEnd;
}
