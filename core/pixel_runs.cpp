/*
 * Copies rows of pixels with the widest vector registers the processor offers. The transparent
 * copy keeps the destination wherever the source byte is 0; the shadow copy compares the source
 * with a second copy of the row and stores only the 32-bit words that changed, to both destination
 * and shadow. Because equal words are skipped, the destination must already match the shadow when
 * a row starts. The shadow routines return how many bytes they handled, which can be less than the
 * row.
 */
#include "core/pixel_runs.h"

#include <immintrin.h>

namespace {

// The processor is asked once and the answer kept. Code built for AVX2 may run only when this is
// true, as the instructions fault on other processors.
bool HasWideRegisters() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

// The foundation set is enough: the 64-byte code here works on 32-bit words, which need no further
// AVX-512 extension.
bool HasMaskedStores() {
    static const bool masked = __builtin_cpu_supports("avx512f");
    return masked;
}

// Accepts any address, so rows need no alignment. The target attribute allows AVX2 in this
// function without requiring it for the whole program.
__attribute__((target("avx2"))) inline __m256i Load256(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline void Store256(uint8_t* at, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// The comparison gives 0xFF where the source is 0. The source adds nothing to the OR in those
// bytes, so no second mask is needed: source 0 over 7 gives 7, source 5 over 7 gives 5.
__attribute__((target("avx2"))) inline __m256i TransparentBlend256(__m256i s, __m256i d) {
    const __m256i zero = _mm256_cmpeq_epi8(s, _mm256_setzero_si256());
    return _mm256_or_si256(s, _mm256_and_si256(zero, d));
}

// The last block may overlap the one before it: it is blended from the destination as it was, before
// any store, which gives the overlapped bytes the values they get anyway.
__attribute__((target("avx2"))) void TransparentRowAvx2(const uint8_t* src, uint8_t* dst, int32_t count) {
    // Needs at least 32 bytes; with fewer, the offset is negative and the load would begin before
    // the row.
    const int32_t last = count - 32;
    const __m256i tail = TransparentBlend256(Load256(src + last), Load256(dst + last));
    int32_t i = 0;
    for (; i + 128 <= count; i += 128) {
        const __m256i a = TransparentBlend256(Load256(src + i), Load256(dst + i));
        const __m256i b = TransparentBlend256(Load256(src + i + 32), Load256(dst + i + 32));
        const __m256i c = TransparentBlend256(Load256(src + i + 64), Load256(dst + i + 64));
        const __m256i d = TransparentBlend256(Load256(src + i + 96), Load256(dst + i + 96));
        Store256(dst + i, a);
        Store256(dst + i + 32, b);
        Store256(dst + i + 64, c);
        Store256(dst + i + 96, d);
    }
    // For 100 bytes, three blocks cover 0 to 95 and the tail covers 68 to 99, so no loop over
    // single bytes is needed.
    for (; i + 32 <= count; i += 32)
        Store256(dst + i, TransparentBlend256(Load256(src + i), Load256(dst + i)));
    Store256(dst + last, tail);
}

__attribute__((target("avx2"))) int32_t ShadowRowAvx2(const uint8_t* src, uint8_t* dst, uint8_t* shadow,
                                                      int32_t count) {
    int32_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i s0 = Load256(src + i), s1 = Load256(src + i + 32);
        const __m256i e0 = _mm256_cmpeq_epi32(s0, Load256(shadow + i));
        const __m256i e1 = _mm256_cmpeq_epi32(s1, Load256(shadow + i + 32));
        // The test yields 1 when no bit is set in either comparison, that is, when none of the
        // sixteen words equals its shadow.
        if (_mm256_testz_si256(_mm256_or_si256(e0, e1), _mm256_set1_epi8(-1))) {
            // Every word differs (a fresh picture): stored whole.
            Store256(dst + i, s0);
            Store256(dst + i + 32, s1);
            Store256(shadow + i, s0);
            Store256(shadow + i + 32, s1);
            continue;
        }
        // One bit for each 32-bit word, set where it is equal; eight bits describe 32 bytes.
        const int same0 = _mm256_movemask_ps(_mm256_castsi256_ps(e0));
        const int same1 = _mm256_movemask_ps(_mm256_castsi256_ps(e1));
        if ((same0 & same1) == 0xFF) continue;  // nothing changed
        // Each 16-byte quarter goes with its own four bits: same0 = 0xF3 passes 3 for the first
        // quarter, whose words 0 and 1 are equal, and 0xF for the second, where all are.
        ShadowBlock16(_mm256_castsi256_si128(s0), same0 & 0xF, dst + i, shadow + i);
        ShadowBlock16(_mm256_extracti128_si256(s0, 1), same0 >> 4, dst + i + 16, shadow + i + 16);
        ShadowBlock16(_mm256_castsi256_si128(s1), same1 & 0xF, dst + i + 32, shadow + i + 32);
        ShadowBlock16(_mm256_extracti128_si256(s1, 1), same1 >> 4, dst + i + 48, shadow + i + 48);
    }
    // A multiple of 64: for a row of 100 bytes this is 64, and the other 36 are left to the
    // caller.
    return i;
}

// Sixty-four bytes compared a word at a time into a mask: the words that differ are stored with that
// mask, so a block with some equal words costs no more than a fresh one. The whole words after the
// last block go the same way under a mask that also keeps the loads inside the row.
__attribute__((target("avx512f"))) int32_t ShadowRowAvx512(const uint8_t* src, uint8_t* dst, uint8_t* shadow,
                                                           int32_t count) {
    int32_t i = 0;
    for (; i + 128 <= count; i += 128) {
        const __m512i s = _mm512_loadu_si512(src + i);
        const __m512i t = _mm512_loadu_si512(src + i + 64);
        // Set bits mark words that differ, the opposite of the masks in ShadowRowAvx2, so they can
        // serve directly as store masks.
        const __mmask16 d0 = _mm512_cmpneq_epi32_mask(s, _mm512_loadu_si512(shadow + i));
        const __mmask16 d1 = _mm512_cmpneq_epi32_mask(t, _mm512_loadu_si512(shadow + i + 64));
        if ((d0 & d1) == 0xFFFF) {
            _mm512_storeu_si512(dst + i, s);
            _mm512_storeu_si512(dst + i + 64, t);
            _mm512_storeu_si512(shadow + i, s);
            _mm512_storeu_si512(shadow + i + 64, t);
            continue;
        }
        // A mask of 0 stores nothing, so an unchanged half needs no branch of its own.
        _mm512_mask_storeu_epi32(dst + i, d0, s);
        _mm512_mask_storeu_epi32(shadow + i, d0, s);
        _mm512_mask_storeu_epi32(dst + i + 64, d1, t);
        _mm512_mask_storeu_epi32(shadow + i + 64, d1, t);
    }
    // Runs at most once, since fewer than 128 bytes are left.
    for (; i + 64 <= count; i += 64) {
        const __m512i s = _mm512_loadu_si512(src + i);
        const __mmask16 differ = _mm512_cmpneq_epi32_mask(s, _mm512_loadu_si512(shadow + i));
        if (differ == 0xFFFF) {
            _mm512_storeu_si512(dst + i, s);
            _mm512_storeu_si512(shadow + i, s);
        } else if (differ != 0) {
            _mm512_mask_storeu_epi32(dst + i, differ, s);
            _mm512_mask_storeu_epi32(shadow + i, differ, s);
        }
    }
    // Fewer than 64 bytes remain, so this is 0 to 15 and the shift below stays in range. With 200
    // bytes, i is 192, two words are left and `inside` is binary 11.
    const int32_t words = (count - i) / 4;
    if (words > 0) {
        const __mmask16 inside = static_cast<__mmask16>((1u << words) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(inside, src + i);
        const __m512i old = _mm512_maskz_loadu_epi32(inside, shadow + i);
        // Words outside the row compare as not different, which keeps both stores inside it too.
        const __mmask16 differ = _mm512_mask_cmpneq_epi32_mask(inside, s, old);
        _mm512_mask_storeu_epi32(dst + i, differ, s);
        _mm512_mask_storeu_epi32(shadow + i, differ, s);
        i += 4 * words;
    }
    // Up to three bytes that do not fill a word are not handled: 203 gives 200.
    return i;
}

}  // namespace

bool RowRegistersAvailable(RowRegisters registers) {
    switch (registers) {
        case RowRegisters::Bytes16: return true;
        case RowRegisters::Bytes32: return HasWideRegisters();
        case RowRegisters::Bytes64: return HasMaskedStores();
    }
    // Reached only by a value that is none of the listed ones.
    return false;
}

// Does not check the processor: the caller must pass a width for which RowRegistersAvailable
// returns true.
int32_t ShadowRowWideIn(RowRegisters registers, const uint8_t* src, uint8_t* dst, uint8_t* shadow,
                        int32_t count) {
    switch (registers) {
        case RowRegisters::Bytes64: return ShadowRowAvx512(src, dst, shadow, count);
        case RowRegisters::Bytes32: return ShadowRowAvx2(src, dst, shadow, count);
        case RowRegisters::Bytes16: break;
    }
    return ShadowBlocks64(src, dst, shadow, count);
}

// `count` must be at least 32 for the AVX2 way, whose last block reaches back from the row's end.
void TransparentRowWide(const uint8_t* src, uint8_t* dst, int32_t count) {
    if (HasWideRegisters()) {
        TransparentRowAvx2(src, dst, count);
    } else {
        TransparentRowNarrow(src, dst, count);
    }
}

// The width is chosen on the first call and kept. The bytes left over depend on it, up to 3 with
// 64-byte registers and up to 63 with 32-byte ones, so callers must go by the returned count.
int32_t ShadowRowWide(const uint8_t* src, uint8_t* dst, uint8_t* shadow, int32_t count) {
    static const RowRegisters widest = HasMaskedStores()    ? RowRegisters::Bytes64
                                       : HasWideRegisters() ? RowRegisters::Bytes32
                                                            : RowRegisters::Bytes16;
    return ShadowRowWideIn(widest, src, dst, shadow, count);
}
