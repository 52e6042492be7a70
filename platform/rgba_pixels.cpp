#include "platform/rgba_pixels.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace platform {
namespace {

uint8_t EightBit(uint8_t six) { return static_cast<uint8_t>((six << 2) | (six >> 4)); }

void BuildColours(const uint8_t* dac, uint32_t* colours) {
    for (int i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | (uint32_t{EightBit(dac[i * 3])} << 16) |
                     (uint32_t{EightBit(dac[i * 3 + 1])} << 8) | EightBit(dac[i * 3 + 2]);
    }
}

void PlainPixels(const uint8_t* src, size_t count, const uint32_t* colours, uint32_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = colours[src[i]];
}

void VectorPixels(const uint8_t* src, size_t count, const uint32_t* colours, uint32_t* out) {
    const auto colour = [&](size_t at) { return _mm_cvtsi32_si128(static_cast<int>(colours[src[at]])); };
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_unpacklo_epi64(_mm_unpacklo_epi32(colour(i), colour(i + 1)),
                                               _mm_unpacklo_epi32(colour(i + 2), colour(i + 3)));
        const __m128i high = _mm_unpacklo_epi64(_mm_unpacklo_epi32(colour(i + 4), colour(i + 5)),
                                                _mm_unpacklo_epi32(colour(i + 6), colour(i + 7)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), high);
    }
    PlainPixels(src + i, count - i, colours, out + i);
}

bool HasBytePermutes() {
    static const bool present = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
    return present;
}

// Four 128-bit lanes chosen from two registers (two from each, as `kLanes` says); the zero-masked form
// of the shuffle, since the unmasked one starts from an undefined register.
template <int kLanes>
__attribute__((target("avx512f"))) inline __m512i ShuffleLanes(__m512i a, __m512i b) {
    return _mm512_maskz_shuffle_i64x2(0xFF, a, b, kLanes);
}

// Each channel has its own 256-byte table, held in four registers: a permute of two of them looks up
// the low seven bits of 64 indexes at once, the index's top bit chooses between the two halves. The
// channels are then interleaved into pixels (blue, green, red, alpha in memory order); the byte and
// word interleaves work within 128-bit lanes, so the four results are transposed by lanes at the end.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermutePixels(const uint8_t* src, size_t count,
                                                                          const uint8_t* dac, uint32_t* out) {
    alignas(64) uint8_t tables[3][256];  // blue, green, red
    for (int i = 0; i < 256; ++i) {
        tables[0][i] = EightBit(dac[i * 3 + 2]);
        tables[1][i] = EightBit(dac[i * 3 + 1]);
        tables[2][i] = EightBit(dac[i * 3]);
    }
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c) {
        for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(tables[c] + 64 * q);
    }
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(0xFF));
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i index = _mm512_loadu_si512(src + i);
        const __mmask64 upper = _mm512_movepi8_mask(index);
        __m512i channel[3];
        for (int c = 0; c < 3; ++c) {
            const __m512i low = _mm512_permutex2var_epi8(table[c][0], index, table[c][1]);
            const __m512i high = _mm512_permutex2var_epi8(table[c][2], index, table[c][3]);
            channel[c] = _mm512_mask_blend_epi8(upper, low, high);
        }
        const __m512i blueGreenLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
        const __m512i blueGreenHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
        const __m512i redAlphaLow = _mm512_unpacklo_epi8(channel[2], alpha);
        const __m512i redAlphaHigh = _mm512_unpackhi_epi8(channel[2], alpha);
        // p[k] holds, in lane L, pixels 16 L + 4 k to 16 L + 4 k + 3.
        const __m512i p0 = _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow);
        const __m512i p1 = _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow);
        const __m512i p2 = _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
        const __m512i p3 = _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
        const __m512i lanes01of01 = ShuffleLanes<0x44>(p0, p1);
        const __m512i lanes01of23 = ShuffleLanes<0x44>(p2, p3);
        const __m512i lanes23of01 = ShuffleLanes<0xEE>(p0, p1);
        const __m512i lanes23of23 = ShuffleLanes<0xEE>(p2, p3);
        _mm512_storeu_si512(out + i, ShuffleLanes<0x88>(lanes01of01, lanes01of23));
        _mm512_storeu_si512(out + i + 16, ShuffleLanes<0xDD>(lanes01of01, lanes01of23));
        _mm512_storeu_si512(out + i + 32, ShuffleLanes<0x88>(lanes23of01, lanes23of23));
        _mm512_storeu_si512(out + i + 48, ShuffleLanes<0xDD>(lanes23of01, lanes23of23));
    }
    if (i < count) {
        uint32_t colours[256];
        BuildColours(dac, colours);
        PlainPixels(src + i, count - i, colours, out + i);
    }
}

}  // namespace

bool RgbaFormAvailable(RgbaForm form) { return form != RgbaForm::Permute || HasBytePermutes(); }

RgbaForm BestRgbaForm() { return HasBytePermutes() ? RgbaForm::Permute : RgbaForm::Vector; }

void IndexedToRgba(const uint8_t* src, size_t count, const uint8_t* dac, uint32_t* out, RgbaForm form) {
    if (form == RgbaForm::Permute) {
        PermutePixels(src, count, dac, out);
        return;
    }
    uint32_t colours[256];
    BuildColours(dac, colours);
    if (form == RgbaForm::Vector) {
        VectorPixels(src, count, colours, out);
    } else {
        PlainPixels(src, count, colours, out);
    }
}

}  // namespace platform
